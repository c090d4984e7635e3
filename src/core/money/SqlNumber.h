#pragma once

#include <QVariant>
#include <cstdint>

namespace calvetra {

class Field;

// A number as SQLite holds it, with its arithmetic: whole numbers stay whole unless they overflow,
// a real makes the result real, NULL stays NULL.
struct SqlNumber
{
    enum class Kind { Null, Whole, Real };

    Kind kind = Kind::Null;
    int64_t whole = 0;
    double real = 0;

    static SqlNumber ofWhole(int64_t value) { return {Kind::Whole, value, 0}; }

    static SqlNumber ofReal(double value) { return {Kind::Real, 0, value}; }

    // A column as arithmetic reads it (a stray text counts as its leading number, as a real).
    static SqlNumber of(const Field &field);

    bool isNull() const { return kind == Kind::Null; }

    double toReal() const { return kind == Kind::Whole ? static_cast<double>(whole) : real; }

    bool positive() const { return kind == Kind::Whole ? whole > 0 : kind == Kind::Real && real > 0; }

    // IFNULL(x, 0)
    SqlNumber orZero() const { return isNull() ? ofWhole(0) : *this; }

    QVariant toVariant() const;
};

SqlNumber operator-(const SqlNumber &a, const SqlNumber &b);
SqlNumber operator*(const SqlNumber &a, const SqlNumber &b);

// SUM as SQLite takes it: NULL until a value comes, whole while every value is whole, real once one
// is not; a whole sum that overflows is SQLite's "integer overflow" error when the sum is read.
class SqlSum
{
public:
    void add(const SqlNumber &value);

    // Adds another sum's values, as if they had come one by one.
    void add(const SqlSum &other);

    bool isNull() const { return m_count == 0; }

    // Throws std::overflow_error as SQLite's SUM fails.
    SqlNumber value() const;

private:
    int64_t m_count = 0;
    int64_t m_whole = 0;
    double m_real = 0;
    bool m_approx = false;
    bool m_overflow = false;
};

} // namespace calvetra
