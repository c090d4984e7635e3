#pragma once

#include <QDateTime>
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

// "1:05 PM", "12:30 AM": the time text of courses and cycles. An invalid time gives "".
QString convertTo12HourFormat(const QTime &time);

// Reads a time text back: "h:mm AM" / "h:mm PM" (a leading zero is allowed, as in "08:00 AM"),
// or "H:mm" without a marker. Anything else gives nothing.
std::optional<QTime> parse12HourTime(const QString &text);

} // namespace calvetra
