#pragma once

#include <QWidget>
#include <functional>

namespace calvetra {

// The backup page of the home screen: backup, restore, and the wipe behind a long press.
// The page keeps no state; the work is done by BackupService.
class Backup : public QWidget
{
    Q_OBJECT

public:
    // `pushed`: opened over another screen (from the damage warning), with a back arrow.
    explicit Backup(QWidget *parent = nullptr, bool pushed = false);

    // Run after a successful restore to start the whole frame again (a new splash, then the home
    // screen), so that every screen reads the restored file. The shell sets it once.
    static void setRestartAction(std::function<void()> action);

    // Checks the database file on a worker thread with a connection of its own, kCheckDelayMs after
    // the call; when it is damaged, tells the user over `window` and points to this page. Nothing is
    // shown once `window` is gone.
    static void checkInBackground(QWidget *window);
    static constexpr int kCheckDelayMs = 1500;

    // How long a press on the wipe entry must be held.
    static constexpr int kLongPressMs = 600;
    // How long the bottom notice of a backup or restore stays.
    static constexpr int kNoticeMs = 4000;
    // After a restore the notice also says where the previous data went: time to read the path.
    static constexpr int kSafetyNoticeMs = 12000;

    // Asks, then restores the file (a copy of the list of automatic copies, or one the user chose).
    void _restoreFile(const QString &file);

private:
    void _backupDatabase();
    void _restoreDatabase();
    void _wipeDatabase();
};

} // namespace calvetra
