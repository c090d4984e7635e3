#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

    bool is(int64_t id) const { return type() == SQLITE_INTEGER && whole() == id; }

    // The value as a row map holds it; a text is shared with the same text met before.
    QVariant toVariant(QSet<QString> &texts) const
    {
        switch (type()) {
        case SQLITE_INTEGER:
            return static_cast<qint64>(whole());
        case SQLITE_FLOAT:
            return real();
        case SQLITE_TEXT: {
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(m_value)),
                                                   sqlite3_value_bytes(m_value));
            const auto known = texts.constFind(text);
            return known != texts.cend() ? *known : *texts.insert(text);
        }
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_value_blob(m_value)), sqlite3_value_bytes(m_value));
        default:
            return {};
        }
    }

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
        return data ? std::string(static_cast<const char *>(data), sqlite3_value_bytes(m_value)) : std::string();
    }

private:
    sqlite3_value *m_value = nullptr;
};

// A statement on the bare handle, for walks that step over a million rows, where every wrapper
// call per column shows.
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
    void bindText(int index, std::string_view text)
    {
        sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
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

    int type(int column) const { return sqlite3_column_type(m_statement, column); }

    // The column's value: one call into the statement where type and value would take two.
    Field field(int column) const { return Field(sqlite3_column_value(m_statement, column)); }

    bool whole(int column) const { return type(column) == SQLITE_INTEGER; }

    int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }

    double real(int column) const { return sqlite3_column_double(m_statement, column); }

    std::string_view text(int column) const
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return bytes ? std::string_view(bytes, size_t(sqlite3_column_bytes(m_statement, column))) : std::string_view();
    }

    // The column as the rows of the store give it.
    QVariant variant(int column) const
    {
        switch (type(column)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(integer(column)));
        case SQLITE_FLOAT:
            return QVariant(real(column));
        case SQLITE_TEXT: {
            const std::string_view value = text(column);
            return QString::fromUtf8(value.data(), qsizetype(value.size()));
        }
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                              sqlite3_column_bytes(m_statement, column));
        default:
            return QVariant();
        }
    }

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

// Values by whole-number id, read once and looked up many times: an array when the ids are dense
// (as they are where rows are mostly added), a hash otherwise.
template <typename T> class IdMap
{
public:
    explicit IdMap(std::vector<std::pair<int64_t, T>> entries)
    {
        int64_t top = -1;
        bool dense = true;
        for (const auto &entry : entries) {
            dense = dense && entry.first >= 0;
            top = std::max(top, entry.first);
        }
        dense = dense && top < int64_t(entries.size()) * 4 + 1024;
        if (dense) {
            m_dense.resize(size_t(top + 1));
            for (auto &[id, value] : entries)
                m_dense[size_t(id)] = std::move(value);
        } else {
            m_sparse.reserve(entries.size());
            for (auto &[id, value] : entries)
                m_sparse.emplace(id, std::move(value));
        }
        m_isDense = dense;
    }

    const T *find(int64_t id) const
    {
        if (m_isDense) {
            if (id < 0 || id >= int64_t(m_dense.size()) || !m_dense[size_t(id)])
                return nullptr;
            return &*m_dense[size_t(id)];
        }
        const auto found = m_sparse.find(id);
        return found == m_sparse.end() ? nullptr : &found->second;
    }

private:
    bool m_isDense = false;
    std::vector<std::optional<T>> m_dense;
    std::unordered_map<int64_t, T> m_sparse;
};

} // namespace calvetra
