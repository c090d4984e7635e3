#pragma once

#include "db/Rows.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace calvetra::xlsx {

// What a column holds, and so how its cells are typed.
enum class Kind {
    Text,     // kept as text whatever it looks like: leading zeros stay, never run as a formula
    Integer,  // a whole number without grouping (numbers, counts)
    Number,   // a number as it is (percentages, marks)
    Money,    // an amount: a number with thousands grouping; its currency has a column of its own
    Date,     // a day, as a spreadsheet date
    DateTime, // a moment in the computer's own zone, as a spreadsheet date and time
    Time,     // a time of day, as a spreadsheet time
};

// One column of a sheet: its Arabic title, its kind, and where each row's value comes from (the
// row map's `key`, or `value` when the cell is made from several columns).
struct Column
{
    QString title;
    Kind kind = Kind::Text;
    QString key;
    std::function<QVariant(const Row &)> value = {};

    QVariant of(const Row &row) const { return value ? value(row) : row.value(key); }
};

// A sheet's rows and how to write them.
struct Table
{
    QString name;
    QList<Column> columns;
    Rows rows;
};

// An .xlsx workbook written sheet after sheet, row after row, so long lists take little memory.
// Every sheet reads right to left under a bold, frozen header row with an autofilter, its columns
// as wide as their texts. Empty and NULL values (and the stored "null") are empty cells. A value
// that does not fit its column's kind (a date column holding other text) is written as text, so
// nothing stored is lost. Not for use from two threads at once; any one thread will do.
class Workbook
{
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Starts a sheet and writes its header. The name is made acceptable to spreadsheets (at most 31
    // characters, none of []:*?/\, unique in the workbook).
    void addSheet(const QString &name, const QList<Column> &columns);
    // One row of the current sheet, a value per column.
    void addRow(const QVariantList &values);
    // One row from a row map, through the columns' keys.
    void addRow(const Row &row);
    // A whole table as one sheet.
    void addTable(const Table &table);

    // Writes the workbook to `path`, replacing the file there only once the whole workbook is made.
    // False with the reason (in English, for the log) when the workbook or the file failed.
    bool save(const QString &path, QString *error = nullptr);

    // The rows written so far over every sheet, headers left out.
    qint64 rowsWritten() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Writes every table as a sheet of one workbook at `path`.
bool writeWorkbook(const QString &path, const QList<Table> &tables, QString *error = nullptr);

// The spreadsheet day number of a moment (days since 1899-12-30, the time of day as the fraction).
double serialOf(const QDateTime &local);

} // namespace calvetra::xlsx
