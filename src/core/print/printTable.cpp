/*
 * Builds the class list as a printable document: student rows become a table of texts, a callback
 * paints that table under a header and a caption on the device it is given, and printTable passes
 * the callback on to be written to a temporary file. The table is made before the callback, so
 * painting no longer needs the rows.
 */
#include "print/printTable.h"

namespace calvetra {

TableData classListTable(const Rows &rows)
{
    TableData table;
    table.headers = QStringList{QStringLiteral("#"), QStringLiteral("اسم الطالب"), QStringLiteral("قم الهاتف الاول"),
                                QStringLiteral("رقم الهاتف الثاني"), QStringLiteral("رقم الهوية")};
    table.rows.reserve(rows.size());
    // The "index" key exists only in the copy that numberRows returns; the caller's rows stay
    // without it.
    for (const Row &row : numberRows(rows)) {
        table.rows.append(QStringList{
            row.value(QStringLiteral("index")).toString(), row.value(QStringLiteral("stud_name")).toString(),
            textOrNone(row.value(QStringLiteral("phone1"))), textOrNone(row.value(QStringLiteral("phone2"))),
            textOrNone(row.value(QStringLiteral("code")))});
    }
    return table;
}

DocumentBuilder classListDocument(const Rows &rows, const QString &shift, const QString &sections,
                                  const QString &levelTitle, const InstituteHeader &header)
{
    const TableData table = classListTable(rows);
    return [table, shift, sections, levelTitle, header](QPagedPaintDevice &device, PaperSize paper) {
        TableDocument doc(device, PageFormat::standard(paper));
        if (!doc.isActive())
            return false;

        // The student count in the title is the table's row count, so 30 rows print 30 however
        // many pages they take.
        doc.addHeaderBlock(
            header.block(QStringLiteral("أجمالي اعداد الطلاب : ") + QString::number(table.rows.size()), header.yearLine()));

        doc.addText(QStringLiteral("الكلاس : ") + sections + QStringLiteral(" / ") + QStringLiteral("الدراسة : ") +
                        shift + QStringLiteral(" / ") + QStringLiteral("الصف : ") + levelTitle,
                    TextStyle{});
        doc.addRule(50);

        TableStyle style;
        style.reserveBelowFirstPart = 17; // the closing rule
        // The rule is drawn during this call, on the page where the table starts, so holding doc
        // by reference is enough.
        doc.addPagedTable(table, style, [&doc] { doc.addRule(98); });
        return doc.finish();
    };
}

PrintOutcome printTable(const Rows &rows, const QString &shift, const QString &sections, const QString &levelTitle)
{
    // Checked before the header is read from the settings; on failure writeToTemp is not called.
    if (!canPrintHeader())
        return PrintOutcome::failed(PrintError::SettingsMissing);
    return writeToTemp(kClassListFile, kClassListFile,
                       classListDocument(rows, shift, sections, levelTitle, InstituteHeader::fromSettings()));
}

} // namespace calvetra
