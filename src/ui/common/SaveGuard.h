#pragma once

class QAbstractButton;

namespace calvetra {

// Holds a save button disabled while a save runs and for one double-click interval after it.
// Saves run on the window's thread, so a second press of a double click waits in the queue until
// the first save is done; the button must still be disabled when it arrives, or it saves again.
class SaveGuard
{
public:
    explicit SaveGuard(QAbstractButton *button);
    ~SaveGuard();

    SaveGuard(const SaveGuard &) = delete;
    SaveGuard &operator=(const SaveGuard &) = delete;

    // Whether a save through this button is running or has only just ended.
    static bool isHeld(const QAbstractButton *button);

private:
    QAbstractButton *m_button;
};

} // namespace calvetra
