/*
 * Turns attendance rows into two PDF documents, a report on one student and the statistics of a
 * class. Both go the same way: a table function makes the cell texts, a document function wraps
 * them in a builder that draws on whatever device and paper size it is given, and a print function
 * checks the institute settings and hands the builder to writeToTemp. The builders own copies of
 * what they draw, so they do not depend on the caller's rows.
 */
#include "reports/ReportDocuments.h"

#include "text/Bidi.h"
#include "text/Formats.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace calvetra {

namespace {

const QColor kTeal(0x00, 0x96, 0x88);
const QColor kRed(0xD3, 0x2F, 0x2F);

// The recorded time (already local) in the one time format, kept whole in the right-to-left cell.
QString recordedTime(const QString &text)
{
    // The format is strict: "08:05" without seconds does not parse and goes into the cell
    // unchanged.
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    return isolateLtr(time.isValid() ? timeOfDayText(time) : text);
}

QString weekday(const QString &day)
{
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return day;
    // The locale is fixed so that the day's full name comes out in Arabic whatever the system
    // language is.
    return QLocale(QLocale::Arabic).toString(date, QStringLiteral("dddd"));
}

} // namespace

TableData attendanceReportTable(const Rows &rows)
{
    TableData table;
    table.headers = QStringList{QStringLiteral("#"),       QStringLiteral("اسم الطالب"), QStringLiteral("اسم المادة"),
                                QStringLiteral("التاريخ"), QStringLiteral("الوقت"),      QStringLiteral("اليوم")};
    table.rows.reserve(rows.size());
    for (const Row &row : numberRows(rows)) {
        const QString day = row.value(QStringLiteral("date")).toString();
        // The cells follow the order of the headers above; the two lists must be changed together.
        // The day is used twice, as shown date and as weekday.
        table.rows.append(QStringList{row.value(QStringLiteral("index")).toString(),
                                      row.value(QStringLiteral("fullname")).toString(),
                                      row.value(QStringLiteral("subject")).toString(), isolateLtr(shownDate(day)),
                                      recordedTime(row.value(QStringLiteral("time")).toString()), weekday(day)});
    }
    return table;
}

DocumentBuilder attendanceReportDocument(const Rows &rows, const QString &studentName, const QString &period,
                                         const InstituteHeader &header)
{
    // The table is made once, outside the builder, so running the builder for another paper size
    // does not format the rows again.
    const TableData table = attendanceReportTable(rows);
    return [table, studentName, period, header](QPagedPaintDevice &device, PaperSize paper) {
        TableDocument doc(device, PageFormat::standard(paper));
        // If painting on the device could not begin, the builder reports failure before drawing.
        if (!doc.isActive())
            return false;
        doc.addHeaderBlock(
            header.block(QStringLiteral("سجل الحضور الطالب : ") + studentName, QStringLiteral("التقرير : ") + period));
        doc.addPagedTable(table);
        return doc.finish();
    };
}

PrintOutcome printAttendanceReport(const Rows &rows, const QString &studentName, const QString &period)
{
    // Tested first, so that neither the header is read from the settings nor a file written when
    // they are missing.
    if (!canPrintHeader())
        return PrintOutcome::failed(PrintError::SettingsMissing);
    return writeToTemp(kReportFile, studentName + QStringLiteral("_") + kReportFile,
                       attendanceReportDocument(rows, studentName, period, InstituteHeader::fromSettings()));
}

QString attendancePercent(double total, int studyDays)
{
    // No study day yet: nothing to divide by, so nobody has a share.
    const double share = studyDays > 0 ? total / studyDays * 100.0 : 0.0;
    return QString::number(share, 'f', 2);
}

TableData statisticsTable(const Rows &rows, int studyDays)
{
    TableData table;
    table.headers = QStringList{QStringLiteral("#"), QStringLiteral("اسم الطالب"), QStringLiteral("أجمالي الحضور"),
                                QStringLiteral("نسبة الحضور"), QStringLiteral("نسبة الغياب")};
    table.rows.reserve(rows.size());
    int number = 0;
    for (const Row &row : rows) {
        const double total = row.value(QStringLiteral("total")).toDouble();
        const QString present = attendancePercent(total, studyDays);
        // Subtracting the rounded text, not the exact share, makes the two printed figures add up
        // to 100: "66.67" leaves "33.33". Without study days both columns show "0.00", since
        // nobody can be called absent either.
        const QString absent = studyDays > 0 ? QString::number(100.0 - present.toDouble(), 'f', 2) : present;
        table.rows.append(QStringList{QString::number(++number), row.value(QStringLiteral("stud_name")).toString(),
                                      row.value(QStringLiteral("total")).toString(),
                                      QStringLiteral("الحضور: ") + present + QStringLiteral("%"),
                                      QStringLiteral("الغياب: ") + absent + QStringLiteral("%")});
    }
    return table;
}

// Draws logo, titles, the coloured line about the lecture and then the table, with two closing
// lines below its first part.
DocumentBuilder statisticsDocument(const Rows &rows, int studyDays, const StatisticsHeading &heading,
                                   const InstituteHeader &header)
{
    const TableData table = statisticsTable(rows, studyDays);
    return [table, heading, header](QPagedPaintDevice &device, PaperSize paper) {
        TableDocument doc(device, PageFormat::withMargins(paper, 30));
        if (!doc.isActive())
            return false;
        doc.addImage(header.logo, QSizeF(65, 60));
        doc.addTextLine(header.title, TextStyle{25, true});
        doc.addTextLine(header.subtitle, TextStyle{20});
        doc.addRule(98);
        const TextStyle plain{12};
        doc.addLine(
            TextLine{{QStringLiteral("وقت الدرس : ") + heading.period, TextStyle{10, false, kTeal}},
                     {QStringLiteral(" / "), plain},
                     {QStringLiteral("الدراسة : ") + heading.shift, plain},
                     {QStringLiteral(" - "), plain},
                     {QStringLiteral("الصف : ") + heading.levelTitle + QStringLiteral(" / ") + heading.sections, plain},
                     {QStringLiteral(" \\ "), plain},
                     {QStringLiteral("المادة : ") + heading.subject, plain}});
        doc.addRule(50);

        // The number of students is the number of table rows, so it agrees with the last number in
        // the "#" column.
        const TextLine total{{QStringLiteral("أجمالي اعداد الطلاب : ") + QString::number(table.rows.size()), plain}};
        TextLine year{{QStringLiteral("السنة الدراسية : ") + isolateLtr(header.year), plain}};
        // "null" is the word AttendanceStatistics stores for a missing date. One missing date is
        // enough to drop the whole period, and the line then ends after the school year.
        if (heading.firstDate != QLatin1String("null") && heading.lastDate != QLatin1String("null")) {
            const TextStyle red{12, false, kRed};
            year << TextRun{QStringLiteral(" / "), plain} << TextRun{QStringLiteral("الفترة"), plain}
                 << TextRun{QStringLiteral(" من "), plain} << TextRun{heading.firstDate, red}
                 << TextRun{QStringLiteral(" ألى "), plain} << TextRun{heading.lastDate, red};
        }

        TableStyle style;
        style.headerBackground = kTeal;
        style.firstPageRows = 25;
        style.furtherPageRows = 41;
        // The two closing lines stay with the first part.
        style.reserveBelowFirstPart = doc.lineBlockHeight(total) + doc.lineBlockHeight(year);
        // The height reserved above was measured from the same two lines this callback draws, so
        // both must be complete before that point. The callback refers to locals of the builder
        // and is valid only while the builder runs.
        doc.addPagedTable(table, style, [&doc, &total, &year] {
            doc.addLine(total);
            doc.addLine(year);
        });
        return doc.finish();
    };
}

PrintOutcome printStatistics(const Rows &rows, int studyDays, const StatisticsHeading &heading)
{
    // Same test as in printAttendanceReport, made before the file names and the document are put
    // together.
    if (!canPrintHeader())
        return PrintOutcome::failed(PrintError::SettingsMissing);
    const QString previewName = heading.levelTitle + QStringLiteral("_") + heading.sections + QStringLiteral("_") +
                                heading.shift + QStringLiteral("_") + kStatisticsFile;
    return writeToTemp(kStatisticsFile, previewName,
                       statisticsDocument(rows, studyDays, heading, InstituteHeader::fromSettings()));
}

} // namespace calvetra
