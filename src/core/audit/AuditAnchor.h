#pragma once

#include "db/Rows.h"

#include <QByteArray>
#include <QString>

namespace SQLite {
class Database;
}

namespace calvetra::audit {

// The log's hold outside the file. Anyone who can edit the file can recompute plain hashes, so this
// computer keys the hashes with a secret of its own and keeps, for each file and log, the last
// record it saw committed; both live with the program's preferences (calvetra-admin reads the same).
//
// The anchor is written only after the commit that wrote the record, so it is never ahead of the
// file; the file may be ahead of it (a kill between the commit and the anchor, another program's
// write) by records that verify with the secret, which no one without it can write. The anchor
// catches up at the next write or check. A file behind its anchor is incomplete, unless a restore
// or wipe made by this computer after the anchor's last record explains it.

// Made the first time it is needed. Empty only when the preferences cannot be written.
QByteArray secret();

// "hmac:" and HMAC-SHA256 under the key, in lowercase hex, of the text recordHash hashes.
QString keyedHash(const QByteArray &key, const QString &previousHash, const Row &record);
bool isKeyed(const QString &hash);

// Where the file stands against this computer's anchor.
enum class AnchorState {
    None,      // a file without records, or not the program's own file: nothing to compare
    Anchored,  // the file holds the last record this computer saw
    Started,   // no anchor for this log here (another computer, another place, an older version): one starts
    Restarted, // a restore or wipe made here after the anchor's last record: the anchor starts there
    Behind,    // the last record this computer saw is not in the file
    Vanished,  // the log this computer knew for this file is gone, or was begun again
};

struct Assessment
{
    AnchorState state = AnchorState::None;
    // Records from this id on must carry this computer's key. 0: none must.
    qint64 from = 0;
    // Behind and Vanished: the last record this computer saw.
    qint64 known = 0;
};

// Where the file stands (a few indexed reads). `writing`: right after this program committed records,
// so a log without an anchor is anchored from its newest record rather than after it.
Assessment assess(SQLite::Database &db, bool writing);

// Moves the anchor to the file's newest record when the assessment allows it: a new anchor for a
// log started or restarted here, the newest record for a log anchored here. Nothing for a file behind
// or without its log. Records after the anchor must verify with the key (checked here when
// `checkAfter`; the full check has already walked them).
void settle(SQLite::Database &db, const Assessment &assessment, bool checkAfter);

} // namespace calvetra::audit
