/*
 * Turns audit records into a five-column table and a document that prints it. printAuditLog
 * chooses whether there is an institute header, auditLogDocument builds the table through
 * auditLogTable and returns a function that draws it, and that function goes to writeToTemp.
 * Nothing is drawn until the function is called with a device and a paper size.
 */
#include "print/AuditLogDocument.h"

#include "audit/AuditTrail.h"
#include "text/Bidi.h"
#include "text/Formats.h"

namespace calvetra {

namespace {

const QString kTitle = QStringLiteral("سجل العمليات");

} // namespace

TableData auditLogTable(const Rows &records)
{
    TableData table;
    table.headers = QStringList{QStringLiteral("#"), QStringLiteral("الوقت"), QStringLiteral("العملية"),
                                QStringLiteral("الوصف"), QStringLiteral("القيم")};
    table.rows.reserve(records.size());
    for (const Row &record : records) {
        table.rows.append(
            QStringList{record.value(QStringLiteral("id")).toString(),
                        // Kept left to right inside the right-to-left cell, so the date stays before the time.
                        isolateLtr(shownDateTime(record.value(QStringLiteral("time")))),
                        audit::labelOf(record.value(QStringLiteral("kind")).toString()),
                        isolateDates(record.value(QStringLiteral("description")).toString()),
                        isolateDates(audit::valuesSummary(record))});
    }
    return table;
}

DocumentBuilder auditLogDocument(const Rows &records, const QString &filterLine,
                                 const std::optional<InstituteHeader> &header)
{
    const TableData table = auditLogTable(records);
    // Table, filter line and header are captured by value, so the builder can run after the
    // caller's records are gone, and again for another paper with the same content.
    return [table, filterLine, header](QPagedPaintDevice &device, PaperSize paper) {
        TableDocument doc(device, PageFormat::standard(paper));
        if (!doc.isActive())
            return false;
        if (header) {
            HeaderBlock block;
            block.title = header->title;
            block.subtitle = header->subtitle;
            block.logo = header->logo;
            block.firstLine = kTitle;
            block.secondLine = QStringLiteral("عدد العمليات : ") + QString::number(table.rows.size());
            doc.addHeaderBlock(block);
        } else {
            doc.addText(kTitle, TextStyle{16, true});
        }
        // An empty filter adds no text, so the rule follows the header directly.
        if (!filterLine.isEmpty())
            doc.addText(filterLine, TextStyle{});
        doc.addRule(50);
        TableStyle style;
        style.headerText.size = 12;
        style.bodyText.size = 9;
        // One weight per column, in the order of the headers in auditLogTable; a column added
        // there needs a weight here.
        style.columnFlex = {0.6, 2.2, 1.6, 5, 5};
        doc.addPagedTable(table, style);
        return doc.finish();
    };
}

PrintOutcome printAuditLog(const Rows &records, const QString &filterLine)
{
    // Stays empty unless the saved settings are complete, and the builder then prints the title
    // alone.
    std::optional<InstituteHeader> header;
    if (canPrintHeader())
        header = InstituteHeader::fromSettings();
    return writeToTemp(kAuditLogFile, kAuditLogFile, auditLogDocument(records, filterLine, header));
}

} // namespace calvetra
