/*
 * Builds the pickers for a time and a date and gives a calendar the program's look. pickTime and
 * pickDate each make a dialog on the stack, prepare its name, title, direction and locale, fill it
 * with one editor above an OK and Cancel row, and run it through execDialog. The editor is a child
 * of the dialog, so its value is read before the function returns and the dialog goes. An answer
 * other than Accepted gives nullopt.
 */
#include "common/Pickers.h"

#include "common/Dialogs.h"
#include "shell/Theme.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// The box is a child of the dialog, which deletes it; the caller only has to place it in a layout.
QDialogButtonBox *buttons(QDialog *dialog)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("موافق"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("الغاء"));
    // Words alone: the style's icons pushed the words off their place in right-to-left buttons.
    for (QAbstractButton *button : box->buttons())
        button->setIcon(QIcon());
    // The box only emits signals; these connections turn them into the dialog's result.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

void preparePicker(QDialog *dialog, const char *name, const QString &title)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setLayoutDirection(Qt::RightToLeft);
    // Child widgets take the dialog's locale, so the time field needs no call of its own.
    dialog->setLocale(pickerLocale());
}

} // namespace

QLocale pickerLocale()
{
    // The Emirates' Arabic: the usual month names and Western digits.
    return QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates);
}

void styleCalendar(QCalendarWidget *calendar)
{
    calendar->setLocale(pickerLocale());
    calendar->setLayoutDirection(Qt::RightToLeft);
    // Set after the locale, since a locale change puts back the locale's own first day.
    calendar->setFirstDayOfWeek(Qt::Saturday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // Friday is the day off here, not the Emirates' weekend of the locale.
    QTextCharFormat workday;
    // The colour is read once; a later palette change is not followed until styleCalendar runs
    // again.
    workday.setForeground(calendar->palette().color(QPalette::Text));
    QTextCharFormat dayOff;
    dayOff.setForeground(QColor(0xD3, 0x2F, 0x2F));
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        calendar->setWeekdayTextFormat(day, workday);
    calendar->setWeekdayTextFormat(Qt::Friday, dayOff);
    calendar->setStyleSheet(QStringLiteral("#qt_calendar_navigationbar { background: %1; }"
                                           "#qt_calendar_navigationbar QToolButton { color: white; }")
                                .arg(Theme::primary().name()));
}

std::optional<QTime> pickTime(QWidget *parent, const QTime &initial, const QString &title)
{
    QDialog dialog(parent);
    preparePicker(&dialog, "timePicker", title);
    auto *layout = new QVBoxLayout(&dialog);
    // An invalid time, such as a default QTime, opens the picker at 8:00.
    auto *edit = new QTimeEdit(initial.isValid() ? initial : QTime(8, 0), &dialog);
    edit->setObjectName(QStringLiteral("timeEdit"));
    // Hours and minutes read left to right, as the time texts do.
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setDisplayFormat(QStringLiteral("h:mm AP"));
    edit->setAlignment(Qt::AlignCenter);
    edit->setMinimumHeight(40);
    QFont font = edit->font();
    // A 10 point font becomes 16 point.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    edit->setFont(font);
    layout->addWidget(edit);
    layout->addWidget(buttons(&dialog));
    if (execDialog(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return edit->time();
}

std::optional<QDate> pickDate(QWidget *parent, const QDate &initial, const QDate &first, const QDate &last,
                              const QString &title)
{
    QDialog dialog(parent);
    preparePicker(&dialog, "datePicker", title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    styleCalendar(calendar);
    // The range goes in before the selection, so the initial date is set against the caller's
    // bounds and not the calendar's default ones.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    layout->addWidget(calendar);
    layout->addWidget(buttons(&dialog));
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    if (execDialog(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

} // namespace calvetra
