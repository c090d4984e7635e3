/*
 * Turns amounts, dates and times into the texts that are shown, and reads some of them back.
 * Stored dates go through parseIso and localFromDatabase, then storedMoment, which hands the shown
 * functions either a local moment or a text to show instead. Amounts are read by amountOf, rounded
 * and grouped by TextMoney, and joined with a currency by moneyText, which moneyPerCurrency
 * repeats for each part. Values that cannot be read give an empty text, the input itself or an
 * empty optional, not an exception.
 */
#include "text/Formats.h"

#include "app/Clock.h"
#include "db/Rows.h"
#include "text/Bidi.h"
#include "text/Numbers.h"

#include <QRegularExpression>
#include <cmath>

namespace calvetra {

namespace {

// Milliseconds, the unit that QDateTime::msecsTo returns in convertToAgo.
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

// Expects bare digits without a sign. The first group has size % 3 digits: "7230000" has lead 1,
// so commas fall before positions 1 and 4 and give "7,230,000". When lead is 0, the i > 0 test
// prevents a comma at the very start.
QString groupThousands(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype lead = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0)
            out.append(QLatin1Char(','));
        out.append(digits.at(i));
    }
    return out;
}

// Texts go to parseNumber and other types to QVariant's own conversion. Infinity and NaN are
// refused in the second branch because they can be neither rounded nor grouped.
std::optional<double> amountOf(const QVariant &amount)
{
    if (amount.typeId() == QMetaType::QString || amount.typeId() == QMetaType::QByteArray)
        return parseNumber(amount.toString());
    bool ok = false;
    const double value = amount.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A date with an optional time of day, ISO 8601 style, with a space or 'T' between them.
struct IsoParts
{
    QDateTime value;         // in the zone the text names, else in the one asked for
    bool plainStamp = false; // exactly "yyyy-MM-dd HH:mm:ss", the form of the column defaults
};

// The unzoned argument applies only when the text names no zone of its own; a "Z" or an offset
// wins. A text without a time stands for midnight, and surrounding spaces are ignored.
std::optional<IsoParts> parseIso(const QString &text, Qt::TimeSpec unzoned)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:([ T])(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?)"
                       R"((Z|[+-]\d{2}:?\d{2})?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(0, 0);
    if (m.hasCaptured(5)) {
        int msec = 0;
        // The fraction is cut or padded to three digits: ".5" becomes 500 ms and ".123456" becomes
        // 123 ms. Read as a plain number, ".5" would be 5 ms.
        if (m.hasCaptured(8))
            msec = m.captured(8).left(3).leftJustified(3, QLatin1Char('0')).toInt();
        time = QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt(), msec);
    }
    // The pattern checks only the shape, so impossible values such as 2026-02-30 or 25:00 are
    // refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    IsoParts parts;
    const QString zone = m.captured(9);
    if (zone.isEmpty()) {
        parts.value = QDateTime(date, time, unzoned);
    } else if (zone == QLatin1String("Z")) {
        parts.value = QDateTime(date, time, Qt::UTC);
    } else {
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        // For "+05:30" the digits are "0530", giving (5 * 60 + 30) * 60 = 19800 seconds.
        const int seconds = (digits.left(2).toInt() * 60 + digits.mid(2).toInt()) * 60;
        parts.value = QDateTime(date, time, Qt::OffsetFromUTC, zone.startsWith(QLatin1Char('-')) ? -seconds : seconds);
    }
    // All four conditions matter: a fraction, a 'T', a zone or missing seconds each mark a text
    // that localFromDatabase must not treat as a UTC stamp.
    parts.plainStamp = m.captured(4) == QLatin1String(" ") && m.hasCaptured(7) && !m.hasCaptured(8) && zone.isEmpty();
    if (!parts.value.isValid())
        return std::nullopt;
    return parts;
}

} // namespace

QString TextMoney(const QVariant &amount)
{
    if (!amount.isValid() || amount.isNull())
        return QStringLiteral("0");
    const std::optional<double> value = amountOf(amount);
    // Text that is no number is shown as it stands, so a bad stored value stays visible.
    if (!value)
        return amount.toString();

    const double rounded = std::round(*value); // halves away from zero
    if (rounded == 0)
        return QStringLiteral("0"); // no "-0" for small negatives
    // The sign is taken off before grouping and put back after, so -1234.5 rounds to -1235 and
    // shows as "-1,235" behind its direction mark.
    const QString digits = groupThousands(QString::number(std::fabs(rounded), 'f', 0));
    return rounded < 0 ? QStringLiteral("\u200E-") + digits : digits;
}

std::optional<qint64> shownWholeAmount(const QVariant &amount)
{
    if (!amount.isValid() || amount.isNull())
        return 0;
    const std::optional<double> value = amountOf(amount);
    // Beyond what a 64-bit whole number holds no amount is real money.
    if (!value || std::fabs(*value) >= 9e18)
        return std::nullopt;
    // The bound of 9e18 lies just under the 64-bit maximum of about 9.22e18; converting a larger
    // double would be undefined behaviour.
    return static_cast<qint64>(std::round(*value));
}

// Only the largest full unit is shown and the remainder is dropped: 90 minutes read as 1 hour and
// 47 hours as 1 day. Days are the largest unit, and a moment exactly equal to now counts as past.
QString convertToAgo(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    const qint64 elapsed = time.msecsTo(Clock::now());
    const bool ahead = elapsed < 0;
    const qint64 span = ahead ? -elapsed : elapsed;
    const QString prefix = ahead ? QStringLiteral("بعد ") : QStringLiteral("منذُ ");

    if (span / kDay > 0)
        return prefix + QString::number(span / kDay) + QStringLiteral(" يوم");
    if (span / kHour > 0)
        return prefix + QString::number(span / kHour) + QStringLiteral(" ساعة");
    if (span / kMinute > 0)
        return prefix + QString::number(span / kMinute) + QStringLiteral(" دقيقة");
    if (span / kSecond < 1)
        return ahead ? QStringLiteral("بعد لحظات") : QStringLiteral("منذُ لحظات");
    return prefix + QString::number(span / kSecond) + QStringLiteral(" ثواني");
}

QString convertToAgoFromDatabase(const QString &stamp)
{
    return convertToAgo(localFromDatabase(stamp));
}

QDateTime localFromDatabase(const QString &stamp)
{
    const std::optional<IsoParts> local = parseIso(stamp, Qt::LocalTime);
    if (!local)
        return QDateTime();
    if (!local->plainStamp)
        return local->value.toLocalTime();
    // The same date and clock digits are taken anew as UTC and then moved. In a zone three hours
    // ahead, "2026-12-18 00:38:08" becomes 03:38:08, while "2026-12-18 00:38:08.000" stays as
    // written. A bare date is no plain stamp either, so its day does not shift.
    return QDateTime(local->value.date(), local->value.time(), Qt::UTC).toLocalTime();
}

// Takes the date as written, without moving UTC stamps: "2026-12-18 22:30:00" gives 2026-12-18
// here, while shownDate gives 2026-12-19 in a zone three hours ahead.
QString formatDateOnly(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    QDate date;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        date = value.toDateTime().date();
        break;
    case QMetaType::QDate:
        date = value.toDate();
        break;
    case QMetaType::QString: {
        const std::optional<IsoParts> parsed = parseIso(value.toString(), Qt::LocalTime);
        if (!parsed)
            return value.toString();
        date = parsed->value.date();
        break;
    }
    default:
        return QString();
    }
    return dateText(date);
}

QString dateText(const QDate &day)
{
    if (!day.isValid())
        return QString();
    // Spelled out digit by digit: no locale's digits or calendar can slip in.
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Seconds and milliseconds that are not shown are cut off, not rounded, so 03:38:59 in Minutes
// detail is "03:38".
QString timeOfDayText(const QTime &time, TimeDetail detail)
{
    if (!time.isValid())
        return QString();
    const QString minutes =
        QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
    if (detail == TimeDetail::Minutes)
        return minutes;
    return minutes + QStringLiteral(":%1").arg(time.second(), 2, 10, QLatin1Char('0'));
}

QString dateTimeText(const QDateTime &at, TimeDetail detail)
{
    if (!at.isValid())
        return QString();
    const QDateTime local = at.toLocalTime();
    return dateText(local.date()) + QLatin1Char(' ') + timeOfDayText(local.time(), detail);
}

namespace {

// The local moment of a stored date text, or the text to show in its place.
std::optional<QDateTime> storedMoment(const QVariant &stored, QString *instead)
{
    if (isNullText(stored)) {
        *instead = QString();
        return std::nullopt;
    }
    const QDateTime local = localFromDatabase(stored.toString());
    if (!local.isValid()) {
        *instead = stored.toString();
        return std::nullopt;
    }
    return local;
}

} // namespace

QString shownDate(const QVariant &stored)
{
    QString instead;
    const std::optional<QDateTime> at = storedMoment(stored, &instead);
    return at ? dateText(at->date()) : instead;
}

// A stored date without a time of day was read as local midnight, so it shows as 00:00:00.
QString shownTime(const QVariant &stored, TimeDetail detail)
{
    QString instead;
    const std::optional<QDateTime> at = storedMoment(stored, &instead);
    return at ? timeOfDayText(at->time(), detail) : instead;
}

QString shownDateTime(const QVariant &stored, TimeDetail detail)
{
    QString instead;
    const std::optional<QDateTime> at = storedMoment(stored, &instead);
    return at ? dateTimeText(*at, detail) : instead;
}

// The figure and the currency each sit in their own isolate inside a right-to-left one, so neither
// a minus sign nor a Latin currency sign can change their order.
QString moneyText(const QVariant &amount, const QString &currency)
{
    const QString figure = isolateLtr(TextMoney(amount));
    if (currency.trimmed().isEmpty())
        return figure;
    // Read from the right as the Arabic around it: the figure, then its currency.
    return isolateRtl(figure + QLatin1Char(' ') + isolateAuto(currency));
}

QString moneyPerCurrency(const QList<CurrencyAmount> &amounts)
{
    QStringList parts;
    // Two passes over the same list put the home currency first and keep the given order within
    // each pass. Two parts in the same currency stay separate, and an amount of zero is still
    // shown, since only missing amounts are skipped.
    for (const bool home : {true, false}) {
        for (const CurrencyAmount &part : amounts) {
            if ((part.currency == kHomeCurrency) != home || !part.amount.isValid() || part.amount.isNull())
                continue;
            parts << moneyText(part.amount, part.currency);
        }
    }
    if (parts.isEmpty())
        return QStringLiteral("0");
    // A single piece is already isolated by moneyText and needs no outer wrapping.
    if (parts.size() == 1)
        return parts.first();
    return isolateRtl(parts.join(QStringLiteral(" · ")));
}

QString moneyPerCurrency(const QList<QVariantMap> &rows, const QString &amountKey)
{
    QList<CurrencyAmount> amounts;
    amounts.reserve(rows.size());
    // A row without the amountKey column gives an invalid value, which the other overload leaves
    // out; one without a currency shows the figure alone.
    for (const QVariantMap &row : rows)
        amounts.append({row.value(QStringLiteral("currency")).toString(), row.value(amountKey)});
    return moneyPerCurrency(amounts);
}

QString convertTo12HourFormat(const QTime &time)
{
    if (!time.isValid())
        return QString();
    // Hours 0 and 12 both show as 12, and the marker tells them apart: 00:30 is "12:30 AM" and
    // 13:05 is "1:05 PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// Upper and lower case markers are both accepted, but exactly one space must stand before them.
std::optional<QTime> parse12HourTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,2}):(\d{2})(?: (AM|PM))?$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const QString marker = m.captured(3).toUpper();
    if (!marker.isEmpty()) {
        // With a marker the hour must be 1 to 12, so "13:00 PM" is refused; without one the text
        // is read on the 24-hour clock.
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 is the exception on both sides: "12:30 PM" stays 12:30 and "12:30 AM" becomes 0:30,
        // while "1:05 PM" becomes 13:05.
        if (marker == QLatin1String("PM") && hour != 12)
            hour += 12;
        else if (marker == QLatin1String("AM") && hour == 12)
            hour = 0;
    }
    const QTime time(hour, minute);
    // Catches what the pattern lets through, such as hour 24 or minute 60.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace calvetra
