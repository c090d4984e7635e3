/*
 * Walks the rows of each money table and the audit records about them side by side, both in row id
 * order, and collects the rows where the two disagree. compareMoney() runs compareLedger() for
 * each entry of kLedgers; that function takes one table row at a time and moves LatestRecords
 * forward until its row id catches up. The merge holds one row and one record at a time, so it
 * depends on both queries being sorted by the same id. Rows without a record are then split into
 * those older than the log and those the log should have known.
 */
#include "audit/MoneyCheck.h"

#include "audit/AuditTrail.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <optional>

namespace calvetra::audit {

namespace {

// A money table and the columns its records keep, by the names the records use.
struct Ledger
{
    const char *table;
    const char *rowsSql; // the id first, ordered by it
    Kind added;
};

// The column names or aliases must match the keys in the records' JSON, since differingFields()
// looks values up by them: "cycles AS cycle" is there for that. compareLedger() also asks for a
// column called "date".
const Ledger kLedgers[] = {
    {"pay", "SELECT pay_id, student, cycles AS cycle, money, currency, payment_method, year, date FROM pay ORDER BY pay_id",
     Kind::PaymentAdded},
    {"expenses", "SELECT expense_id, category, amount, description, date FROM expenses ORDER BY expense_id",
     Kind::ExpenseAdded},
};

// The newest record of one row.
struct Latest
{
    qint64 rowId = 0;
    qint64 record = 0;
    QString newValues; // null for a deletion
};

// The records of one table, newest per row, in row order.
class LatestRecords
{
public:
    // The first step() runs in the body, not in the initializer list: m_next is declared last, and
    // its own initialization would wipe what an earlier step() had read.
    LatestRecords(SQLite::Database &db, const char *table)
        : m_query(db, "SELECT row_id, id, new_values FROM audit_log WHERE table_name = ? AND row_id IS NOT NULL "
                      "ORDER BY row_id, id")
    {
        m_query.bind(1, table);
        m_pending = step();
    }

    // The query is read one record ahead, because a row's newest record is known once another
    // row's turns up. With (row 5, record 10), (row 5, record 14), (row 7, record 11), the first
    // call returns record 14 and leaves row 7 in m_next for the second; the third returns nothing.
    std::optional<Latest> take()
    {
        if (!m_pending)
            return std::nullopt;
        Latest latest = m_next;
        while ((m_pending = step()) && m_next.rowId == latest.rowId)
            latest = m_next;
        return latest;
    }

private:
    bool step()
    {
        if (!m_query.executeStep())
            return false;
        // A null QString stands for SQL NULL, which marks a deletion; an empty text stays
        // non-null, so the two are not confused.
        const SQLite::Column values = m_query.getColumn(2);
        m_next = {m_query.getColumn(0).getInt64(), m_query.getColumn(1).getInt64(),
                  values.isNull() ? QString() : QString::fromUtf8(values.getText(), values.getBytes())};
        return true;
    }

    SQLite::Statement m_query;
    bool m_pending = false;
    Latest m_next;
};

bool isNumber(const QVariant &value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

// Numbers by value (the record holds every number as JSON does), texts as stored.
bool sameValue(const QVariant &stored, const QJsonValue &recorded)
{
    // NULL matches a JSON null and nothing else, not 0 and not an empty text.
    if (stored.isNull())
        return recorded.isNull();
    if (isNumber(stored))
        return recorded.isDouble() && stored.toDouble() == recorded.toDouble();
    return recorded.isString() && recorded.toString() == stored.toString();
}

QString shown(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    // Written without an exponent and with as few digits as identify the value, so 25000.0 reads
    // "25000", like an integer.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return value.toString();
}

QStringList differingFields(SQLite::Statement &row, const QJsonObject &recorded)
{
    QStringList fields;
    for (int i = 1; i < row.getColumnCount(); ++i) {
        const QString name = QString::fromUtf8(row.getColumnName(i));
        // Records of older versions may keep fewer values; only what both hold is compared.
        if (!recorded.contains(name))
            continue;
        const QVariant stored = columnValue(row.getColumn(i));
        const QJsonValue value = recorded.value(name);
        // The three texts go into one arg() call, which fills the places in one pass; a "%1"
        // inside a stored description is left as it is.
        if (!sameValue(stored, value))
            fields << QStringLiteral("%1 %2, recorded %3").arg(name, shown(stored), shown(value.toVariant()));
    }
    return fields;
}

QString firstRecordTime(SQLite::Database &db)
{
    SQLite::Statement query(db, "SELECT time FROM audit_log ORDER BY id LIMIT 1");
    return query.executeStep() ? QString::fromUtf8(query.getColumn(0).getText()) : QString();
}

// MIN gives one row even when nothing matches, holding NULL, hence the second test.
std::optional<qint64> firstAdded(SQLite::Database &db, const Ledger &ledger)
{
    SQLite::Statement query(db, "SELECT MIN(row_id) FROM audit_log WHERE table_name = ? AND kind = ?");
    bindAll(query, {QString::fromLatin1(ledger.table), keyOf(ledger.added)});
    if (!query.executeStep() || query.getColumn(0).isNull())
        return std::nullopt;
    return query.getColumn(0).getInt64();
}

bool hasTable(SQLite::Database &db, const char *name)
{
    SQLite::Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.bind(1, name);
    return query.executeStep();
}

void compareLedger(SQLite::Database &db, const Ledger &ledger, MoneyReport &report)
{
    const QString table = QString::fromLatin1(ledger.table);
    if (!hasTable(db, ledger.table))
        return; // a file of a version before expenses
    SQLite::Statement rows(db, ledger.rowsSql);
    // Without a log there is nothing to compare with, so the whole table counts as older and no
    // difference is reported.
    if (!hasTable(db, "audit_log")) {
        while (rows.executeStep())
            ++report.older;
        return;
    }
    // A row with no record is older than the log when the log's first addition to its table (or,
    // with none yet, the log's first record) came after it.
    const std::optional<qint64> firstId = firstAdded(db, ledger);
    const QString firstTime = firstRecordTime(db);
    const int dateColumn = rows.getColumnIndex("date");
    LatestRecords records(db, ledger.table);
    std::optional<Latest> latest = records.take();
    auto missing = [&](const Latest &gone) {
        if (!gone.newValues.isNull())
            report.differences.append({table, gone.rowId, MoneyDifference::Problem::Missing, gone.record, {}});
    };
    while (rows.executeStep()) {
        const qint64 id = rows.getColumn(0).getInt64();
        // Records with an id below the current row's belong to rows no longer in the table. That
        // is expected after a recorded deletion, which missing() passes over.
        while (latest && latest->rowId < id) {
            missing(*latest);
            latest = records.take();
        }
        if (!latest || latest->rowId != id) {
            const SQLite::Column date = rows.getColumn(dateColumn);
            // If the first recorded addition was row 120, an unrecorded row 80 is older and an
            // unrecorded row 130 is a difference. With no addition recorded yet, the date is
            // compared as text with the log's first time; a row without a date is then reported,
            // unless the log is empty.
            const bool older = firstId ? id < *firstId
                                       : (firstTime.isEmpty() || (!date.isNull() && QString::fromUtf8(date.getText()) < firstTime));
            if (older)
                ++report.older;
            else
                report.differences.append({table, id, MoneyDifference::Problem::NoRecord, 0, {}});
            continue;
        }
        ++report.compared;
        if (latest->newValues.isNull()) {
            report.differences.append({table, id, MoneyDifference::Problem::Deleted, latest->record, {}});
        } else {
            const QStringList fields =
                differingFields(rows, QJsonDocument::fromJson(latest->newValues.toUtf8()).object());
            if (!fields.isEmpty())
                report.differences.append({table, id, MoneyDifference::Problem::Differs, latest->record, fields});
        }
        latest = records.take();
    }
    // Records left once the rows run out are for ids above the last row.
    for (; latest; latest = records.take())
        missing(*latest);
}

} // namespace

QString MoneyDifference::english() const
{
    const QString row = QStringLiteral("%1 row %2").arg(table).arg(id);
    switch (problem) {
    case Problem::Differs:
        // The field texts go in last, so no later arg() can take a "%" sequence in them for a
        // place to fill.
        return QStringLiteral("%1 differs from record %2: %3").arg(row).arg(record).arg(fields.join(QStringLiteral("; ")));
    case Problem::NoRecord:
        return QStringLiteral("%1 has no record in the log").arg(row);
    case Problem::Missing:
        return QStringLiteral("%1 is in record %2 but not in the file").arg(row).arg(record);
    case Problem::Deleted:
        return QStringLiteral("%1 was deleted by record %2 but is still in the file").arg(row).arg(record);
    }
    return row;
}

// The differences come out table by table, by rising row id within each.
MoneyReport compareMoney(SQLite::Database &db)
{
    MoneyReport report;
    for (const Ledger &ledger : kLedgers)
        compareLedger(db, ledger, report);
    return report;
}

} // namespace calvetra::audit
