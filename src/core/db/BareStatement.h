#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace calvetra {

// One value of a statement's current row, read without taking the connection's mutex: a million
// rows are read, and every call into the statement shows. Safe while the walk holds the connection
// (HeldConnection) or the connection has no mutex; valid until the statement steps again.
class Field
{
public:
    Field() = default;

    explicit Field(sqlite3_value *value)
        : m_value(value)
    {
    }

    int type() const { return sqlite3_value_type(m_value); }

    bool isWhole() const { return type() == SQLITE_INTEGER; }

    int64_t whole() const { return sqlite3_value_int64(m_value); }

    double real() const { return sqlite3_value_double(m_value); }

    // The value as text, converted as SQLite converts it.
    std::string_view text() const
    {
        const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(m_value));
        return data ? std::string_view(data, size_t(sqlite3_value_bytes(m_value))) : std::string_view();
    }

    // A text's or a blob's bytes.
    std::string bytes() const
    {
        const void *data = sqlite3_value_blob(m_value);
        return data ? std::string(static_cast<const char *>(data), size_t(sqlite3_value_bytes(m_value)))
                    : std::string();
    }

    // The value as the rows of the store hold it.
    QVariant toVariant() const
    {
        switch (type()) {
        case SQLITE_INTEGER:
            return static_cast<qint64>(whole());
        case SQLITE_FLOAT:
            return real();
        case SQLITE_TEXT: {
            const std::string_view value = text();
            return QString::fromUtf8(value.data(), qsizetype(value.size()));
        }
        case SQLITE_BLOB: {
            const std::string value = bytes();
            return QByteArray(value.data(), qsizetype(value.size()));
        }
        default:
            return {};
        }
    }

private:
    sqlite3_value *m_value = nullptr;
};

// A statement on the bare handle, for walks over a million rows where every wrapper call per
// column shows. Errors throw std::runtime_error with SQLite's message.
class BareStatement
{
public:
    BareStatement(sqlite3 *db, const std::string &sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }

    ~BareStatement() { sqlite3_finalize(m_statement); }

    BareStatement(const BareStatement &) = delete;
    BareStatement &operator=(const BareStatement &) = delete;

    // Starts again, with `value` as ?1 when given.
    void restart(std::optional<int64_t> value = std::nullopt)
    {
        sqlite3_reset(m_statement);
        if (value)
            sqlite3_bind_int64(m_statement, 1, *value);
    }

    // Binds a text to the parameter `index`; the statement keeps its own copy.
    BareStatement &bind(int index, std::string_view text)
    {
        sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }

    BareStatement &bind(int index, int64_t value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }

    bool step()
    {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW)
            return true;
        if (code == SQLITE_DONE)
            return false;
        throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
    }

    int columns() const { return sqlite3_column_count(m_statement); }

    QString name(int column) const { return QString::fromUtf8(sqlite3_column_name(m_statement, column)); }

    // The column's value: one call into the statement where type and value would take two.
    Field field(int column) const { return Field(sqlite3_column_value(m_statement, column)); }

    int type(int column) const { return sqlite3_column_type(m_statement, column); }

    bool whole(int column) const { return type(column) == SQLITE_INTEGER; }

    int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }

    double real(int column) const { return sqlite3_column_double(m_statement, column); }

    std::string_view text(int column) const { return field(column).text(); }

    QVariant variant(int column) const { return field(column).toVariant(); }

private:
    sqlite3_stmt *m_statement = nullptr;
};

// Holds a connection's own (recursive) mutex for a walk, which makes values read through
// sqlite3_value_* safe where another thread may use the connection; nothing on a connection opened
// without a mutex.
class HeldConnection
{
public:
    explicit HeldConnection(sqlite3 *db)
        : m_mutex(sqlite3_db_mutex(db))
    {
        sqlite3_mutex_enter(m_mutex);
    }

    ~HeldConnection() { sqlite3_mutex_leave(m_mutex); }

    HeldConnection(const HeldConnection &) = delete;
    HeldConnection &operator=(const HeldConnection &) = delete;

private:
    sqlite3_mutex *m_mutex;
};

} // namespace calvetra
