/*
 * Builds the printed attendance list of one day and hands it to the preview. printAttendance
 * checks that the institute details exist, then passes writeToTemp a builder made by
 * attendanceDocument. That builder holds the finished table from attendanceTable and draws when it
 * is called with a device: header block, then either one line saying nobody is listed, or the
 * lecture line, the counts and the paged table.
 */
#include "attendance/AttendancePrint.h"

#include "text/Bidi.h"
#include "text/Formats.h"

#include <QLocale>
#include <QTime>
#include <algorithm>

namespace calvetra {

namespace {

const QColor kTeal(0x00, 0x96, 0x88);
const QColor kRed(0xD3, 0x2F, 0x2F);

// The recorded time (already local) in the one time format, kept whole in the right-to-left cell.
QString recordedTime(const QVariant &value)
{
    // Text that is not in HH:mm:ss form, an empty value included, prints as kNoneText.
    const QTime time = QTime::fromString(value.toString(), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? isolateLtr(timeOfDayText(time)) : kNoneText;
}

} // namespace

QString arabicWeekday(const QDate &day)
{
    // The locale is named outright, so the weekday stays Arabic whatever language the system uses.
    return QLocale(QLocale::Arabic).dayName(day.dayOfWeek());
}

TableData attendanceTable(const Rows &rows, const QDate &day)
{
    TableData table;
    table.headers = QStringList{QStringLiteral("#"), QStringLiteral("اسم الطالب"), QStringLiteral("التاريخ"),
                                QStringLiteral("الوقت"), QStringLiteral("اليوم")};
    // The list covers a single day, so date and weekday are worked out once and repeated in each
    // row.
    const QString date = isolateLtr(dateText(day));
    const QString weekday = arabicWeekday(day);
    table.rows.reserve(rows.size());
    for (const Row &row : numberRows(rows)) {
        // The cells must keep the order of the headers above, and "index" is read from the rows
        // that numberRows returns.
        table.rows.append(QStringList{row.value(QStringLiteral("index")).toString(),
                                      row.value(QStringLiteral("fullname")).toString(), date,
                                      recordedTime(row.value(QStringLiteral("time"))), weekday});
    }
    return table;
}

DocumentBuilder attendanceDocument(const Rows &rows, const AttendanceSheet &sheet, const InstituteHeader &header)
{
    const TableData table = attendanceTable(rows, sheet.day);
    // Captured by value, because the builder may be called after the arguments of
    // attendanceDocument are gone.
    return [table, sheet, header](QPagedPaintDevice &device, PaperSize paper) {
        // Any mode other than this exact text is printed as the absent list.
        const bool present = sheet.mode == QStringLiteral("الحضور");
        const bool empty = table.rows.isEmpty();
        TableDocument doc(device, empty ? PageFormat::standard(paper) : PageFormat::withMargins(paper, 40));
        if (!doc.isActive())
            return false;

        doc.addHeaderBlock(header.block(QStringLiteral("سجل الحضور اليومي للطلاب"), header.yearLine()));

        if (empty) {
            doc.addSpace(40);
            doc.addText(present ? QStringLiteral("لايوجد حضور لهذا اليوم") : QStringLiteral("لايوجد غياب لهذا اليوم"),
                        TextStyle{26, true, kRed});
            return doc.finish();
        }

        const TextStyle plain{12};
        const QString sections = QLatin1Char('[') + sheet.classTypes.join(QStringLiteral(", ")) + QLatin1Char(']');
        doc.addLine(TextLine{{QStringLiteral("الوقت : ") + sheet.coursePeriod, TextStyle{10, false, kTeal}},
                             {QStringLiteral(" / "), plain},
                             {QStringLiteral("الدراسة : ") + sheet.study, plain},
                             {QStringLiteral(" | "), plain},
                             {QStringLiteral("الصف : ") + sheet.classTitle + QStringLiteral("/") + sections, plain},
                             {QStringLiteral(" \\ "), plain},
                             {QStringLiteral("المادة : ") + sheet.subTitle, plain}});
        doc.addRule(50);

        // The rows give one count and the total gives the other: with 30 students and 12 rows, the
        // present list prints 12 present and 18 absent, the absent list the reverse. The floor of
        // 0 covers a total smaller than the number of rows.
        const int listed = int(table.rows.size());
        const int others = std::max(0, sheet.total - listed);
        const int presentCount = present ? listed : others;
        const int absentCount = present ? others : listed;
        doc.addLine(TextLine{
            {present ? QStringLiteral("قائمة الحضور") : QStringLiteral("قائمة الغياب"), TextStyle{13, true, kRed}},
            {QStringLiteral(" / "), plain},
            {QStringLiteral("اجمالي الطلاب : ") + QString::number(sheet.total), plain},
            {QStringLiteral(" | "), plain},
            {QStringLiteral("عدد الحضور : ") + QString::number(presentCount), plain},
            {QStringLiteral(" \\ "), plain},
            {QStringLiteral("عدد الغياب : ") + QString::number(absentCount), plain}});

        TableStyle style;
        // One value per column of attendanceTable, in header order; a new column needs a new value
        // here.
        style.columnFlex = {0.6, 3, 1.6, 1.6, 1.3};
        style.reserveBelowFirstPart = 17; // the closing rule
        doc.addPagedTable(table, style, [&doc] { doc.addRule(98); });
        return doc.finish();
    };
}

PrintOutcome printAttendance(const Rows &rows, const AttendanceSheet &sheet)
{
    // Tested before anything is built, so missing details end in an error and not in a file
    // without a header.
    if (!canPrintHeader())
        return PrintOutcome::failed(PrintError::SettingsMissing);
    const QString previewName = sheet.classTitle + QStringLiteral("_") + arabicWeekday(sheet.day) +
                                QStringLiteral("_") + sheet.mode + QStringLiteral(".pdf");
    return writeToTemp(kAttendanceFile, previewName, attendanceDocument(rows, sheet, InstituteHeader::fromSettings()));
}

} // namespace calvetra
