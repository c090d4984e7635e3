/*
 * Reproduces SQLite's arithmetic on values that are NULL, whole or real, and its SUM over them. A
 * sum keeps a count, a whole total and a real total side by side, and value() picks the result
 * only when asked.
 */
#include "money/SqlNumber.h"

#include "db/BareStatement.h"

#include <stdexcept>

namespace calvetra {

SqlNumber SqlNumber::of(const Field &field)
{
    switch (field.type()) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return ofWhole(field.whole());
    // Text and blobs land here with the reals, so they never count as whole.
    default:
        return ofReal(field.real());
    }
}

QVariant SqlNumber::toVariant() const
{
    switch (kind) {
    case Kind::Whole:
        return static_cast<qint64>(whole);
    case Kind::Real:
        return real;
    default:
        return {};
    }
}

namespace {

// a op b as SQLite evaluates it: whole while both are whole and the result fits, else real.
template <typename Whole, typename Real>
SqlNumber arithmetic(const SqlNumber &a, const SqlNumber &b, Whole whole, Real real)
{
    if (a.isNull() || b.isNull())
        return {};
    int64_t result = 0;
    // The overflow builtins return true when the result does not fit, and the operation is then
    // done again on doubles. So 7 - 2 is whole 5, while 7 - 2.5 is real 4.5.
    if (a.kind == SqlNumber::Kind::Whole && b.kind == SqlNumber::Kind::Whole && !whole(a.whole, b.whole, &result))
        return SqlNumber::ofWhole(result);
    return SqlNumber::ofReal(real(a.toReal(), b.toReal()));
}

} // namespace

SqlNumber operator-(const SqlNumber &a, const SqlNumber &b)
{
    return arithmetic(
        a, b, [](int64_t x, int64_t y, int64_t *r) { return __builtin_sub_overflow(x, y, r); },
        [](double x, double y) { return x - y; });
}

SqlNumber operator*(const SqlNumber &a, const SqlNumber &b)
{
    return arithmetic(
        a, b, [](int64_t x, int64_t y, int64_t *r) { return __builtin_mul_overflow(x, y, r); },
        [](double x, double y) { return x * y; });
}

void SqlSum::add(const SqlNumber &value)
{
    if (value.isNull())
        return;
    ++m_count;
    if (value.kind == SqlNumber::Kind::Whole) {
        // The real total follows whole values too, so a real that comes later finds it complete:
        // 2, 3, then 0.5 gives 5.5.
        m_real += static_cast<double>(value.whole);
        if (!m_approx && __builtin_add_overflow(m_whole, value.whole, &m_whole))
            m_approx = m_overflow = true;
    } else {
        m_real += value.real;
        m_approx = true;
    }
}

void SqlSum::add(const SqlSum &other)
{
    if (other.m_count == 0)
        return;
    m_count += other.m_count;
    m_real += other.m_real;
    m_overflow = m_overflow || other.m_overflow;
    // The whole totals matter only while both sums are still exact.
    if (!m_approx && !other.m_approx && __builtin_add_overflow(m_whole, other.m_whole, &m_whole))
        m_overflow = true;
    m_approx = m_approx || other.m_approx || m_overflow;
}

SqlNumber SqlSum::value() const
{
    // A sum of nothing, or of NULLs alone, is NULL and not 0.
    if (m_count == 0)
        return {};
    if (m_overflow)
        throw std::overflow_error("integer overflow");
    return m_approx ? SqlNumber::ofReal(m_real) : SqlNumber::ofWhole(m_whole);
}

} // namespace calvetra
