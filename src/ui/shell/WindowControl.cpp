/*
 * Switches a window between its normal rectangle and the available screen area by setting its
 * geometry, and hands minimising and moving to Qt. The state lives in two dynamic properties on
 * the widget itself: maximize stores the old rectangle and the flag, and restore reads them back.
 */
#include "shell/WindowControl.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace calvetra::WindowControl {

namespace {
const char *const kMaximized = "calvetraMaximized";
const char *const kNormalGeometry = "calvetraNormalGeometry";

QRect availableArea(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}
} // namespace

bool isMaximized(const QWidget *window)
{
    return window->property(kMaximized).toBool();
}

void maximize(QWidget *window)
{
    if (isMaximized(window))
        return;
    // Saved before setGeometry below, which would overwrite the rectangle restore needs.
    window->setProperty(kNormalGeometry, window->geometry());
    window->setProperty(kMaximized, true);
    window->setGeometry(availableArea(window));
}

void restore(QWidget *window)
{
    if (!isMaximized(window))
        return;
    window->setProperty(kMaximized, false);
    QRect normal = window->property(kNormalGeometry).toRect();
    // With no usable rectangle, or one equal to the full area, restoring would change nothing
    // useful, so an 800 by 600 one in the middle of the screen is taken.
    if (!normal.isValid() || normal == availableArea(window)) {
        normal = QRect(QPoint(), QSize(800, 600));
        normal.moveCenter(availableArea(window).center());
    }
    window->setGeometry(normal);
}

void toggleMaximize(QWidget *window)
{
    if (isMaximized(window))
        restore(window);
    else
        maximize(window);
}

void minimize(QWidget *window)
{
    window->showMinimized();
}

bool startSystemMove(QWidget *window)
{
    if (isMaximized(window))
        return true; // a maximised window stays where it is
    QWindow *handle = window->windowHandle();
    return handle && handle->startSystemMove();
}

} // namespace calvetra::WindowControl
