#pragma once

class QApplication;

namespace calvetra {

// The system asking the program to end (SIGTERM, SIGHUP or SIGINT; on Windows the end of the
// session) closes it as its own exit does: without the exit question, the write-ahead log folded
// into the database file and nothing of the program left beside it.
namespace SessionEnd {

// Call once, after the application object exists.
void install(QApplication &app);

} // namespace SessionEnd

} // namespace calvetra
