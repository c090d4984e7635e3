/*
 * Reads and replaces the one row of institute settings and copies it into the settings held in
 * memory. saveSettings turns a JSON object into a row of texts, writes it together with an audit
 * entry that holds the values before and after, and hands the written row back. It does not touch
 * the settings in memory: reloadInstituteSettings does that, by reading the row again through
 * getFirstSetting. Database errors leave getFirstSetting as exceptions, while the other two turn
 * them into an empty result or false.
 */
#include "audit/AuditTrail.h"
#include "db/DatabaseManager.h"
#include "settings/AppSettings.h"
#include "settings/reloadInstituteSettings.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <stdexcept>

namespace calvetra {

namespace {

// A record value as the text stored in the row; an absent or null key gives the fallback. Never
// a null QString, which would be bound as NULL.
QString textOf(const QJsonObject &record, const char *key, const QString &fallback = QStringLiteral(""))
{
    // A missing key reads as Undefined, so one switch covers it together with an explicit null.
    const QJsonValue value = record.value(QLatin1String(key));
    QString text;
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        text = fallback;
        break;
    case QJsonValue::String:
        text = value.toString();
        break;
    case QJsonValue::Array:
        // Lists and objects are kept as JSON text without spaces: [1, 2] is stored as "[1,2]".
        text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        break;
    case QJsonValue::Object:
        text = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        break;
    default:
        // Numbers and booleans end up here: 2024 becomes "2024" and true becomes "true".
        text = value.toVariant().toString();
        break;
    }
    return text.isNull() ? QStringLiteral("") : text;
}

// The settings as their record keeps them. The logo is a picture of many kilobytes: its digest is
// enough to tell that it changed.
QJsonObject recordedSettings(const Row &row)
{
    // The digest goes into this copy only; the row passed in keeps the whole logo.
    QJsonObject values = QJsonObject::fromVariantMap(row);
    // An empty or absent logo gets no digest, so the record still tells "no logo" from a picture.
    // Otherwise the value is 23 characters long: "sha256:" and the first 16 of the 64 hex digits.
    const QString logo = row.value(QStringLiteral("logoApp")).toString();
    if (!logo.isEmpty())
        values.insert(
            QStringLiteral("logoApp"),
            QString(QStringLiteral("sha256:") +
                    QString::fromLatin1(
                        QCryptographicHash::hash(logo.toUtf8(), QCryptographicHash::Sha256).toHex().left(16))));
    return values;
}

} // namespace

// Gives nullopt while the table is empty, that is, before the first save. The query needs no ORDER
// BY because saveSettings writes no id but 1.
std::optional<Row> DatabaseManager::getFirstSetting()
{
    SQLite::Database &db = database();
    SQLite::Statement query(db, "SELECT * FROM setting LIMIT 1");
    const Rows rows = _toList(query);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Replaces the whole row and does not merge: a key left out of the JSON goes back to its fallback.
// {"titleApp":"X"} alone therefore empties the address and the logo and sets infoApp to "1". On
// failure the reason goes to the debug log only, and the caller sees nullopt.
std::optional<Row> DatabaseManager::saveSettings(const QString &json)
{
    try {
        SQLite::Database &db = database();

        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw std::runtime_error(parseError.errorString().toStdString());
        // A text such as [] parses without error, but object() would then give an empty object and
        // the save would blank every setting.
        if (!document.isObject())
            throw std::runtime_error("the settings record is not a JSON object");
        const QJsonObject record = document.object();

        // id is always 1, so the first save inserts the row and every later one replaces it.
        const Row values{
            {QStringLiteral("id"), qint64(1)},
            {QStringLiteral("infoApp"), textOf(record, "infoApp", QStringLiteral("1"))},
            {QStringLiteral("titleApp"), textOf(record, "titleApp")},
            {QStringLiteral("subTitleApp"), textOf(record, "subTitleApp")},
            {QStringLiteral("descriptionApp"), textOf(record, "descriptionApp")},
            {QStringLiteral("logoApp"), textOf(record, "logoApp")},
            {QStringLiteral("theYear"), textOf(record, "theYear")},
            {QStringLiteral("theAddress"), textOf(record, "theAddress")},
            {QStringLiteral("thePhone"), textOf(record, "thePhone")},
        };

        SQLite::Statement insert(db, "INSERT OR REPLACE INTO setting (id, infoApp, titleApp, subTitleApp, "
                                     "descriptionApp, logoApp, theYear, theAddress, thePhone) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The markers are bound by position, so the values are listed by name in the order of the
        // columns above.
        bindAll(insert, {values.value(QStringLiteral("id")), values.value(QStringLiteral("infoApp")),
                         values.value(QStringLiteral("titleApp")), values.value(QStringLiteral("subTitleApp")),
                         values.value(QStringLiteral("descriptionApp")), values.value(QStringLiteral("logoApp")),
                         values.value(QStringLiteral("theYear")), values.value(QStringLiteral("theAddress")),
                         values.value(QStringLiteral("thePhone"))});
        audit::RecordedWrite write(db);
        // Must be read ahead of the insert, which overwrites these values. On the first save there
        // is no row, and the entry gets an empty object as its old side.
        const std::optional<Row> before = getFirstSetting();
        insert.exec();
        audit::append(db,
                      {audit::Kind::SettingsSaved, QStringLiteral("setting"), qint64(1),
                       QStringLiteral("حفظ إعدادات المعهد %1").arg(values.value(QStringLiteral("titleApp")).toString()),
                       before ? recordedSettings(*before) : QJsonObject(), recordedSettings(values)});
        write.commit();
        return values;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("خطأ في حفظ الإعدادات: ") + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

// Returns true only when a row was read and loaded. An empty table and a failed read both give
// false, and neither reaches loadFromRow.
bool reloadInstituteSettings()
{
    std::optional<Row> row;
    try {
        row = DatabaseManager::instance().getFirstSetting();
    } catch (const std::exception &) {
        return false; // the settings in memory stay as they were
    }
    if (!row)
        return false;
    AppSettings::loadFromRow(*row);
    return true;
}

} // namespace calvetra
