/*
 * Disables a button for the guard's lifetime and marks it with a dynamic property that isHeld
 * reads; the destructor starts a timer that undoes both.
 */
#include "common/SaveGuard.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

namespace calvetra {

namespace {
const char *const kHeld = "calvetraSaveHeld";
} // namespace

SaveGuard::SaveGuard(QAbstractButton *button)
    : m_button(button)
{
    m_button->setProperty(kHeld, true);
    m_button->setEnabled(false);
}

SaveGuard::~SaveGuard()
{
    // The guard is gone when the timer fires, so the lambda holds the button and not this. The
    // button is also the timer's context: destroyed first, it cancels the call.
    QAbstractButton *button = m_button;
    QTimer::singleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval(), button, [button] {
        button->setProperty(kHeld, false);
        button->setEnabled(true);
    });
}

bool SaveGuard::isHeld(const QAbstractButton *button)
{
    return button->property(kHeld).toBool();
}

} // namespace calvetra
