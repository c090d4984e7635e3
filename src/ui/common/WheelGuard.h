#pragma once

class QApplication;

namespace calvetra {

// The mouse wheel changes a drop-down list or a number field only while it is being edited: over
// any other, the wheel scrolls the page as if the field were not there, so a form scrolled past
// keeps the level, the amount and the date typed into it.
class WheelGuard
{
public:
    static void enable(QApplication &app);
};

} // namespace calvetra
