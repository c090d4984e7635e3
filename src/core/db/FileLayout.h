#pragma once

#include <QString>

class QThreadPool;

namespace calvetra {

// Whether opening the file would change nothing in it: its schema is this program's, with every
// index and level, and nothing left of older versions. False for a file that cannot be read.
bool isAtLayout(const QString &path);

// The threads that read the file off the window's thread (db/OffThread.h). The database manager
// waits for them whenever it lets the file go (close, restore, exit).
QThreadPool &offThreadPool();

} // namespace calvetra
