/*
 * Keeps the audit_log table: writes records linked by hash, checks that link, and reads records
 * back for display. A change to the data and its record share one transaction through
 * RecordedWrite; append numbers the record, hashes it together with the previous record's hash and
 * inserts it, and once an outermost commit is done the anchor is moved. verifyChain walks the
 * table in id order, recomputes the hashes the same way and reports the first problem it meets,
 * which ChainReport turns into text. Both sides build the hashed text with the same value
 * conversion, so a change to columnValue, hashed or hashedText affects records already stored.
 */
#include "audit/AuditTrail.h"

#include "app/Clock.h"
#include "text/Formats.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <string_view>

namespace calvetra::audit {

namespace {

// The names become the keys of the Row that recordOf builds, so lookups such as "hash" and
// "old_values" depend on them.
const char *const kColumns = "id, time, kind, table_name, row_id, description, old_values, new_values, hash";
// Fixed width with the largest unit first, so comparing stamps as text, as read does in SQL,
// orders them by time.
const char *const kStampFormat = "yyyy-MM-dd HH:mm:ss";

// Takes the row the query stands on, so executeStep must have returned true. Keys are the result's
// column names: an alias in the SELECT changes the key.
Row recordOf(SQLite::Statement &query)
{
    Row row;
    for (int i = 0; i < query.getColumnCount(); ++i)
        row.insert(QString::fromUtf8(query.getColumnName(i)), columnValue(query.getColumn(i)));
    return row;
}

// Integers stay numbers and everything else is hashed as the text it is stored as, so a value
// changed from 5 to "5" by hand shows too.
QJsonValue hashed(const QVariant &value)
{
    // NULL becomes JSON null and an empty string becomes "", so swapping one for the other changes
    // the hash.
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    // Int and LongLong give the same JSON number, so the hash does not depend on which of the two
    // the writer used.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return QJsonValue(value.toLongLong());
    if (value.typeId() == QMetaType::Double)
        return QJsonValue(value.toDouble());
    return QJsonValue(value.toString());
}

// An empty object is stored as NULL, not as "{}". An added row thus has NULL old_values and a
// deleted one NULL new_values.
QVariant jsonText(const QJsonObject &values)
{
    if (values.isEmpty())
        return QVariant();
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// Stored times are UTC while filters name local days, so the bound is local midnight converted to
// UTC. With a computer at UTC+3, 2024-05-10 gives "2024-05-09 21:00:00".
QString utcStamp(const QDate &localDay)
{
    return QDateTime(localDay, QTime(0, 0), QTimeZone::systemTimeZone()).toUTC().toString(QLatin1String(kStampFormat));
}

// Lets read and verifyChain handle a file without the table; preparing a query on a missing table
// would throw.
bool hasLog(SQLite::Database &db)
{
    SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'audit_log'");
    return query.executeStep();
}

// The highest id ever handed out, also when the last records were removed since.
qint64 highestId(SQLite::Database &db)
{
    // SQLite keeps this row for AUTOINCREMENT tables and does not lower it when rows are deleted.
    // There is no row before the first insert, hence 0.
    SQLite::Statement query(db, "SELECT seq FROM sqlite_sequence WHERE name = 'audit_log'");
    return query.executeStep() ? query.getColumn(0).getInt64() : 0;
}

// Makes a "contains" pattern for LIKE in which the user's text is matched literally. It relies on
// the ESCAPE '\' clause in read.
QString likePattern(const QString &text)
{
    QString escaped = text;
    // The backslash goes first; done later, it would double the backslashes added for % and _. For
    // example 50%_a becomes %50\%\_a%.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The values a reader cares about, in the order shown, with their labels; amounts are shown as money.
enum class Shown { Text, Money, YesNo, Stamp };

// One line of the summary: the key in the stored JSON, the label before the value, and how the
// value is formatted.
struct ShownValue
{
    const char *key;
    QString label;
    Shown shown;
};

// The list's order is the order of the summary, and a stored key missing from it is not shown. It
// is built once, so the returned reference stays valid.
const QList<ShownValue> &shownValues()
{
    static const QList<ShownValue> list = {
        {"student_name", QStringLiteral("الطالب"), Shown::Text},
        {"fullname", QStringLiteral("الطالب"), Shown::Text},
        {"isFree", QStringLiteral("مجاني"), Shown::YesNo},
        {"cycle_title", QStringLiteral("الدورة"), Shown::Text},
        {"title", QStringLiteral("العنوان"), Shown::Text},
        {"subject", QStringLiteral("المادة"), Shown::Text},
        {"category", QStringLiteral("الفئة"), Shown::Text},
        {"money", QStringLiteral("المبلغ"), Shown::Money},
        {"amount", QStringLiteral("المبلغ"), Shown::Money},
        {"cost", QStringLiteral("الكلفة"), Shown::Money},
        {"currency", QStringLiteral("العملة"), Shown::Text},
        {"percentage", QStringLiteral("النسبة"), Shown::Text},
        {"teacher_name", QStringLiteral("المدرس"), Shown::Text},
        {"startDate", QStringLiteral("البداية"), Shown::Text},
        {"endDate", QStringLiteral("النهاية"), Shown::Text},
        {"class_title", QStringLiteral("المرحلة"), Shown::Text},
        {"classType", QStringLiteral("الشعبة"), Shown::Text},
        {"students", QStringLiteral("عدد الطلاب"), Shown::Text},
        {"description", QStringLiteral("الوصف"), Shown::Text},
        {"date", QStringLiteral("التاريخ"), Shown::Stamp},
        {"time", QStringLiteral("الوقت"), Shown::Text},
        {"payment_method", QStringLiteral("طريقة الدفع"), Shown::Text},
        {"titleApp", QStringLiteral("اسم المعهد"), Shown::Text},
        {"theYear", QStringLiteral("السنة"), Shown::Text},
        {"theAddress", QStringLiteral("عنوان المعهد"), Shown::Text},
        {"thePhone", QStringLiteral("الهاتف"), Shown::Text},
        {"file", QStringLiteral("الملف"), Shown::Text},
        {"safety_copy", QStringLiteral("النسخة السابقة"), Shown::Text},
    };
    return list;
}

// NULL and text that is not a JSON object both give an empty object, which valuesSummary takes as
// "no values on this side".
QJsonObject parsedValues(const QVariant &text)
{
    if (text.isNull())
        return {};
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

// An empty result tells valuesSummary that the key is absent or null. An empty stored string still
// comes back wrapped in its isolate marks, so it counts as present.
QString shownText(const QJsonValue &value, Shown shown)
{
    if (value.isNull() || value.isUndefined())
        return {};
    if (shown == Shown::Money)
        return TextMoney(value.toVariant());
    // The number 1 and the text "1" both count as yes; a value that does not convert to 1 is shown
    // as no.
    if (shown == Shown::YesNo)
        return value.toVariant().toInt() == 1 ? QStringLiteral("نعم") : QStringLiteral("لا");
    // The length tells the two forms apart: "2024-05-10" has 10 characters and stays as it is,
    // "2024-05-10 08:30:00" has 19 and goes through localStamp. The marks around it are a
    // left-to-right isolate and its end, which keep the digits in order inside a right-to-left
    // line.
    if (shown == Shown::Stamp) {
        // A day alone is a local day already; a stamp with its time is shown as the record's time is.
        const QString text = value.toVariant().toString();
        return QStringLiteral("\u2066") + (text.size() > 10 ? localStamp(text) : text) + QStringLiteral("\u2069");
    }
    // Whole numbers lose their decimals and others get two: 5 gives "5", 12.5 gives "12.50".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'f', value.toDouble() == qint64(value.toDouble()) ? 0 : 2);
    const QString text = value.toVariant().toString();
    // Latin pieces (file names, phone numbers) keep their order inside the Arabic line.
    return QStringLiteral("\u2068") + text + QStringLiteral("\u2069");
}

} // namespace

// Follows the type of the stored value, not the column's declared type, because SQLite can hold
// different types in one column. This is what makes 5 and "5" hash differently.
QVariant columnValue(const SQLite::Column &column)
{
    switch (column.getType()) {
    case SQLITE_INTEGER:
        // The cast gives a QVariant of type LongLong, one of the two integer types hashed looks
        // for.
        return static_cast<qint64>(column.getInt64());
    case SQLITE_FLOAT:
        return column.getDouble();
    case SQLITE_NULL:
        return QVariant();
    default:
        // Text and blobs. The byte count is passed so that the value does not end at an embedded
        // zero byte.
        return QString::fromUtf8(column.getText(), column.getBytes());
    }
}

// Builds one line from the record's two JSON sides. An added or deleted row has one side and shows
// its listed values; a changed row has both and shows what differs, plus the few values that name
// the row.
QString valuesSummary(const Row &record)
{
    const QJsonObject before = parsedValues(record.value(QStringLiteral("old_values")));
    const QJsonObject after = parsedValues(record.value(QStringLiteral("new_values")));
    // Needs both sides. With one empty, every value would otherwise look like a change from or to
    // nothing.
    const bool changed = !before.isEmpty() && !after.isEmpty();
    QStringList parts;
    for (const ShownValue &shown : shownValues()) {
        const QString key = QLatin1String(shown.key);
        const QString was = shownText(before.value(key), shown.shown);
        const QString now = shownText(after.value(key), shown.shown);
        if (was.isEmpty() && now.isEmpty())
            continue;
        QString part = shown.label + QStringLiteral(": ");
        // The formatted texts are compared, not the raw values. The arrow points left because the
        // line reads right to left: old value first, new one after it.
        if (changed && was != now)
            part += was + QStringLiteral(" ← ") + now;
        else if (changed && shown.key != std::string_view("cycle_title") && shown.key != std::string_view("fullname") &&
                 shown.key != std::string_view("category"))
            continue; // unchanged, and not what names the row
        else
            part += now.isEmpty() ? was : now;
        parts << part;
    }
    return parts.join(QStringLiteral("  ·  "));
}

// The key is what append stores in the record and hashes; the label is only for display. Renaming
// a key leaves older records with the old one, which labelOf then shows as it stands and a filter
// on the new key misses.
const QList<KindName> &kinds()
{
    static const QList<KindName> list = {
        {Kind::PaymentAdded, QStringLiteral("payment-added"), QStringLiteral("إضافة دفعة")},
        {Kind::PaymentDeleted, QStringLiteral("payment-deleted"), QStringLiteral("حذف دفعة")},
        {Kind::ExpenseAdded, QStringLiteral("expense-added"), QStringLiteral("إضافة مصروف")},
        {Kind::ExpenseChanged, QStringLiteral("expense-changed"), QStringLiteral("تعديل مصروف")},
        {Kind::ExpenseDeleted, QStringLiteral("expense-deleted"), QStringLiteral("حذف مصروف")},
        {Kind::CycleChanged, QStringLiteral("cycle-changed"), QStringLiteral("تعديل دورة")},
        {Kind::SubscriptionAdded, QStringLiteral("subscription-added"), QStringLiteral("إضافة اشتراك")},
        {Kind::SubscriptionDeleted, QStringLiteral("subscription-deleted"), QStringLiteral("حذف اشتراك")},
        {Kind::AttendanceDeleted, QStringLiteral("attendance-deleted"), QStringLiteral("حذف حضور")},
        {Kind::StudentDeleted, QStringLiteral("student-deleted"), QStringLiteral("حذف طالب")},
        {Kind::StudentMoved, QStringLiteral("student-moved"), QStringLiteral("نقل طالب")},
        {Kind::StudentsMoved, QStringLiteral("students-moved"), QStringLiteral("تحويل مرحلة")},
        {Kind::StudentsMerged, QStringLiteral("students-merged"), QStringLiteral("دمج الكلاسات")},
        {Kind::StudentGraduated, QStringLiteral("student-graduated"), QStringLiteral("تخرج طالب")},
        {Kind::StudentFreeChanged, QStringLiteral("student-free"), QStringLiteral("تغيير حالة مجاني")},
        {Kind::DegreeDeleted, QStringLiteral("degree-deleted"), QStringLiteral("حذف درجة")},
        {Kind::SettingsSaved, QStringLiteral("settings-saved"), QStringLiteral("حفظ الإعدادات")},
        {Kind::Imported, QStringLiteral("import"), QStringLiteral("استيراد طلاب")},
        {Kind::Restored, QStringLiteral("restore"), QStringLiteral("استعادة نسخة")},
        {Kind::Wiped, QStringLiteral("wipe"), QStringLiteral("مسح البيانات")},
        {Kind::BackupMade, QStringLiteral("backup"), QStringLiteral("نسخة احتياطية")},
    };
    return list;
}

// Gives an empty key for a kind missing from kinds(), and append would store that, so a new Kind
// needs its entry there too.
QString keyOf(Kind kind)
{
    for (const KindName &name : kinds()) {
        if (name.kind == kind)
            return name.key;
    }
    return {};
}

// An unlisted key is returned unchanged, so a record of a kind this program does not know still
// shows something.
QString labelOf(const QString &key)
{
    for (const KindName &name : kinds()) {
        if (name.key == key)
            return name.label;
    }
    return key;
}

// The exact bytes both hashes are made from. Field order, the compact form and the conversion in
// hashed are all part of the format: altering any of them would make stored records fail
// verifyChain. JSON quoting keeps field borders distinct, so "ab","c" and "a","bc" give different
// text. The record's own hash is not among the fields, and the previous hash comes first to tie
// the record to its predecessor.
QByteArray hashedText(const QString &previousHash, const Row &record)
{
    QJsonArray fields{previousHash};
    for (const char *key : {"id", "time", "kind", "table_name", "row_id", "description", "old_values", "new_values"})
        fields.append(hashed(record.value(QLatin1String(key))));
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

// The hash without a key, as 64 lowercase hex digits. verifyChain accepts it only for records that
// need not carry this computer's key.
QString recordHash(const QString &previousHash, const Row &record)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(hashedText(previousHash, record), QCryptographicHash::Sha256).toHex());
}

// Gives an empty Row when no record has this id.
Row recordById(SQLite::Database &db, qint64 id)
{
    SQLite::Statement query(db, std::string("SELECT ") + kColumns + " FROM audit_log WHERE id = ?");
    query.bind(1, static_cast<int64_t>(id));
    return query.executeStep() ? recordOf(query) : Row();
}

QString localStamp(const QString &stored)
{
    // One local format for every moment the program shows.
    return shownDateTime(stored);
}

// The statement must take the row's id as its one parameter, and its column names become the JSON
// keys, so they should match those in shownValues to be displayed. Gives an empty object when
// there is no such row.
QJsonObject rowValues(SQLite::Database &db, const char *sql, qint64 id)
{
    SQLite::Statement query(db, sql);
    query.bind(1, static_cast<int64_t>(id));
    if (!query.executeStep())
        return {};
    return QJsonObject::fromVariantMap(recordOf(query));
}

// Commits nothing and leaves the anchor alone, so it belongs inside a RecordedWrite with the
// change it describes. The transaction also keeps another writer from adding a record between the
// reading of the tail and the insert, which would give two records the same predecessor. An
// exception from here leaves the caller's write uncommitted.
void append(SQLite::Database &db, const Entry &entry)
{
    // Ids of removed records are not used again. If 9 and 10 were deleted, the newest row is 8 but
    // the sequence says 10, so the new record gets 11; verifyChain then expects 9, finds 11 and
    // reports 9 to 10 as removed.
    qint64 last = highestId(db);
    QString previous;
    {
        SQLite::Statement tail(db, "SELECT id, hash FROM audit_log ORDER BY id DESC LIMIT 1");
        if (tail.executeStep()) {
            // The larger of the two wins, so the new id is above the newest row even if the
            // sequence lags behind it. The first record keeps an empty previous hash, which is
            // also where verifyChain starts.
            last = std::max<qint64>(last, tail.getColumn(0).getInt64());
            previous = QString::fromUtf8(tail.getColumn(1).getText());
        }
    }
    // The values must have the forms columnValue gives back when the row is read, or the hash made
    // here would not match the one verifyChain computes.
    Row record{
        {QStringLiteral("id"), last + 1},
        {QStringLiteral("time"), Clock::now().toUTC().toString(QLatin1String(kStampFormat))},
        {QStringLiteral("kind"), keyOf(entry.kind)},
        {QStringLiteral("table_name"), entry.table.isEmpty() ? QVariant() : QVariant(entry.table)},
        {QStringLiteral("row_id"), entry.rowId ? QVariant(*entry.rowId) : QVariant()},
        {QStringLiteral("description"), entry.description},
        {QStringLiteral("old_values"), jsonText(entry.before)},
        {QStringLiteral("new_values"), jsonText(entry.after)},
    };
    // The hash covers the id and the time, so both are fixed in the record first rather than left
    // to the database at insert.
    const QString hash = keyedHash(secret(), previous, record);
    SQLite::Statement insert(db, "INSERT INTO audit_log (id, time, kind, table_name, row_id, description, "
                                 "old_values, new_values, hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int index = 1;
    // Same order as the columns in the INSERT above. The loop fills parameters 1 to 8 and leaves
    // index at 9 for the hash.
    for (const char *key : {"id", "time", "kind", "table_name", "row_id", "description", "old_values", "new_values"})
        bindValue(insert, index++, record.value(QLatin1String(key)));
    bindValue(insert, index, hash);
    insert.exec();
}

// Deletes one row and records its old values in the same transaction, so neither is kept without
// the other. Returns the number of rows deleted; both statements in the Deletion take the id as
// their parameter.
int deleteRecorded(SQLite::Database &db, qint64 id, const Deletion &deletion)
{
    RecordedWrite write(db);
    // Read before the delete, while the row still exists; the description is built from these
    // values too.
    const QJsonObject before = rowValues(db, deletion.valuesSql, id);
    SQLite::Statement remove(db, deletion.deleteSql);
    remove.bind(1, static_cast<int64_t>(id));
    const int deleted = remove.exec();
    // Nothing was deleted, so there is nothing to record: write goes out of scope uncommitted and
    // rolls back.
    if (deleted == 0)
        return 0;
    append(db, {deletion.kind, deletion.table, id, deletion.describe(before), before, {}});
    write.commit();
    return deleted;
}

// Call it after the insert, since it reads the row back from the table. It opens no transaction of
// its own, so the caller must hold one for the row and its record to be committed together.
void recordAdded(SQLite::Database &db, qint64 id, Kind kind, const QString &table, const char *valuesSql,
                 const std::function<QString(const QJsonObject &after)> &describe)
{
    const QJsonObject after = rowValues(db, valuesSql, id);
    append(db, {kind, table, id, describe(after), {}, after});
}

// Stops at the first problem, because later records build on the hashes before them. This is not a
// pure read: a check that finds no problem ends by settling the anchor.
ChainReport verifyChain(SQLite::Database &db)
{
    ChainReport report;
    const Assessment assessment = assess(db, false);
    report.anchor = assessment.state;
    report.from = assessment.from;
    if (hasLog(db)) {
        const QByteArray key = secret();
        SQLite::Statement query(db, std::string("SELECT ") + kColumns + " FROM audit_log ORDER BY id");
        QString previous;
        // Ids must run 1, 2, 3 without a gap; append numbers them that way.
        qint64 expected = 1;
        while (query.executeStep()) {
            const Row record = recordOf(query);
            const qint64 id = record.value(QStringLiteral("id")).toLongLong();
            ++report.records;
            // With ids 1 to 4 and then 7, expected is 5 when 7 arrives: at becomes 5 and removedTo
            // 6.
            if (id != expected) {
                report.problem = ChainReport::Problem::Removed;
                report.at = expected;
                report.removedTo = id - 1;
                return report;
            }
            const QString stored = record.value(QStringLiteral("hash")).toString();
            bool verifies = false;
            // From this id on a plain hash is refused even when it matches the record's content.
            // With from at 0 no record is held to this rule.
            if (assessment.from > 0 && id >= assessment.from)
                verifies = isKeyed(stored) && keyedHash(key, previous, record) == stored;
            else if (isKeyed(stored)) {
                // Before the anchor: keyed here, or on another computer, which only that one can check.
                if (keyedHash(key, previous, record) != stored)
                    ++report.foreign;
                verifies = true;
            } else
                verifies = recordHash(previous, record) == stored;
            if (!verifies) {
                report.problem = ChainReport::Problem::Changed;
                report.at = id;
                report.keyed = isKeyed(stored);
                return report;
            }
            // The stored hash is carried on, not a recomputed one: it is what the next record was
            // hashed with, and for a record keyed on another computer it cannot be recomputed
            // here.
            previous = stored;
            expected = id + 1;
        }
        // Removing the newest records leaves no gap behind them, but their ids were handed out.
        const qint64 highest = highestId(db);
        // If the rows end at 8 and the sequence says 10, expected is 9, so 9 to 10 are reported
        // with atEnd set. An emptied table with a sequence of 5 reports 1 to 5.
        if (highest >= expected) {
            report.problem = ChainReport::Problem::Removed;
            report.at = expected;
            report.removedTo = highest;
            report.atEnd = true;
            return report;
        }
    }
    // Comes after the walk so that a problem at a definite record is reported first. It is outside
    // the hasLog block because a file whose log table is gone can still have an anchor here.
    if (assessment.state == AnchorState::Behind || assessment.state == AnchorState::Vanished) {
        report.problem = ChainReport::Problem::Incomplete;
        report.known = assessment.known;
        report.at = assessment.known;
        return report;
    }
    // Reached only when no problem was found; the early returns above keep the anchor from moving
    // over a record that failed.
    settle(db, assessment, false);
    return report;
}

QString ChainReport::english() const
{
    switch (problem) {
    case Problem::None:
        return QStringLiteral("ok (%1 records)").arg(records);
    case Problem::Changed:
        // Tells the two hash forms apart: a keyed record can also fail because another computer's
        // key made it, which a plain hash does not depend on.
        if (keyed)
            return QStringLiteral("record %1 does not verify with this computer's key: changed or written by hand, "
                                  "or written on another computer")
                .arg(at);
        return QStringLiteral("record %1 does not verify: changed or written by hand").arg(at);
    case Problem::Removed: {
        const QString start = atEnd ? QStringLiteral("incomplete: ") : QString();
        // A range is worded only when there is more than one record: at 5 with removedTo 6 gives
        // "records 5 to 6", while 5 and 5 give "record 5".
        if (removedTo > at)
            return start + QStringLiteral("records %1 to %2 were removed by hand").arg(at).arg(removedTo);
        return start + QStringLiteral("record %1 was removed by hand").arg(at);
    }
    case Problem::Incomplete:
        return QStringLiteral("incomplete: record %1, the last this computer saw committed, is not in the file (an "
                              "older copy put back by hand? restore it with `calvetra-admin restore FILE`, which "
                              "records the restore and anchors the log again)")
            .arg(known);
    }
    return {};
}

// Unlike english, gives an empty text when there is no problem, so there is no warning to show.
QString ChainReport::arabic() const
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::Changed:
        if (keyed)
            return QStringLiteral("تنبيه: العملية رقم %1 في سجل العمليات لا تتحقق بمفتاح هذا الحاسوب: غُيِّرت أو "
                                  "كُتبت يدوياً، أو كُتبت على حاسوب آخر.")
                .arg(at);
        return QStringLiteral("تنبيه: العملية رقم %1 في سجل العمليات لا تتحقق: غُيِّرت أو كُتبت يدوياً.").arg(at);
    case Problem::Removed:
        // Four full sentences, for one record or several and for the end or the middle of the log,
        // where english puts a prefix before a shared wording.
        if (atEnd && removedTo > at)
            return QStringLiteral("تنبيه: سجل العمليات غير مكتمل، حُذفت العمليات من رقم %1 إلى رقم %2.")
                .arg(at)
                .arg(removedTo);
        if (atEnd)
            return QStringLiteral("تنبيه: سجل العمليات غير مكتمل، حُذفت العملية رقم %1.").arg(at);
        if (removedTo > at)
            return QStringLiteral("تنبيه: سجل العمليات عُدِّل يدوياً، حُذفت العمليات من رقم %1 إلى رقم %2.")
                .arg(at)
                .arg(removedTo);
        return QStringLiteral("تنبيه: سجل العمليات عُدِّل يدوياً، حُذفت العملية رقم %1.").arg(at);
    case Problem::Incomplete:
        return QStringLiteral("تنبيه: سجل العمليات غير مكتمل، آخر عملية سجّلها هذا الحاسوب (رقم %1) ليست في الملف. "
                              "إن كان الملف نسخة قديمة وُضعت يدوياً فاستعدها من صفحة النسخ الاحتياطي.")
            .arg(known);
    }
    return {};
}

// Notes on how far the check could reach, apart from any problem found. Several can apply at once,
// and the result is empty when none does.
QString ChainReport::anchorText(bool arabic) const
{
    QStringList lines;
    // The stored number is the first record that must be keyed, while the sentence names the last
    // one before it: from at 13 reads "after record 12".
    if (anchor == AnchorState::Started)
        lines << (arabic ? QStringLiteral("لا يمكن التحقق من سجل العمليات في هذا الملف مقابل ما يحفظه هذا الحاسوب "
                                          "(ملف من حاسوب آخر أو من مكان آخر أو من إصدار أقدم). بدأ هذا الحاسوب "
                                          "مرجعاً جديداً له بعد العملية رقم %1.")
                         : QStringLiteral("this file's log cannot be checked against this computer's anchor (a file "
                                          "from another computer, another place or an older version); a new anchor "
                                          "starts after record %1"))
                         .arg(from - 1);
    else if (anchor == AnchorState::Restarted && !arabic)
        lines << QStringLiteral("restored or wiped here: the anchor starts again at record %1").arg(from);
    // With from at 1 there are no older records to mention, and 0 means no record must be keyed.
    if ((anchor == AnchorState::Anchored || anchor == AnchorState::Restarted) && from > 1)
        lines << (arabic ? QStringLiteral("العمليات قبل رقم %1 أقدم من مرجع هذا الحاسوب لهذا الملف، ويُتحقَّق منها "
                                          "بتسلسلها فقط.")
                         : QStringLiteral("records before %1 are older than this computer's anchor and are checked "
                                          "by their chain only"))
                         .arg(from);
    // Counts only records before from, so "of them" refers to the older records the earlier notes
    // speak of.
    if (foreign > 0)
        lines << (arabic ? QStringLiteral("%1 منها كُتبت على حاسوب آخر ولا يمكن التحقق منها هنا.")
                         : QStringLiteral("%1 of them were keyed on another computer and cannot be checked here"))
                         .arg(foreign);
    return lines.join(arabic ? QStringLiteral(" ") : QStringLiteral("; "));
}

// Returns one page, newest first; the filters that are set must all match. Each condition appends
// its values as it adds its placeholders, so the two must stay in the same order.
Rows read(SQLite::Database &db, const Filter &filter)
{
    if (!hasLog(db))
        return {};
    // The condition that is always true lets each filter start with AND, whichever of them comes
    // first.
    std::string sql = std::string("SELECT ") + kColumns + " FROM audit_log WHERE 1 = 1";
    QVariantList values;
    if (!filter.kind.isEmpty()) {
        sql += " AND kind = ?";
        values << filter.kind;
    }
    // From this local midnight up to but not including the next. Adding a day before converting to
    // UTC keeps the range right on days of 23 or 25 hours.
    if (filter.day.isValid()) {
        sql += " AND time >= ? AND time < ?";
        values << utcStamp(filter.day) << utcStamp(filter.day.addDays(1));
    }
    if (filter.since.isValid()) {
        sql += " AND time >= ?";
        values << utcStamp(filter.since);
    }
    const QString search = filter.search.trimmed();
    if (!search.isEmpty()) {
        sql += " AND (description LIKE ? ESCAPE '\\' OR old_values LIKE ? ESCAPE '\\' "
               "OR new_values LIKE ? ESCAPE '\\')";
        // One pattern is bound three times, once for each placeholder in the condition.
        const QString pattern = likePattern(search);
        values << pattern << pattern << pattern;
    }
    sql += " ORDER BY id DESC LIMIT ? OFFSET ?";
    values << filter.limit << filter.offset;
    SQLite::Statement query(db, sql);
    bindAll(query, values);
    Rows rows;
    while (query.executeStep())
        rows.append(recordOf(query));
    return rows;
}

// SQLite turns autocommit off inside a transaction, so 0 means the caller already has one open. A
// second BEGIN would fail there, and a savepoint is used instead.
RecordedWrite::RecordedWrite(SQLite::Database &db)
    : m_db(db)
    , m_nested(sqlite3_get_autocommit(db.getHandle()) == 0)
{
    // IMMEDIATE takes the write lock at once, before append reads the newest record, rather than
    // at the first write.
    m_db.exec(m_nested ? "SAVEPOINT recorded_write" : "BEGIN IMMEDIATE");
}

// Undoes the work unless commit succeeded, which covers early returns as well as exceptions.
RecordedWrite::~RecordedWrite()
{
    if (m_done)
        return;
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so RELEASE must
        // follow. The caller's outer transaction stays open. Exceptions are caught because one
        // leaving a destructor would end the program.
        m_db.exec(m_nested ? "ROLLBACK TO recorded_write; RELEASE recorded_write" : "ROLLBACK");
    } catch (const std::exception &) {
        // SQLite already rolled back on the error that brought us here.
    }
}

void RecordedWrite::commit()
{
    m_db.exec(m_nested ? "RELEASE recorded_write" : "COMMIT");
    // Set only after the statement succeeded, so a COMMIT that throws still leads to a rollback in
    // the destructor.
    m_done = true;
    if (m_nested)
        return; // the caller's commit is still to come; the anchor catches up at the next one
    // After the commit, never before: the anchor must not be ahead of the file.
    try {
        // No full walk came before this, so settle is told to check the records after the anchor
        // itself. The data is already committed by now, so a failure here is logged and not
        // thrown; otherwise the caller would take a finished write for a failed one.
        settle(m_db, assess(m_db, true), true);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("The log's anchor was not moved: ") + QString::fromUtf8(error.what());
    }
}

} // namespace calvetra::audit
