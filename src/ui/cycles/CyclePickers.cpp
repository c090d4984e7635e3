/*
 * Builds a small modal dialog around a Qt time or calendar widget, runs it and returns the value
 * the user accepted. The dialog lives on the stack and owns its widgets, so the value is copied
 * out before the function returns.
 */
#include "cycles/CyclePickers.h"

#include "common/Dialogs.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// Replaces the captions but keeps the standard Ok and Cancel roles, which decide whether accepted
// or rejected is emitted. The dialog owns the box.
QDialogButtonBox *buttons(QDialog *dialog)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("موافق"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("الغاء"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace

std::optional<QTime> pickTime(QWidget *parent, const QTime &initial)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("timePicker"));
    dialog.setWindowTitle(QStringLiteral("أختر الوقت"));
    auto *layout = new QVBoxLayout(&dialog);
    // An invalid starting time is replaced by 8:00.
    auto *edit = new QTimeEdit(initial.isValid() ? initial : QTime(8, 0), &dialog);
    edit->setObjectName(QStringLiteral("timeEdit"));
    edit->setDisplayFormat(QStringLiteral("h:mm AP"));
    QFont font = edit->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    edit->setFont(font);
    layout->addWidget(edit);
    layout->addWidget(buttons(&dialog));
    // Closing the window counts as cancelling, since any result but Accepted ends here.
    if (execDialog(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return edit->time();
}

std::optional<QDate> pickDate(QWidget *parent, const QDate &initial, const QDate &first, const QDate &last)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("datePicker"));
    dialog.setWindowTitle(QStringLiteral("أختر التاريخ"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    // Days outside first to last can't be selected, so callers needn't check the result against
    // the range.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(true);
    layout->addWidget(calendar);
    layout->addWidget(buttons(&dialog));
    // Double-clicking a day or pressing Enter on it accepts at once, without the Ok button.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    if (execDialog(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

} // namespace calvetra
