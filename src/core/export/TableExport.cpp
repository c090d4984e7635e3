/*
 * Fills workbook sheets from SQLite, either whole tables with columns worked out from the schema
 * or one prepared query with columns the caller chose. Both paths add the sheet first and then
 * pass each result row to the book as a list in column order, without collecting the rows in
 * memory. Write errors are kept by the book until it is saved, while database errors are thrown
 * from here.
 */
#include "export/TableExport.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace calvetra::xlsx {

namespace {

// A table name cannot be bound as a parameter, so it is quoted: a"b becomes "a""b".
QString quotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QVariant valueOf(const SQLite::Column &column)
{
    if (column.isNull())
        return {};
    if (column.isInteger())
        return qint64(column.getInt64());
    if (column.isFloat())
        return column.getDouble();
    // Bytes have no cell type of their own, so they are written as Base64 text: 01 02 03 gives
    // AQID.
    if (column.isBlob())
        return QString::fromLatin1(
            QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes()).toBase64());
    return QString::fromUtf8(column.getText(), column.getBytes());
}

} // namespace

qint64 addQuerySheet(Workbook &book, const QString &name, const QList<Column> &columns, SQLite::Statement &query)
{
    book.addSheet(name, columns);
    // Each column's place in the query, found once; -1 for a value made from the whole row.
    QList<int> places;
    bool wholeRows = false;
    for (const Column &column : columns) {
        wholeRows = wholeRows || bool(column.value);
        // getColumnIndex() throws when the query has no column of that name, so a wrong key fails
        // before a row is written.
        places << (column.value ? -1 : query.getColumnIndex(column.key.toUtf8().constData()));
    }
    qint64 rows = 0;
    QVariantList values;
    Row row;
    while (query.executeStep()) {
        // The map costs a copy of the row, so it is built just for lists with a made column.
        if (wholeRows) {
            row.clear();
            for (int i = 0; i < query.getColumnCount(); ++i)
                row.insert(QString::fromUtf8(query.getColumnName(i)), valueOf(query.getColumn(i)));
        }
        values.clear();
        for (int i = 0; i < columns.size(); ++i)
            values << (places.at(i) < 0 ? columns.at(i).value(row) : valueOf(query.getColumn(places.at(i))));
        book.addRow(values);
        ++rows;
    }
    return rows;
}

Kind kindOfColumn(const QString &table, const QString &column, const QString &declaredType)
{
    static const QStringList kMoments = {QStringLiteral("date"),         QStringLiteral("createdate"),
                                         QStringLiteral("deferDate"),    QStringLiteral("leftDate"),
                                         QStringLiteral("graduateDate"), QStringLiteral("startDate"),
                                         QStringLiteral("endDate")};
    static const QStringList kAmounts = {QStringLiteral("money"), QStringLiteral("cost"), QStringLiteral("amount")};
    // Names go before the declared type, so an INTEGER `cost` is money; the kind of `time` depends
    // on its table.
    if (kMoments.contains(column) || (table == QLatin1String("audit_log") && column == QLatin1String("time")))
        return Kind::DateTime;
    if (table == QLatin1String("attendance") && column == QLatin1String("time"))
        return Kind::Time;
    if (kAmounts.contains(column))
        return Kind::Money;
    const QString type = declaredType.toUpper();
    // INT is looked for first, as in SQLite's own affinity rules.
    if (type.contains(QLatin1String("INT")))
        return Kind::Integer;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")) || type.contains(QLatin1String("NUM")))
        return Kind::Number;
    return Kind::Text;
}

// `db` must not be in a transaction already, as SQLite refuses a nested BEGIN.
std::optional<QList<qint64>> exportTables(SQLite::Database &db, const QStringList &tables, const QString &path,
                                          QString *error)
{
    Workbook book;
    QList<qint64> counts;
    // One read transaction: every sheet shows the same moment of the file.
    db.exec("BEGIN");
    try {
        for (const QString &table : tables) {
            QList<Column> columns;
            // The cid order is the table's column order, and the values of SELECT * below are
            // matched to these columns by position.
            SQLite::Statement info(db, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
            info.bind(1, table.toStdString());
            while (info.executeStep()) {
                const QString name = QString::fromUtf8(info.getColumn(0).getText());
                columns << Column{name, kindOfColumn(table, name, QString::fromUtf8(info.getColumn(1).getText())),
                                  name};
            }
            book.addSheet(table, columns);
            SQLite::Statement query(db, QString(QStringLiteral("SELECT * FROM ") + quotedName(table)).toStdString());
            qint64 rows = 0;
            QVariantList values;
            while (query.executeStep()) {
                values.clear();
                for (int i = 0; i < query.getColumnCount(); ++i)
                    values << valueOf(query.getColumn(i));
                book.addRow(values);
                ++rows;
            }
            counts << rows;
        }
    } catch (...) {
        // Nothing was changed; this ends the read so the connection is not left in a transaction.
        db.exec("ROLLBACK");
        throw;
    }
    // Ended before saving, so the file work holds no read on the database.
    db.exec("ROLLBACK");
    if (!book.save(path, error))
        return std::nullopt;
    return counts;
}

} // namespace calvetra::xlsx
