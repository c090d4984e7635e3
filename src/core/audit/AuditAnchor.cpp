#include "audit/AuditAnchor.h"

#include "app/Paths.h"
#include "audit/AuditTrail.h"
#include "settings/Preferences.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace calvetra::audit {

namespace {

const char *const kSecretKey = "logAnchor/secret";
const QString kKeyedPrefix = QStringLiteral("hmac:");
// A place keeps the anchors of the last few logs seen there (a file put back after another).
constexpr qsizetype kLogsPerPlace = 8;

// One log of one file as this computer last saw it.
struct KnownLog
{
    QString log; // the hash of the log's first record
    qint64 from = 0;
    qint64 last = 0;
    QString hash;
    QString time;
    QString restart; // the hash of the newest restore or wipe record seen in it
};

struct Place
{
    QString key;
    QString path;
    QList<KnownLog> logs;

    const KnownLog *find(const QString &log) const
    {
        for (const KnownLog &entry : logs) {
            if (entry.log == log)
                return &entry;
        }
        return nullptr;
    }

    const KnownLog *newest() const
    {
        const KnownLog *found = nullptr;
        for (const KnownLog &entry : logs) {
            if (!found || entry.time > found->time)
                found = &entry;
        }
        return found;
    }

    bool knowsRestart(const QString &hash) const
    {
        return std::any_of(logs.cbegin(), logs.cend(), [&](const KnownLog &entry) { return entry.restart == hash; });
    }
};

struct Stored
{
    qint64 id = 0;
    QString hash;
    QString time;
    QString kind;
};

// The program's own file, by its canonical path; empty for any other file (a copy being made or
// checked, a restore's source), which gets no anchor.
QString anchoredPath(SQLite::Database &db)
{
    const char *name = sqlite3_db_filename(db.getHandle(), "main");
    if (!name || !*name)
        return {};
    const QString path = QFileInfo(QString::fromUtf8(name)).canonicalFilePath();
    if (path.isEmpty() || path != QFileInfo(Paths::databaseFile()).canonicalFilePath())
        return {};
    return path;
}

Place loadPlace(const QString &path)
{
    Place place;
    place.path = path;
    place.key = QStringLiteral("logAnchor/") +
                QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    const QString text = Preferences::value(place.key.toLatin1().constData());
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    if (object.value(QStringLiteral("path")).toString() != path)
        return place;
    for (const QJsonValue &value : object.value(QStringLiteral("logs")).toArray()) {
        const QJsonObject log = value.toObject();
        place.logs.append({log.value(QStringLiteral("log")).toString(),
                           log.value(QStringLiteral("from")).toInteger(),
                           log.value(QStringLiteral("last")).toInteger(),
                           log.value(QStringLiteral("hash")).toString(),
                           log.value(QStringLiteral("time")).toString(),
                           log.value(QStringLiteral("restart")).toString()});
    }
    return place;
}

void savePlace(const Place &place)
{
    QJsonArray logs;
    for (const KnownLog &entry : place.logs)
        logs.append(QJsonObject{{QStringLiteral("log"), entry.log},
                                {QStringLiteral("from"), entry.from},
                                {QStringLiteral("last"), entry.last},
                                {QStringLiteral("hash"), entry.hash},
                                {QStringLiteral("time"), entry.time},
                                {QStringLiteral("restart"), entry.restart}});
    const QJsonObject object{{QStringLiteral("path"), place.path}, {QStringLiteral("logs"), logs}};
    Preferences::setValue(place.key.toLatin1().constData(),
                          QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

bool hasTable(SQLite::Database &db)
{
    SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'audit_log'");
    return query.executeStep();
}

std::optional<Stored> storedOf(SQLite::Statement &query)
{
    if (!query.executeStep())
        return std::nullopt;
    return Stored{query.getColumn(0).getInt64(), QString::fromUtf8(query.getColumn(1).getText()),
                  QString::fromUtf8(query.getColumn(2).getText()), QString::fromUtf8(query.getColumn(3).getText())};
}

std::optional<Stored> stored(SQLite::Database &db, const char *order)
{
    SQLite::Statement query(db, std::string("SELECT id, hash, time, kind FROM audit_log ORDER BY id ") + order +
                                    " LIMIT 1");
    return storedOf(query);
}

std::optional<Stored> storedAt(SQLite::Database &db, qint64 id)
{
    SQLite::Statement query(db, "SELECT id, hash, time, kind FROM audit_log WHERE id = ?");
    query.bind(1, static_cast<int64_t>(id));
    return storedOf(query);
}

// The hash a record was written after: the one of the record before it, "" for the first.
QString previousHash(SQLite::Database &db, qint64 id)
{
    SQLite::Statement query(db, "SELECT hash FROM audit_log WHERE id < ? ORDER BY id DESC LIMIT 1");
    query.bind(1, static_cast<int64_t>(id));
    return query.executeStep() ? QString::fromUtf8(query.getColumn(0).getText()) : QString();
}

bool verifiesWithKey(SQLite::Database &db, const QByteArray &key, qint64 id)
{
    const Row record = recordById(db, id);
    const QString hash = record.value(QStringLiteral("hash")).toString();
    return isKeyed(hash) && keyedHash(key, previousHash(db, id), record) == hash;
}

bool isRestart(const QString &kind)
{
    return kind == keyOf(Kind::Restored) || kind == keyOf(Kind::Wiped);
}

// The newest restore or wipe in the file, when this computer wrote it.
std::optional<Stored> newestRestart(SQLite::Database &db, const QByteArray &key)
{
    SQLite::Statement query(db, "SELECT id, hash, time, kind FROM audit_log WHERE kind IN (?, ?) "
                                "ORDER BY id DESC LIMIT 1");
    bindAll(query, {keyOf(Kind::Restored), keyOf(Kind::Wiped)});
    std::optional<Stored> found = storedOf(query);
    if (found && !verifiesWithKey(db, key, found->id))
        return std::nullopt;
    return found;
}

// A restart this computer has not anchored yet, written no earlier than the anchor's last record: a
// restore or a wipe that put this file in place. An older one left by cutting the log back is not.
bool isNewRestart(const std::optional<Stored> &restart, const Place &place, const QString &since)
{
    return restart && !place.knowsRestart(restart->hash) && restart->time >= since;
}

} // namespace

QByteArray secret()
{
    QByteArray key = QByteArray::fromBase64(Preferences::value(kSecretKey).toLatin1());
    if (!key.isEmpty())
        return key;
    QByteArray made(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(made.data()), made.size() / 4);
    Preferences::setValue(kSecretKey, QString::fromLatin1(made.toBase64()));
    // Another program may have made one at the same moment: the stored one is the one.
    return QByteArray::fromBase64(Preferences::value(kSecretKey).toLatin1());
}

QString keyedHash(const QByteArray &key, const QString &previousHash, const Row &record)
{
    return kKeyedPrefix + QString::fromLatin1(QMessageAuthenticationCode::hash(hashedText(previousHash, record), key,
                                                                              QCryptographicHash::Sha256)
                                                  .toHex());
}

bool isKeyed(const QString &hash)
{
    return hash.startsWith(kKeyedPrefix);
}

Assessment assess(SQLite::Database &db, bool writing)
{
    Assessment assessment;
    const QString path = anchoredPath(db);
    if (path.isEmpty())
        return assessment;
    const Place place = loadPlace(path);
    const KnownLog *newest = place.newest();
    const std::optional<Stored> first = hasTable(db) ? stored(db, "ASC") : std::nullopt;
    if (!first) {
        if (newest && newest->last > 0) {
            assessment.state = AnchorState::Vanished;
            assessment.known = newest->last;
        }
        return assessment;
    }
    const Stored last = *stored(db, "DESC");
    const QByteArray key = secret();
    if (const KnownLog *entry = place.find(first->hash)) {
        const std::optional<Stored> at = storedAt(db, entry->last);
        if (at && at->hash == entry->hash) {
            assessment.state = AnchorState::Anchored;
            assessment.from = entry->from;
        } else if (const std::optional<Stored> restart = newestRestart(db, key);
                   isNewRestart(restart, place, entry->time)) {
            assessment.state = AnchorState::Restarted;
            assessment.from = restart->id;
        } else {
            assessment.state = AnchorState::Behind;
            assessment.from = entry->from;
            assessment.known = entry->last;
        }
        return assessment;
    }
    if (const std::optional<Stored> restart = newestRestart(db, key);
        isNewRestart(restart, place, newest ? newest->time : QString())) {
        assessment.state = AnchorState::Restarted;
        assessment.from = restart->id;
    } else if (newest && verifiesWithKey(db, key, first->id)) {
        // This computer began this log after the one it knew here was emptied.
        assessment.state = AnchorState::Vanished;
        assessment.known = newest->last;
    } else {
        assessment.state = AnchorState::Started;
        assessment.from = writing ? last.id : last.id + 1;
    }
    return assessment;
}

void settle(SQLite::Database &db, const Assessment &assessment, bool checkAfter)
{
    const AnchorState state = assessment.state;
    if (state != AnchorState::Anchored && state != AnchorState::Started && state != AnchorState::Restarted)
        return;
    const QString path = anchoredPath(db);
    if (path.isEmpty())
        return;
    const std::optional<Stored> first = stored(db, "ASC");
    if (!first)
        return;
    const QByteArray key = secret();
    KnownLog entry{first->hash, assessment.from, 0, QString(), QString(), QString()};
    qint64 after = 0; // the records after this one are read, checked and taken in
    if (state == AnchorState::Anchored) {
        // Read again: another program may have moved it since.
        const Place now = loadPlace(path);
        const KnownLog *known = now.find(first->hash);
        if (!known)
            return;
        entry = *known;
        after = entry.last;
    } else if (state == AnchorState::Restarted) {
        after = assessment.from - 1;
    } else {
        // A new anchor holds the newest record as it is; what came before is checked by its chain only.
        const Stored last = *stored(db, "DESC");
        entry.last = last.id;
        entry.hash = last.hash;
        entry.time = last.time;
        after = last.id;
    }
    SQLite::Statement query(db, "SELECT id, hash, time, kind FROM audit_log WHERE id > ? ORDER BY id");
    query.bind(1, static_cast<int64_t>(after));
    while (std::optional<Stored> record = storedOf(query)) {
        if (checkAfter && record->id >= entry.from && !verifiesWithKey(db, key, record->id))
            break;
        entry.last = record->id;
        entry.hash = record->hash;
        entry.time = record->time;
        if (isRestart(record->kind))
            entry.restart = record->hash;
    }
    if (entry.last == 0 || (state == AnchorState::Anchored && entry.last == after))
        return;
    // Read once more just before writing, and never move an anchor back.
    Place place = loadPlace(path);
    if (const KnownLog *known = place.find(entry.log); known && state == AnchorState::Anchored && known->last >= entry.last)
        return;
    place.logs.removeIf([&](const KnownLog &other) { return other.log == entry.log; });
    place.logs.append(entry);
    std::sort(place.logs.begin(), place.logs.end(), [](const KnownLog &a, const KnownLog &b) { return a.time < b.time; });
    while (place.logs.size() > kLogsPerPlace)
        place.logs.removeFirst();
    savePlace(place);
}

} // namespace calvetra::audit
