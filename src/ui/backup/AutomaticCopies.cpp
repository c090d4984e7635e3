/*
 * Runs the automatic copies at the two ends of a session. startOfDay() only sets a timer and
 * returns, while atClose() holds its caller until the copy has ended or the time is used up. Both
 * leave the question of need to AutoBackup: startOfDayDue() at the start, writtenSinceLastCopy()
 * at the close.
 */
#include "backup/AutomaticCopies.h"

#include "backup/AutoBackup.h"
#include "common/PlainLabel.h"
#include "db/DatabaseManager.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace calvetra::AutomaticCopies {

namespace {

// The note that tells why the program is still there after its window closed.
std::unique_ptr<QWidget> closingNote()
{
    auto note = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    note->setObjectName(QStringLiteral("closingCopyNote"));
    note->setLayoutDirection(Qt::RightToLeft);
    note->setAttribute(Qt::WA_StyledBackground);
    note->setStyleSheet(QStringLiteral("#closingCopyNote { background: #323232; border-radius: 6px; }"
                                       "#closingCopyNote QLabel { color: white; }"));
    auto *layout = new QHBoxLayout(note.get());
    layout->setContentsMargins(24, 16, 24, 16);
    QLabel *text = plainLabel(QStringLiteral("جارٍ حفظ نسخة احتياطية قبل الإغلاق، لحظات…"), note.get());
    text->setObjectName(QStringLiteral("closingCopyText"));
    text->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(text);
    note->adjustSize();
    // Needs the final size from adjustSize(). In a free area of 1920 by 1040, a note of 400 by 60
    // goes to 959 - 199 = 760 and 519 - 29 = 490.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        note->move(screen->availableGeometry().center() - note->rect().center());
    return note;
}

} // namespace

void startOfDay(AutoBackup &backup)
{
    // Whether a copy is due is asked when the timer fires, not now. With `backup` as context, the
    // timer does nothing once that object is gone.
    QTimer::singleShot(kStartDelayMs, &backup, [&backup] {
        if (backup.startOfDayDue())
            backup.start();
    });
}

bool atClose(AutoBackup &backup, int waitMs)
{
    // The end of the system's session closed the database already: there is no time to wait.
    if (!DatabaseManager::instance().isOpen()) {
        backup.stop();
        AutoBackup::leaveForNextStart();
        return false;
    }
    if (!backup.isRunning() && !backup.writtenSinceLastCopy())
        return true;
    // One deadline covers both waits: if the running copy takes 4000 of 5000 ms, the second gets
    // the last 1000.
    const QDeadlineTimer deadline(waitMs);
    std::unique_ptr<QWidget> note;
    QTimer showNote;
    showNote.setSingleShot(true);
    QObject::connect(&showNote, &QTimer::timeout, [&note] {
        note = closingNote();
        note->show();
    });
    showNote.start(kNoteDelayMs);
    // The day's first copy may still run; what was written after it started needs one more.
    if (backup.isRunning())
        backup.waitFor(int(deadline.remainingTime()));
    if (!backup.isRunning() && backup.writtenSinceLastCopy() && !deadline.hasExpired()) {
        backup.start();
        backup.waitFor(int(deadline.remainingTime()));
    }
    // Read before stop(), so a copy cut short there does not count as finished.
    const bool done = !backup.isRunning();
    backup.stop();
    return done && !backup.writtenSinceLastCopy();
}

} // namespace calvetra::AutomaticCopies
