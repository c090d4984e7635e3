#pragma once

#include <QList>
#include <QVariant>
#include <QVariantMap>

namespace SQLite {
class Statement;
}

namespace calvetra {

// One result row: column name or alias to value (qint64, double, QString, QByteArray, or a
// null QVariant for NULL). Each map is the caller's own copy.
using Row = QVariantMap;
using Rows = QList<Row>;

// Binds one value at a 1-based index: null, integers, reals, booleans, text and bytes.
void bindValue(SQLite::Statement &query, int index, const QVariant &value);

// Binds the values in order from index 1.
void bindAll(SQLite::Statement &query, const QVariantList &values);

// A stored text that means "nothing": NULL, empty or the word "null".
bool isNullText(const QVariant &value);

} // namespace calvetra
