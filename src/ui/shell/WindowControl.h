#pragma once

#include <QRect>

class QWidget;

namespace calvetra {

// Window control for the frameless window. Maximise and restore are done by geometry so they work
// the same with any window manager (or none).
namespace WindowControl {

void maximize(QWidget *window);
void restore(QWidget *window);
void toggleMaximize(QWidget *window);
bool isMaximized(const QWidget *window);
void minimize(QWidget *window);

// Starts moving the window with the mouse; false when the platform cannot, so the caller moves it.
bool startSystemMove(QWidget *window);

} // namespace WindowControl

} // namespace calvetra
