#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>

namespace calvetra {

// An amount as the screens show it: rounded to a whole number (halves away from zero), "#,##0",
// Western digits; a negative starts with U+200E so it keeps its sign in right-to-left text.
// Takes a number or its text. Never fails: no value gives "0", a text that is not a finite
// number comes back unchanged.
QString TextMoney(const QVariant &amount);

// The whole amount that TextMoney shows for the same value (halves away from zero), so words
// written beside the figures tell the same amount. Nothing where TextMoney gives the input back.
std::optional<qint64> shownWholeAmount(const QVariant &amount);

// How long ago (or how far ahead) a moment is, against Clock::now(): "منذُ 3 يوم", "بعد 2 ساعة",
// "منذُ لحظات". The moment is compared as an absolute instant, whatever its Qt::TimeSpec. An invalid
// time gives the empty text.
QString convertToAgo(const QDateTime &time);

// The same for a date text as the database holds it. The column default stamp
// "yyyy-MM-dd HH:mm:ss" is UTC and is moved to the computer's own zone; the texts the forms write
// ("yyyy-MM-dd HH:mm:ss.zzz", ISO with 'T') are already local. No date ("", "null", anything
// unreadable) gives the empty text.
QString convertToAgoFromDatabase(const QString &stamp);

// The moment a date text of the database stands for, in the computer's own zone, with the same
// reading of UTC column stamps and local form texts as convertToAgoFromDatabase. Invalid for no date.
QDateTime localFromDatabase(const QString &stamp);

// "yyyy-MM-dd" of a date and time, or of a text holding one in ISO form. No value (or a value of
// another kind) gives ""; a text that is not an ISO date comes back unchanged.
QString formatDateOnly(const QVariant &value);

// --- One way to write a moment, whatever the locale: Western digits, the computer's own zone. ---

// How much of the time of day is shown.
enum class TimeDetail {
    Seconds, // "03:38:08"
    Minutes, // "03:38", where the seconds do not matter
};

// "2026-12-18". An invalid date gives "".
QString dateText(const QDate &day);

// "03:38:08" or "03:38". An invalid time gives "".
QString timeOfDayText(const QTime &time, TimeDetail detail = TimeDetail::Seconds);

// "2026-12-18 03:38:08" of the moment in the computer's own zone. An invalid moment gives "".
QString dateTimeText(const QDateTime &at, TimeDetail detail = TimeDetail::Seconds);

// The same for a stored date text, read as localFromDatabase reads it (UTC column stamps moved to
// the computer's zone, form texts already local). No date ("", "null") gives ""; any other text
// that is not a date comes back unchanged, so nothing stored is hidden.
QString shownDate(const QVariant &stored);
QString shownTime(const QVariant &stored, TimeDetail detail = TimeDetail::Seconds);
QString shownDateTime(const QVariant &stored, TimeDetail detail = TimeDetail::Seconds);

// --- Money with its currency ---

// An amount and its currency as one piece that keeps its order inside any line: "25,000 د.ع",
// "900 $" read from the right, the figure first. Without a currency, the money text alone, isolated.
QString moneyText(const QVariant &amount, const QString &currency);

// One currency's part of a figure that spans several.
struct CurrencyAmount
{
    QString currency;
    QVariant amount;
};

// Amounts that are never added across currencies, one piece each: "7,230,000 د.ع · 900 $". The
// institute's own currency (د.ع) comes first, the others in the order given; parts without an amount
// (a sum over nothing) are left out. Nothing at all gives "0".
QString moneyPerCurrency(const QList<CurrencyAmount> &amounts);

// The same from rows of one currency each, read from their `currency` and `amountKey` columns.
QString moneyPerCurrency(const QList<QVariantMap> &rows, const QString &amountKey);

// The currency the forms write and the institute counts in.
inline const QString kHomeCurrency = QStringLiteral("د.ع");

// "1:05 PM", "12:30 AM": the time text of courses and cycles. An invalid time gives "".
QString convertTo12HourFormat(const QTime &time);

// Reads a time text back: "h:mm AM" / "h:mm PM" (a leading zero is allowed, as in "08:00 AM"),
// or "H:mm" without a marker. Anything else gives nothing.
std::optional<QTime> parse12HourTime(const QString &text);

} // namespace calvetra
