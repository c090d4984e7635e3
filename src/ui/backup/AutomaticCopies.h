#pragma once

namespace calvetra {

class AutoBackup;

// When the program makes its automatic copies: the start and the close of the program.
namespace AutomaticCopies {

// After the damage check has had the file to itself.
inline constexpr int kStartDelayMs = 3000;
// The longest a close waits for a copy before it leaves it for the next start.
inline constexpr int kCloseWaitMs = 5000;
// A copy that ends sooner shows no note.
inline constexpr int kNoteDelayMs = 300;

// Makes the day's first copy shortly after the start, when it is due.
void startOfDay(AutoBackup &backup);

// At the close, with the database still open: waits for a copy under way, or makes one when
// something was written since the last, with a note on the screen, for at most `waitMs`. A copy
// still running then is stopped and made at the next start, as is any copy when the database was
// closed already (the system ending its session). True when no copy was left.
bool atClose(AutoBackup &backup, int waitMs = kCloseWaitMs);

} // namespace AutomaticCopies

} // namespace calvetra
