#pragma once

#include "db/Rows.h"
#include "print/InstituteHeader.h"
#include "print/PrintOutcome.h"
#include "print/TableDocument.h"

#include <QDate>
#include <QStringList>

namespace calvetra {

// What the daily attendance list prints besides its rows.
struct AttendanceSheet
{
    QString mode; // "الحضور" or "الغياب"
    int total = 0;
    QString subTitle;
    QDate day;
    QStringList classTypes;
    QString classTitle;
    QString study;
    QString coursePeriod;
};

inline const QString kAttendanceFile = QStringLiteral("attendance.pdf");

// The table of the list: #, name, day, time in 12-hour form ("لايوجد" without one), weekday.
TableData attendanceTable(const Rows &rows, const QDate &day);

// The daily present or absent list on 40-point margins; a page saying nobody is listed when there
// are no rows.
DocumentBuilder attendanceDocument(const Rows &rows, const AttendanceSheet &sheet, const InstituteHeader &header);

// Writes "attendance.pdf" to the temporary folder; the preview saves it as
// "<class>_<weekday>_<mode>.pdf". Nothing is written without saved institute details.
PrintOutcome printAttendance(const Rows &rows, const AttendanceSheet &sheet);

// The Arabic name of the day's weekday.
QString arabicWeekday(const QDate &day);

} // namespace calvetra
