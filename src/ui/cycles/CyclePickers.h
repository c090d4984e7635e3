#pragma once

#include <QDate>
#include <QTime>
#include <optional>

class QWidget;

namespace calvetra {

// The time and date pickers of the cycle forms. Both run through execDialog, so tests can answer
// them: the dialogs are named "timePicker" (a QTimeEdit "timeEdit") and "datePicker" (a
// QCalendarWidget "calendar"). Cancelling gives nothing.
std::optional<QTime> pickTime(QWidget *parent, const QTime &initial);
std::optional<QDate> pickDate(QWidget *parent, const QDate &initial, const QDate &first, const QDate &last);

} // namespace calvetra
