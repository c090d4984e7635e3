/*
 * Turns Qt variants into SQLite parameters by their stored type, and tells which stored texts
 * count as no value.
 */
#include "db/Rows.h"

#include <SQLiteCpp/Statement.h>

namespace calvetra {

void bindValue(SQLite::Statement &query, int index, const QVariant &value)
{
    if (value.isNull()) {
        // bind() with an index alone binds NULL, so a null variant does not become an empty text.
        query.bind(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        query.bind(index, static_cast<int64_t>(value.toLongLong()));
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        query.bind(index, static_cast<int64_t>(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        query.bind(index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // bind() copies the bytes, which lets the local array go before the statement runs.
        query.bind(index, bytes.constData(), static_cast<int>(bytes.size()));
        return;
    }
    default:
        // Other types, dates among them, are bound as the text QVariant makes of them.
        query.bind(index, value.toString().toStdString());
        return;
    }
}

void bindAll(SQLite::Statement &query, const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        bindValue(query, static_cast<int>(i + 1), values.at(i));
}

bool isNullText(const QVariant &value)
{
    if (value.isNull())
        return true;
    // Matched exactly: "NULL" or a single space still counts as text.
    const QString text = value.toString();
    return text.isEmpty() || text == QLatin1String("null");
}

} // namespace calvetra
