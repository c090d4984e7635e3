#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

class QCalendarWidget;
class QWidget;

namespace calvetra {

// Arabic month, day and AM/PM names with Western digits, for every picker. The texts the program
// writes itself (dates "yyyy-MM-dd", times "h:mm AM") keep their own formats.
QLocale pickerLocale();

// The one calendar look: Arabic names, weeks from Saturday, laid out right to left, the
// navigation bar in the theme's colour.
void styleCalendar(QCalendarWidget *calendar);

// The time and date pickers. Both run through execDialog, so tests can answer them: the dialogs
// are named "timePicker" (a QTimeEdit "timeEdit") and "datePicker" (a QCalendarWidget
// "calendar"). Cancelling gives nothing; a double click on a day picks it.
std::optional<QTime> pickTime(QWidget *parent, const QTime &initial,
                              const QString &title = QStringLiteral("أختر الوقت"));
std::optional<QDate> pickDate(QWidget *parent, const QDate &initial, const QDate &first, const QDate &last,
                              const QString &title = QStringLiteral("أختر التاريخ"));

} // namespace calvetra
