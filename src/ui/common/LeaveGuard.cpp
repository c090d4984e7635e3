/*
 * Tells whether a form's inputs differ from a remembered snapshot, and asks before they are given
 * up. The snapshot is a list of strings kept as a dynamic property on the form, so it lives as
 * long as the widget does. The property's presence also marks the form as watched:
 * watchForLeaving() or markSaved() creates it, while rememberIfWatched() only renews it.
 */
#include "common/LeaveGuard.h"

#include "common/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

namespace calvetra {

namespace {
constexpr char kValues[] = "calvetraLeaveValues";
constexpr char kNoValues[] = "calvetraHoldsNoValues";

// Climbs from the widget towards the form, so a mark on a container covers the inputs inside it.
// The form itself is not tested.
bool holdsNoValues(const QWidget *widget, const QWidget *form)
{
    for (const QWidget *w = widget; w && w != form; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("searchField") || w->property(kNoValues).toBool())
            return true;
    }
    return false;
}

// Every value the user can type or choose, in the order of the widget tree.
QStringList valuesOf(const QWidget *form)
{
    QStringList values;
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        // A spin box has an inner line edit of this name; counting it too would list one value
        // twice.
        if (widget->objectName() == QLatin1String("qt_spinbox_lineedit") || holdsNoValues(widget, form))
            continue;
        if (const auto *line = qobject_cast<const QLineEdit *>(widget)) {
            if (!line->isReadOnly())
                values << line->text();
        } else if (const auto *text = qobject_cast<const QTextEdit *>(widget)) {
            values << text->toPlainText();
        } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
            values << plain->toPlainText();
        } else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget)) {
            values << spin->text();
        } else if (const auto *box = qobject_cast<const QComboBox *>(widget)) {
            // Index and text together, such as "2:Cash", catch a move between two equal texts as
            // well as text typed into an editable box.
            values << QString::number(box->currentIndex()) + QLatin1Char(':') + box->currentText();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            if (button->isCheckable())
                values << QString::number(button->isChecked());
        }
    }
    return values;
}
} // namespace

void holdNoValues(QWidget *widget)
{
    widget->setProperty(kNoValues, true);
}

void watchForLeaving(QWidget *form)
{
    markSaved(form);
}

void markSaved(QWidget *form)
{
    form->setProperty(kValues, valuesOf(form));
}

void rememberIfWatched(QWidget *screen)
{
    if (screen->property(kValues).isValid())
        markSaved(screen);
}

bool hasUnsavedValues(const QWidget *form)
{
    const QVariant remembered = form->property(kValues);
    // The lists are compared by position, so an editable input added or removed since the snapshot
    // counts as a change too.
    return remembered.isValid() && remembered.toStringList() != valuesOf(form);
}

bool confirmLeaving(QWidget *form)
{
    if (!hasUnsavedValues(form))
        return true;
    return askToGoOn(QStringLiteral("هل تريد الخروج دون حفظ؟"), QStringLiteral("خروج"),
                     QStringLiteral("leaveUnsavedDialog"), form);
}

} // namespace calvetra
