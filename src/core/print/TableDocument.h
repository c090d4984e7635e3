#pragma once

#include "db/Rows.h"
#include "print/PageFormat.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;

namespace calvetra {

class QrCode;

// The text a table cell shows for a stored value that means "nothing" (NULL, "" or "null").
inline const QString kNoneText = QStringLiteral("لايوجد");

// The dark blue of the table header row.
inline const QColor kTableHeaderBlue = QColor::fromRgbF(0.129f, 0.173f, 0.502f);

// The look of a piece of text: size in points, weight and colour.
struct TextStyle
{
    qreal size = 12;
    bool bold = false;
    QColor color = Qt::black;
};

// One piece of a line of mixed styles.
struct TextRun
{
    QString text;
    TextStyle style;
};

// A line of runs read right to left in the given order (the first run is the right-most).
using TextLine = QList<TextRun>;

// The first-page header block: one centred line of three parts 25 points apart, right to left:
// the title above the subtitle, the logo (65 × 60, stretched to fill), and two lines given by the
// document; then a rule inset ruleInset points from each margin (none when ruleInset < 0).
struct HeaderBlock
{
    QString title;
    QString subtitle;
    QImage logo;
    QString firstLine;
    QString secondLine;
    TextStyle titleStyle{15, true};
    TextStyle subtitleStyle{14};
    TextStyle lineStyle{12};
    QSizeF logoSize{65, 60};
    qreal gap = 25;
    qreal ruleInset = 98;
};

// The texts of a table: the header labels and the rows of cell texts, in column order. The first
// column is the right-most one.
struct TableData
{
    QStringList headers;
    QList<QStringList> rows;
};

// How a table is drawn and cut into pages.
struct TableStyle
{
    qreal borderWidth = 0.6;
    QColor borderColor = Qt::black;
    QColor headerBackground = kTableHeaderBlue;
    TextStyle headerText{15, false, Qt::white};
    TextStyle bodyText{12};
    qreal headerHeight = 30;
    // Preferred body row height; lowered when the rows of a page would not fit on it.
    qreal rowHeight = 24;
    qreal cellPadding = 3;
    // Relative column widths; empty means from the texts (the widest cell of each column).
    QList<qreal> columnFlex;
    int firstPageRows = 22;
    int furtherPageRows = 28;
    // Room kept free under the table on the page where it starts, for what the document puts there.
    qreal reserveBelowFirstPart = 0;
};

// A run of rows [begin, end) that goes on one page.
struct RowRange
{
    int begin = 0;
    int end = 0;

    int count() const { return end - begin; }
};

// Cuts count rows into pages: first rows, then further rows on each next page. Always at least one
// range (empty when there are no rows).
QList<RowRange> pageRanges(int count, int first = 22, int further = 28);

// A copy of the rows, each with the key "index" = its position in the list from 1, as text.
Rows numberRows(const Rows &rows);

// The cell text of a stored value: kNoneText for NULL, "" or "null", else the value as text.
QString textOrNone(const QVariant &value);

// The table-document builder: paints the printed documents on any paged device (a QPdfWriter for the
// file, a QPrinter for printing), right to left, with the document fonts.
//
// Every length is in points from the top-left corner of the page, whatever the device's resolution;
// text sizes are whole points. Alignments are on the page: Qt::AlignRight is the right edge, also for
// Arabic text. A text that starts with a negative number keeps its minus sign in front.
// The builder keeps a cursor: each add… call places its block at the cursor, inside the margins,
// and moves the cursor below it; a block that no longer fits starts a new page first. Documents
// with a layout of their own (the receipt) paint through painter() and the draw… helpers at any
// place and move the cursor with setCursor().
//
// A table document (other margins: PageFormat::withMargins; other paging or header colour: TableStyle):
//     TableDocument doc(device, PageFormat::standard(paper));
//     if (!doc.isActive())
//         return false;
//     doc.addHeaderBlock(header);                         // with its rule inset 98
//     doc.addText(QStringLiteral("…"), TextStyle{});
//     doc.addRule(50);
//     TableStyle style;
//     style.reserveBelowFirstPart = 17;                   // the closing rule below
//     doc.addPagedTable(table, style, [&] { doc.addRule(98); });
//     return doc.finish();
class TableDocument
{
public:
    // Sets the device's page (paper, portrait, the whole sheet paintable) and starts painting.
    TableDocument(QPagedPaintDevice &device, const PageFormat &format);
    ~TableDocument();

    TableDocument(const TableDocument &) = delete;
    TableDocument &operator=(const TableDocument &) = delete;

    // False when the device could not be painted on (a file that cannot be written).
    bool isActive() const;

    // Ends painting and writes the document out; false when that failed.
    bool finish();

    const PageFormat &format() const { return m_format; }

    QSizeF pageSize() const { return m_format.pageSize(); }

    QRectF contentRect() const;

    int pageCount() const { return m_pageCount; }

    qreal cursor() const { return m_cursor; }

    void setCursor(qreal y) { m_cursor = y; }

    qreal spaceLeft() const;

    // Starts a new page; the cursor goes to the top margin.
    void newPage();

    // Starts a new page when less than height is left on this one (and this page is not empty).
    void ensureSpace(qreal height);

    // Flow blocks, placed at the cursor across the width between the margins.
    void addHeaderBlock(const HeaderBlock &header);
    // A horizontal line inset from both margins, with space above and below.
    void addRule(qreal inset, qreal thickness = 1, const QColor &color = QColor(0x9E, 0x9E, 0x9E), qreal spacing = 8);
    // A line of mixed runs, wrapped when wider than the content, with space below.
    void addLine(const TextLine &line, Qt::Alignment alignment = Qt::AlignHCenter, qreal spacing = 4);
    void addText(const QString &text, const TextStyle &style, Qt::Alignment alignment = Qt::AlignHCenter,
                 qreal spacing = 4);
    // One line that never wraps: a text too wide is made smaller, then cut with "…".
    void addTextLine(const QString &text, const TextStyle &style, Qt::Alignment alignment = Qt::AlignHCenter,
                     qreal spacing = 4);
    // The height that addLine (or addText) takes for a line, with its spacing.
    qreal lineBlockHeight(const TextLine &line, qreal spacing = 4) const;
    void addSpace(qreal height);
    void addImage(const QImage &image, const QSizeF &size, Qt::Alignment alignment = Qt::AlignHCenter);
    void addQrCode(const QrCode &code, qreal size, Qt::Alignment alignment = Qt::AlignHCenter);

    // The whole table at the cursor: its first part with style.firstPageRows rows on this page, then
    // parts of style.furtherPageRows rows, each on a new page under its own header row. Column widths
    // are the same on every page; rows get lower rather than spill over a page. When the first part
    // would not fit even so, it keeps the rows that do and the rest move on to the further pages; a
    // new page is started first only when not one row fits. Without rows only the header row is
    // drawn. afterFirstPart runs right after the first part, on its page, in the room the style keeps.
    void addPagedTable(const TableData &table, const TableStyle &style = {},
                       const std::function<void()> &afterFirstPart = {});

    // Painting at a given place; the cursor stays where it is.
    QPainter &painter() { return m_painter; }

    // Height of a line of runs laid out in the given width.
    qreal lineHeight(const TextLine &line, qreal width) const;
    qreal textWidth(const QString &text, const TextStyle &style) const;
    qreal textHeight(const TextStyle &style) const;
    // A line of runs in rect (wrapped to its width), aligned inside it.
    void drawLine(const TextLine &line, const QRectF &rect, Qt::Alignment alignment = Qt::AlignCenter);
    // One line of text in rect; shrinkToFit makes it smaller, then cut with "…", rather than overflow.
    void drawText(const QString &text, const TextStyle &style, const QRectF &rect,
                  Qt::Alignment alignment = Qt::AlignCenter, bool shrinkToFit = true);
    // The image stretched to fill rect.
    void drawImage(const QImage &image, const QRectF &rect);

private:
    QList<qreal> columnWidths(const TableData &table, const TableStyle &style, qreal width,
                              QHash<QString, qreal> &measured) const;
    void drawTablePart(const TableData &table, const TableStyle &style, const QList<qreal> &widths,
                       QHash<QString, qreal> &measured, RowRange range, qreal rowHeight);
    void drawFitted(const QString &text, const TextStyle &style, const QRectF &rect, Qt::Alignment alignment,
                    qreal naturalWidth);

    QPagedPaintDevice &m_device;
    PageFormat m_format;
    QPainter m_painter;
    qreal m_cursor = 0;
    int m_pageCount = 1;
};

} // namespace calvetra
