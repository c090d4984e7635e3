#pragma once

#include "export/Workbook.h"

// The columns of each list the program exports, over the row maps its screens hold (the keys of the
// store operations that read them), with the titles the screens use.
namespace calvetra::xlsx::sheets {

QList<Column> students();
QList<Column> payments();
QList<Column> till();
QList<Column> tillTotals();
// One cycle's subscribed students with what each has paid and still owes.
QList<Column> cyclePayments();
// The report of every cycle, with its financial details.
QList<Column> cyclesReport();
// The attendance overview's students; with the time they were recorded present when `present`.
QList<Column> attendanceOverview(bool present);
// The attendance statistics, with the shares of `studyDays` as the printed statistics give them.
QList<Column> attendanceStatistics(int studyDays);
QList<Column> degrees();
QList<Column> teachers();
QList<Column> courses();
QList<Column> auditLog();

} // namespace calvetra::xlsx::sheets
