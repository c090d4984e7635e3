#pragma once

#include "db/Rows.h"
#include "print/InstituteHeader.h"
#include "print/PrintOutcome.h"
#include "print/TableDocument.h"

namespace calvetra {

// The attendance report's file in the temporary folder.
inline const QString kReportFile = QStringLiteral("report.pdf");
// The attendance statistics' file in the temporary folder.
inline const QString kStatisticsFile = QStringLiteral("TotalStudent.pdf");

// "#", name, subject, day, 12-hour time and weekday of each attendance row, numbered from 1 in
// the order given. A time or day that does not read as one is printed as stored.
TableData attendanceReportTable(const Rows &rows);

DocumentBuilder attendanceReportDocument(const Rows &rows, const QString &studentName, const QString &period,
                                         const InstituteHeader &header);

// Writes "report.pdf"; the preview saves it as "<name>_report.pdf". Without saved institute
// settings nothing is written.
PrintOutcome printAttendanceReport(const Rows &rows, const QString &studentName, const QString &period);

// "75.00": a student's share of the study days, two decimals; 0.00 when there were no study days.
QString attendancePercent(double total, int studyDays);

// "#", name, total, "الحضور: p%" and "الغياب: (100 − p)%" of each statistics row.
TableData statisticsTable(const Rows &rows, int studyDays);

// What the statistics document says besides its table.
struct StatisticsHeading
{
    QString period; // the lecture's start and end times
    QString shift;
    QString levelTitle;
    QString sections; // the sections list text, "[A, B]"
    QString subject;
    QString firstDate; // "null" when the lecture has no attendance among these students
    QString lastDate;
};

DocumentBuilder statisticsDocument(const Rows &rows, int studyDays, const StatisticsHeading &heading,
                                   const InstituteHeader &header);

// Writes "TotalStudent.pdf"; the preview saves it as "<level>_<sections>_<shift>_TotalStudent.pdf".
PrintOutcome printStatistics(const Rows &rows, int studyDays, const StatisticsHeading &heading);

} // namespace calvetra
