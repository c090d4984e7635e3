/*
 * Corrects the glyph-to-text maps of a finished PDF so that copied or searched text gives ordinary
 * letters instead of presentation forms. update finds the maps through the last trailer and its
 * cross-reference table, parses each one, mends its entries and writes the changed maps out again.
 * The result is an incremental update: new versions of those objects, a small table and a trailer
 * pointing back to the old table. The original bytes stay as they are, and complete and
 * completeFile put the addition behind them.
 */
#include "print/PdfTextMap.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace calvetra::PdfTextMap {

namespace {

using TextMap = QMap<uint, QString>; // glyph code in the PDF → its text

// The Arabic presentation forms, and the fullwidth signs that stand for a font's alternate of a sign.
bool isCompatibilityForm(char16_t c)
{
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0xFF01 && c <= 0xFF5E);
}

QString fromHex(const QString &hex)
{
    // Four digits make one UTF-16 unit, so a character outside the basic plane comes out as its
    // two surrogates. Leftover digits at the end are dropped.
    QString text;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        text.append(QChar(char16_t(QStringView(hex).mid(i, 4).toUShort(nullptr, 16))));
    return text;
}

QByteArray toHex(const QString &text)
{
    QByteArray hex;
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// The entries of the bfchar and bfrange sections of a ToUnicode CMap.
TextMap parseCMap(const QByteArray &cmap)
{
    TextMap map;
    // The back reference pairs each begin with the end of the same kind, and the lazy match stops
    // at the first such end.
    static const QRegularExpression section(QStringLiteral("begin(bfchar|bfrange)(.*?)end\\1"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Group 1 is a hex string, 2 an opening and 3 a closing bracket; everything else between them
    // is skipped.
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]*)>|(\\[)|(\\])"));
    const QString text = QString::fromLatin1(cmap);
    for (auto it = section.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch block = it.next();
        const bool range = block.captured(1) == QLatin1String("bfrange");
        // Flatten into entries: codes, then one target or a list of targets.
        bool inList = false;
        QList<QString> list;
        QList<std::pair<QStringList, QList<QString>>> entries;
        QStringList codes;
        for (auto t = token.globalMatch(block.captured(2)); t.hasNext();) {
            const QRegularExpressionMatch m = t.next();
            if (!m.captured(2).isEmpty()) {
                inList = true;
                list.clear();
            } else if (!m.captured(3).isEmpty()) {
                inList = false;
                // A closing bracket completes an entry: the codes read before the list, and the
                // list as their targets.
                entries.append({codes, list});
                codes.clear();
            } else if (inList) {
                list.append(m.captured(1));
            } else if (codes.size() < (range ? 2 : 1)) {
                codes.append(m.captured(1));
            } else {
                // Reached once the codes are complete, one for bfchar and two for bfrange, so this
                // hex string is the target.
                entries.append({codes, QList<QString>{m.captured(1)}});
                codes.clear();
            }
        }
        for (const auto &[entryCodes, targets] : entries) {
            if (entryCodes.isEmpty() || targets.isEmpty())
                continue;
            const uint first = entryCodes.first().toUInt(nullptr, 16);
            const uint last = range && entryCodes.size() > 1 ? entryCodes.at(1).toUInt(nullptr, 16) : first;
            // A range whose end lies before its start adds nothing, and the second condition stops
            // a huge range after 65536 codes.
            for (uint code = first; code <= last && code - first < 0x10000; ++code) {
                const qsizetype k = qsizetype(code - first);
                // Listed targets belong to the codes one by one, and codes past the list's end get
                // no entry. A single code takes its single target as it is.
                if (targets.size() > 1 || (targets.size() == 1 && last == first)) {
                    if (k < targets.size())
                        map.insert(code, fromHex(targets.at(k)));
                    continue;
                }
                // One target for a range: its last unit counts up with the code.
                QString target = fromHex(targets.first());
                // For <0003> <0005> <0041>, code 3 reads A, 4 reads B and 5 reads C. An empty
                // target has no last unit to raise.
                if (!target.isEmpty())
                    target.back() = QChar(char16_t(target.back().unicode() + k));
                map.insert(code, target);
            }
        }
    }
    return map;
}

QByteArray writeCMap(const TextMap &map)
{
    // Ranges are not rebuilt: each code gets a bfchar entry of its own, since mended texts need
    // not follow one another. Codes are written with four digits to fit the two-byte code space
    // declared here.
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n"
                      "12 dict begin\n"
                      "begincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n"
                      "/CMapType 2 def\n"
                      "1 begincodespacerange\n"
                      "<0000> <FFFF>\n"
                      "endcodespacerange\n";
    // At most 100 entries a section.
    QList<uint> codes = map.keys();
    for (qsizetype start = 0; start < codes.size(); start += 100) {
        // 250 codes give sections of 100, 100 and 50; the count must equal the lines that follow.
        const qsizetype count = qMin<qsizetype>(100, codes.size() - start);
        cmap += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype i = start; i < start + count; ++i) {
            const uint code = codes.at(i);
            cmap += '<' + QByteArray::number(code, 16).rightJustified(4, '0').toUpper() + "> <" +
                    toHex(map.value(code)) + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\n"
            "CMapName currentdict /CMap defineresource pop\n"
            "end\n"
            "end\n";
    return cmap;
}

bool isRightToLeftLetter(QChar c)
{
    // Vowel marks and digits have other directions, so a text holding one of them is not reversed
    // in mended.
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
}

// The text a glyph's map entry should read: letters for forms, a space for the font's space.
QString mended(const QString &text)
{
    if (text.size() == 1 && text.front().unicode() < 0x20 && text.front().unicode() != 0)
        return QStringLiteral(" ");
    // Forms are resolved before the order is changed: U+FEFB becomes lam, alef here and alef, lam
    // below. The reversal looks only at the letters, so a text that has been through it once would
    // be turned back by a second pass.
    QString mapped = letters(text);
    // Poppler spreads the letters of one glyph from left to right across it and then reads the
    // line from right to left, so a ligature's letters (لا, الله) go in visual order to come out
    // as typed. MuPDF reads them in the order written and gets these ligatures backwards.
    if (mapped.size() > 1 && std::all_of(mapped.begin(), mapped.end(), isRightToLeftLetter))
        std::reverse(mapped.begin(), mapped.end());
    return mapped;
}

// What the appended trailer repeats from the old one. The values stay as the bytes found, so
// references such as "12 0 R" are copied without being interpreted.
struct Trailer
{
    qint64 previousXref = -1;
    QByteArray size;
    QByteArray root;
    QByteArray info;
};

std::optional<Trailer> readTrailer(const QByteArray &pdf)
{
    // The last startxref is the one in force, and the trailer belonging to it stands before it.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer", startxref);
    if (startxref < 0 || trailer < 0)
        return std::nullopt;
    static const QRegularExpression number(QStringLiteral("startxref\\s+(\\d+)"));
    const QRegularExpressionMatch xref = number.match(QString::fromLatin1(pdf.mid(startxref, 40)));
    if (!xref.hasMatch())
        return std::nullopt;
    const QString dictionary = QString::fromLatin1(pdf.mid(trailer, startxref - trailer));
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression root(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression info(QStringLiteral("/Info\\s+(\\d+\\s+\\d+\\s+R)"));
    Trailer found;
    found.previousXref = xref.captured(1).toLongLong();
    found.size = size.match(dictionary).captured(1).toLatin1();
    found.root = root.match(dictionary).captured(1).toLatin1();
    found.info = info.match(dictionary).captured(1).toLatin1();
    // Size and root are required in a trailer; the info reference is optional and may stay empty.
    if (found.size.isEmpty() || found.root.isEmpty())
        return std::nullopt;
    return found;
}

// Object number → offset, from the classic cross-reference table Qt writes.
QHash<int, qint64> readXref(const QByteArray &pdf, qint64 at)
{
    // Stays empty when the offset does not lead to a table, as with a cross-reference stream, and
    // update then finds no map to change. Only this one table is read, not earlier ones it may
    // point to.
    QHash<int, qint64> offsets;
    if (at < 0 || !pdf.mid(at, 4).startsWith("xref"))
        return offsets;
    qsizetype pos = pdf.indexOf('\n', at) + 1;
    while (pos > 0 && pos < pdf.size()) {
        const qsizetype end = pdf.indexOf('\n', pos);
        const QList<QByteArray> head = pdf.mid(pos, end - pos).trimmed().split(' ');
        // A subsection starts with two numbers, the first object and the count. The trailer line
        // does not have that shape and ends the loop.
        if (head.size() != 2)
            break;
        bool firstOk = false, countOk = false;
        const int first = head[0].toInt(&firstOk);
        const int count = head[1].toInt(&countOk);
        if (!firstOk || !countOk)
            break;
        pos = end + 1;
        // Entries are exactly 20 bytes: a ten-digit offset, a space, a five-digit generation, a
        // space, the letter and a two-byte line end. The letter is therefore at 17, and "n" marks
        // an object in use.
        for (int i = 0; i < count && pos + 20 <= pdf.size(); ++i, pos += 20) {
            if (pdf.at(pos + 17) == 'n')
                offsets.insert(first + i, pdf.mid(pos, 10).toLongLong());
        }
    }
    return offsets;
}

// The stream of the object at offset.
std::optional<QByteArray> streamAt(const QByteArray &pdf, qint64 offset)
{
    const qsizetype stream = pdf.indexOf("stream", offset);
    const qsizetype objEnd = pdf.indexOf("endobj", offset);
    // If endobj comes first, the stream found belongs to a later object.
    if (stream < 0 || (objEnd >= 0 && objEnd < stream))
        return std::nullopt;
    // Accepts only a length written as a number at the end of the dictionary; a reference to
    // another object does not match, and the map is left alone.
    static const QRegularExpression length(QStringLiteral("/Length\\s+(\\d+)\\s*>>"));
    const QRegularExpressionMatch m = length.match(QString::fromLatin1(pdf.mid(offset, stream - offset)));
    if (!m.hasMatch())
        return std::nullopt;
    // Skips the word "stream" and its line end, which are not part of the data the length counts.
    qsizetype start = stream + 6;
    if (pdf.mid(start, 2) == "\r\n")
        start += 2;
    else if (pdf.mid(start, 1) == "\n")
        start += 1;
    return pdf.mid(start, m.captured(1).toLongLong());
}

} // namespace

QString letters(const QString &text)
{
    // Text without such forms is returned untouched, so other signs that normalization would
    // change, such as a superscript two, keep their look.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return isCompatibilityForm(c.unicode()); }))
        return text;
    QString out;
    for (const QChar c : text) {
        if (!isCompatibilityForm(c.unicode())) {
            out += c;
            continue;
        }
        // Each form is normalized by itself: U+FEFB gives the two letters lam and alef, U+FF21
        // gives A, and the characters around it are not affected.
        QString letter = QString(c).normalized(QString::NormalizationForm_KC);
        // The isolated forms of the vowel marks decompose to a space before the mark.
        if (letter.size() > 1 && letter.front() == QLatin1Char(' ') &&
            std::all_of(letter.begin() + 1, letter.end(), [](QChar m) { return m.isMark(); }))
            letter.remove(0, 1);
        out += letter;
    }
    return out;
}

// Returns only the bytes to append, or nothing when the trailer cannot be read or no map changes.
// Meant for a PDF that has not been through it yet, because mended ligatures would be reversed
// again.
QByteArray update(const QByteArray &pdf)
{
    const std::optional<Trailer> trailer = readTrailer(pdf);
    if (!trailer)
        return {};
    const QHash<int, qint64> offsets = readXref(pdf, trailer->previousXref);

    QList<int> maps;
    for (qsizetype at = pdf.indexOf("/ToUnicode "); at >= 0; at = pdf.indexOf("/ToUnicode ", at + 1)) {
        // Skips the key and its space, then takes the object number from a reference such as "12 0
        // R".
        const QList<QByteArray> ref = pdf.mid(at + 11, 24).split(' ');
        bool ok = false;
        const int object = ref.value(0).toInt(&ok);
        // Fonts may share a map, which is then handled once. A number without an offset in the
        // table is ignored.
        if (ok && offsets.contains(object) && !maps.contains(object))
            maps.append(object);
    }
    std::sort(maps.begin(), maps.end());

    QByteArray out;
    QList<std::pair<int, qint64>> written;
    for (const int object : maps) {
        const std::optional<QByteArray> cmap = streamAt(pdf, offsets.value(object));
        // A compressed stream does not show this word and is skipped.
        if (!cmap || !cmap->contains("begincmap"))
            continue;
        TextMap map = parseCMap(*cmap);
        bool changed = false;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QString text = mended(it.value());
            changed = changed || text != it.value();
            it.value() = text;
        }
        if (!changed)
            continue;
        const QByteArray body = writeCMap(map);
        // Noted before the object is added, because the offset is where it starts in the whole
        // file: with a PDF of 5000 bytes the first one is at 5000.
        written.append({object, pdf.size() + out.size()});
        // The length counts the body alone, not the line end before endstream.
        out += QByteArray::number(object) + " 0 obj\n<< /Length " + QByteArray::number(body.size()) + " >>\nstream\n" +
               body + "\nendstream\nendobj\n";
    }
    if (written.isEmpty())
        return {};

    // Taken before the table is added, as startxref must give the place of its first byte.
    const qint64 xref = pdf.size() + out.size();
    out += "xref\n";
    for (const auto &[object, offset] : written) {
        // Each object gets a subsection of its own, since the numbers need not be consecutive. The
        // space before the line end brings the entry to its 20 bytes.
        out += QByteArray::number(object) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    // The size stays the same because existing numbers are reused and no new object is added.
    out += "trailer\n<< /Size " + trailer->size + " /Root " + trailer->root;
    if (!trailer->info.isEmpty())
        out += " /Info " + trailer->info;
    // Objects not listed in the new table are found through the previous one.
    out += " /Prev " + QByteArray::number(trailer->previousXref) + " >>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return out;
}

void complete(QByteArray &pdf)
{
    pdf += update(pdf);
}

bool completeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray more = update(file.readAll());
    // Nothing to append counts as success, and the file is not written to.
    if (more.isEmpty())
        return true;
    // The offsets count from the end of the bytes just read, so the addition has to start exactly
    // there. A short write or a failed flush gives false.
    return file.seek(file.size()) && file.write(more) == more.size() && file.flush();
}

} // namespace calvetra::PdfTextMap
