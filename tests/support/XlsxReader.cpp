/*
 * Reads an xlsx file back into rows of typed cells, so that tests can check what was exported. The
 * zip archive is inflated whole into memory, and its XML parts are then looked up by name. Shared
 * strings and cell formats are read before the sheets, because cells refer to both by index. A
 * part that cannot be found counts as empty, so a file that cannot be opened or is not a zip
 * archive gives an empty list and no error.
 */
#include "XlsxReader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <zlib.h>

namespace calvetra::test {

namespace {

// Zip numbers are little-endian: the bytes 34 12 give 0x1234. The casts to quint8 keep bytes from
// 0x80 up from turning negative. The caller must make sure that both bytes exist.
quint32 u16(const QByteArray &data, qsizetype at)
{
    return quint8(data[at]) | quint8(data[at + 1]) << 8;
}

quint32 u32(const QByteArray &data, qsizetype at)
{
    return u16(data, at) | u16(data, at + 2) << 16;
}

// Every member of a zip archive by name, inflated.
QHash<QString, QByteArray> unzip(const QByteArray &zip)
{
    QHash<QString, QByteArray> members;
    // The end record closes the archive, so it is searched for from the back. It holds the number
    // of entries at byte 10 and the start of the central directory at byte 16.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return members;
    const quint32 count = u16(zip, end + 10);
    qsizetype entry = u32(zip, end + 16);
    // Stops early when an entry would run past the data or lacks the directory signature, keeping
    // the members read so far.
    for (quint32 i = 0; i < count && entry + 46 <= zip.size() && u32(zip, entry) == 0x02014b50; ++i) {
        const quint32 method = u16(zip, entry + 10);
        const quint32 packed = u32(zip, entry + 20);
        const quint32 size = u32(zip, entry + 24);
        const quint32 nameLength = u16(zip, entry + 28);
        const QString name = QString::fromUtf8(zip.mid(entry + 46, nameLength));
        const qsizetype local = u32(zip, entry + 42);
        // The local header has name and extra lengths of its own, and its extra field may differ
        // from the directory's, so the start of the data is worked out from the local ones. The
        // sizes come from the directory, because a local header may leave them at zero.
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        // Moves on before the stored case below continues the loop. An entry is 46 fixed bytes,
        // then name, extra field and comment.
        entry += 46 + nameLength + u16(zip, entry + 30) + u16(zip, entry + 32);
        // Method 0 means stored without compression.
        if (method == 0) {
            members.insert(name, zip.mid(data, packed));
            continue;
        }
        QByteArray out(qsizetype(size), '\0');
        z_stream stream = {};
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
        stream.avail_in = packed;
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = size;
        // Negative window bits select raw deflate data, as zip members carry no zlib header.
        inflateInit2(&stream, -MAX_WBITS);
        const int result = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        // The output buffer has the full size, so one call must reach the end of the stream. A
        // member that does not is left out.
        if (result == Z_STREAM_END)
            members.insert(name, out);
    }
    return members;
}

// Reads the letters as a number in base 26 with A as 1, then counts from 0: for "AB12", A gives 1,
// B gives 1 * 26 + 2 = 28, and the result is 27. Expects capital letters.
int columnOf(const QString &reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toLatin1() - 'A' + 1);
    }
    return column - 1;
}

// Skips the letters and counts from 0, so "AB12" gives 11.
int rowOf(const QString &reference)
{
    int at = 0;
    while (at < reference.size() && reference.at(at).isLetter())
        ++at;
    return reference.mid(at).toInt() - 1;
}

// Built-in formats have no entry in the styles part. An id not listed here comes back as its
// number, such as "#10", so that a failed comparison shows which one it was.
QString builtInFormat(int id)
{
    static const QHash<int, QString> formats = {{0, QStringLiteral("General")},  {1, QStringLiteral("0")},
                                                {2, QStringLiteral("0.00")},     {3, QStringLiteral("#,##0")},
                                                {4, QStringLiteral("#,##0.00")}, {14, QStringLiteral("m/d/yy")},
                                                {49, QStringLiteral("@")}};
    return formats.value(id, QStringLiteral("#%1").arg(id));
}

// The number format of each cell style, by the style's place.
QList<QString> styleFormats(const QByteArray &styles)
{
    QHash<int, QString> custom;
    QList<QString> formats;
    QXmlStreamReader xml(styles);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
            custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                          xml.attributes().value(QLatin1String("formatCode")).toString());
        // Other lists of styles contain xf elements too, but a cell's style number counts only
        // those in cellXfs. The end tag clears the flag.
        if (xml.name() == QLatin1String("cellXfs"))
            inCellXfs = xml.isStartElement();
        if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            formats << custom.value(id, builtInFormat(id));
        }
    }
    return formats;
}

QStringList sharedStrings(const QByteArray &data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        // A string with mixed formatting is split over several t elements, which are joined until
        // si ends. An empty si is added as well, since cells find their string by its place.
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            current.clear();
        else if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            current += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == QLatin1String("si"))
            strings << current;
    }
    return strings;
}

XlsxSheet readSheet(const QByteArray &data, const QStringList &shared, const QList<QString> &formats)
{
    XlsxSheet sheet;
    QXmlStreamReader xml(data);
    int width = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes at = xml.attributes();
        if (xml.name() == QLatin1String("sheetView")) {
            sheet.rightToLeft = at.value(QLatin1String("rightToLeft")) == QLatin1String("1");
        } else if (xml.name() == QLatin1String("pane")) {
            if (at.value(QLatin1String("state")) == QLatin1String("frozen"))
                sheet.frozenRows = at.value(QLatin1String("ySplit")).toInt();
        } else if (xml.name() == QLatin1String("col")) {
            // One col element covers a range counted from 1: min 2 and max 4 set the width of
            // columns 1, 2 and 3 here.
            for (int c = at.value(QLatin1String("min")).toInt(); c <= at.value(QLatin1String("max")).toInt(); ++c)
                sheet.widths.insert(c - 1, at.value(QLatin1String("width")).toDouble());
        } else if (xml.name() == QLatin1String("autoFilter")) {
            sheet.autoFilter = at.value(QLatin1String("ref")).toString();
        } else if (xml.name() == QLatin1String("c")) {
            const QString reference = at.value(QLatin1String("r")).toString();
            const QString type = at.value(QLatin1String("t")).toString();
            XlsxCell cell;
            const int style = at.value(QLatin1String("s")).toInt();
            // A cell without a style number reads as style 0, the first in the list.
            cell.format = style < formats.size() ? formats.at(style) : QStringLiteral("General");
            QString value;
            // Reads on to the end of the cell, gathering v and inline t texts. The attributes were
            // copied above, since they are gone once the reader moves.
            while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")))
                    value += xml.readElementText();
            }
            if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                cell.type = XlsxCell::Text;
                cell.text = value;
            } else if (type == QLatin1String("s")) {
                cell.type = XlsxCell::Text;
                cell.text = shared.value(value.toInt());
            } else if (!value.isEmpty()) {
                // A cell with a style but no value skips this and keeps its default type.
                cell.type = XlsxCell::Number;
                cell.number = value.toDouble();
                cell.text = value;
            }
            const int row = rowOf(reference);
            const int column = columnOf(reference);
            // Files may leave out empty rows and cells. If C2 comes first, rows 0 and 1 are added,
            // and row 1 gets three cells.
            while (sheet.rows.size() <= row)
                sheet.rows.append(QList<XlsxCell>());
            while (sheet.rows[row].size() <= column)
                sheet.rows[row].append(XlsxCell());
            sheet.rows[row][column] = cell;
            width = std::max(width, column + 1);
        }
    }
    // Pads the rows to the widest one, so the table is rectangular.
    for (QList<XlsxCell> &row : sheet.rows) {
        while (row.size() < width)
            row.append(XlsxCell());
    }
    return sheet;
}

} // namespace

// The whole part counts days from 1899-12-30 and the fraction is the time of day: 45292.5 is
// 2024-01-01 12:00. Rounding to milliseconds absorbs the inexact fraction. Cells that are not
// numbers give a null time.
QDateTime XlsxCell::moment() const
{
    if (type != Number)
        return {};
    const double days = std::floor(number);
    const qint64 ms = std::llround((number - days) * 86400000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms)));
}

// A place outside the sheet gives a shared empty cell, so callers need no bounds check.
const XlsxCell &XlsxSheet::cell(int row, int column) const
{
    static const XlsxCell empty;
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows.at(row).size())
        return empty;
    return rows.at(row).at(column);
}

// Compares whole titles in the first row and takes the first match. The -1 for a missing title can
// go straight to cell(), which answers with the empty cell.
int XlsxSheet::column(const QString &title) const
{
    if (rows.isEmpty())
        return -1;
    for (int c = 0; c < rows.first().size(); ++c) {
        if (rows.first().at(c).text == title)
            return c;
    }
    return -1;
}

QList<XlsxSheet> readXlsx(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QHash<QString, QByteArray> members = unzip(file.readAll());
    const QStringList shared = sharedStrings(members.value(QStringLiteral("xl/sharedStrings.xml")));
    const QList<QString> formats = styleFormats(members.value(QStringLiteral("xl/styles.xml")));
    QList<XlsxSheet> sheets;
    QXmlStreamReader workbook(members.value(QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd()) {
        workbook.readNext();
        if (workbook.isStartElement() && workbook.name() == QLatin1String("sheet")) {
            // Matches sheets to parts by order: the second sheet listed is read from sheet2.xml.
            const QString file = QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheets.size() + 1);
            XlsxSheet sheet = readSheet(members.value(file), shared, formats);
            // The name stands only in the workbook part, so readSheet cannot set it.
            sheet.name = workbook.attributes().value(QLatin1String("name")).toString();
            sheets << sheet;
        }
    }
    return sheets;
}

} // namespace calvetra::test
