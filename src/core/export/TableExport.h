#pragma once

#include "export/Workbook.h"

#include <QStringList>
#include <optional>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace calvetra::xlsx {

// How a stored column is written: the stored times as local dates and times, amounts as money, the
// other numbers as numbers and every text column as text, by its declared type and name.
Kind kindOfColumn(const QString &table, const QString &column, const QString &declaredType);

// Writes each of `tables` as a sheet of one workbook at `path`, its header the column names, read
// in one snapshot of `db`. The rows written per table, in order; nothing, with the reason in `error`,
// when the workbook could not be made. Database errors reach the caller.
std::optional<QList<qint64>> exportTables(SQLite::Database &db, const QStringList &tables, const QString &path,
                                          QString *error);

// Writes every remaining row of `query` as a sheet `name` of `columns`, each column reading the
// query's column of its key (or, for a made value, the whole row as a row map). The rows written.
qint64 addQuerySheet(Workbook &book, const QString &name, const QList<Column> &columns, SQLite::Statement &query);

} // namespace calvetra::xlsx
