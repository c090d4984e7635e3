/*
 * Lays a document out from top to bottom on a paged device, in points and from right to left. A
 * cursor holds the height reached: the add methods for text, rules and pictures ask ensureSpace
 * for room, draw at the cursor and move it down, while the draw methods for text and images paint
 * in a given rectangle and leave it alone. Measuring and drawing share the same font and direction
 * helpers, so a measured size matches what is painted. The constructor opens the painter, so
 * isActive is checked before drawing and finish is called last.
 */
#include "print/TableDocument.h"

#include "print/DocumentFonts.h"
#include "print/QrCode.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QTextLayout>
#include <cmath>

namespace calvetra {

namespace {
constexpr qreal kSmallestShrink = 0.7; // a cell's text is never made smaller than this share of its size

// Right and left are meant on the page, also in right-to-left text.
Qt::Alignment absolute(Qt::Alignment alignment)
{
    // Qt swaps left and right in right-to-left text unless AlignAbsolute is set; centred and
    // vertical flags pass through as they are.
    if (alignment & (Qt::AlignLeft | Qt::AlignRight))
        alignment |= Qt::AlignAbsolute;
    return alignment;
}

QTextOption rightToLeftOption(Qt::Alignment alignment, QTextOption::WrapMode wrap)
{
    QTextOption option(absolute(alignment));
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(wrap);
    option.setUseDesignMetrics(true);
    return option;
}

// In right-to-left text a leading minus sign would be drawn after the digits.
QString directionSafe(const QString &text)
{
    // "-5" gets a left-to-right mark in front, while a lone "-" or "-x" stays as it is. A marked
    // text no longer starts with the minus, so passing it through again adds nothing.
    if (text.size() > 1 && (text[0] == QLatin1Char('-') || text[0] == QChar(0x2212)) && text[1].isDigit())
        return QChar(0x200E) + text;
    return text;
}

QFont fontOf(const TextStyle &style)
{
    return DocumentFonts::font(style.size, style.bold);
}

// Lays the runs out in the given width; returns the height of all lines.
qreal layOut(QTextLayout &layout, const TextLine &line, qreal width, Qt::Alignment alignment)
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const TextRun &run : line) {
        const QString runText = directionSafe(run.text);
        QTextLayout::FormatRange range;
        // The range counts the text with its mark: the runs "ab" and "-5" become 0 to 2 and 2 to
        // 5, three characters for the second.
        range.start = int(text.size());
        range.length = int(runText.size());
        range.format.setFont(fontOf(run.style));
        range.format.setForeground(run.style.color);
        formats.append(range);
        text += runText;
    }
    layout.setText(text);
    layout.setFont(line.isEmpty() ? fontOf(TextStyle{}) : fontOf(line.first().style));
    layout.setTextOption(
        rightToLeftOption(alignment & Qt::AlignHorizontal_Mask, QTextOption::WrapAtWordBoundaryOrAnywhere));
    layout.setFormats(formats);
    // Keeps the shaped glyphs, because drawLine draws this same layout right after measuring it.
    layout.setCacheEnabled(true);

    qreal height = 0;
    layout.beginLayout();
    for (QTextLine textLine = layout.createLine(); textLine.isValid(); textLine = layout.createLine()) {
        // The width comes first: it decides how much text the line takes, and its height is known
        // only after that.
        textLine.setLineWidth(width);
        textLine.setPosition(QPointF(0, height));
        height += textLine.height();
    }
    layout.endLayout();
    return height;
}
} // namespace

// 25 rows with 10 on the first page and 12 on the further ones give 0 to 10, 10 to 22 and 22 to
// 25. No rows still give one empty range, because the loop body runs once before the test. Sizes
// below 1 are raised to 1, otherwise the loop would not advance.
QList<RowRange> pageRanges(int count, int first, int further)
{
    first = qMax(1, first);
    further = qMax(1, further);
    QList<RowRange> ranges;
    int begin = 0;
    int size = first;
    do {
        const int end = qMin(count, begin + size);
        ranges.append(RowRange{begin, end});
        begin = end;
        size = further;
    } while (begin < count);
    return ranges;
}

Rows numberRows(const Rows &rows)
{
    Rows numbered = rows;
    for (qsizetype i = 0; i < numbered.size(); ++i)
        numbered[i].insert(QStringLiteral("index"), QString::number(i + 1));
    return numbered;
}

QString textOrNone(const QVariant &value)
{
    return isNullText(value) ? kNoneText : value.toString();
}

TableDocument::TableDocument(QPagedPaintDevice &device, const PageFormat &format)
    : m_device(device)
    , m_format(format)
{
    // The whole sheet is ours: the margins are kept by the layout below, not by the device.
    QPageLayout layout(format.qPageSize(), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
    // When the device cannot be opened, the painter stays inactive and nothing below runs;
    // isActive is how the caller learns of it.
    if (!m_painter.begin(&device))
        return;
    // A printer may still keep its own unprintable border; paint in page coordinates anyway.
    const QRectF paintRect = device.pageLayout().paintRect(QPageLayout::Point);
    // From here on one unit is a point: at 1200 dpi the scale is 1200 / 72, about 16.7 dots. The
    // shift follows the scale because paintRect is in points as well.
    m_painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    m_painter.translate(-paintRect.topLeft());
    m_painter.setLayoutDirection(Qt::RightToLeft);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_cursor = contentRect().top();
}

// Ends the painting also when a caller left early without finish. The answer of end is lost here,
// so a caller who needs it must use finish.
TableDocument::~TableDocument()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool TableDocument::isActive() const
{
    return m_painter.isActive();
}

// False when the painter never opened or has already ended, so a second call answers false too.
bool TableDocument::finish()
{
    return m_painter.isActive() && m_painter.end();
}

QRectF TableDocument::contentRect() const
{
    return QRectF(QPointF(0, 0), pageSize()).marginsRemoved(m_format.margins);
}

// Can fall below zero, since addSpace and the spacing after a line move the cursor without asking
// for room.
qreal TableDocument::spaceLeft() const
{
    return contentRect().bottom() - m_cursor;
}

// The painter keeps its scale and shift from page to page, so only the cursor has to go back to
// the top.
void TableDocument::newPage()
{
    m_device.newPage();
    ++m_pageCount;
    m_cursor = contentRect().top();
}

// A block taller than a whole page is drawn where it stands when the cursor is already at the top:
// a new page would give it no more room and leave an empty page behind.
void TableDocument::ensureSpace(qreal height)
{
    // A little slack: blocks sized to the exact room left must not tip over on rounding.
    if (height > spaceLeft() + 0.01 && m_cursor > contentRect().top() + 0.5)
        newPage();
}

// The width decides where the text wraps and so how high it gets; the alignment does not change
// the height, so centring stands for any other.
qreal TableDocument::lineHeight(const TextLine &line, qreal width) const
{
    QTextLayout layout;
    return layOut(layout, line, width, Qt::AlignHCenter);
}

qreal TableDocument::textWidth(const QString &text, const TextStyle &style) const
{
    QTextLayout layout(directionSafe(text), fontOf(style));
    layout.setTextOption(rightToLeftOption(Qt::AlignLeft, QTextOption::NoWrap));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // No width was set, so the text is not wrapped, and its natural width is read once the layout
    // is closed.
    layout.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0;
}

qreal TableDocument::textHeight(const TextStyle &style) const
{
    return QFontMetricsF(fontOf(style)).height();
}

void TableDocument::drawLine(const TextLine &line, const QRectF &rect, Qt::Alignment alignment)
{
    QTextLayout layout;
    const qreal height = layOut(layout, line, rect.width(), alignment);
    qreal top = rect.top();
    // Text higher than the rectangle gives a negative shift: 30 points centred in 20 start 5 above
    // it and end 5 below it.
    if (alignment & Qt::AlignVCenter)
        top += (rect.height() - height) / 2;
    else if (alignment & Qt::AlignBottom)
        top += rect.height() - height;
    layout.draw(&m_painter, QPointF(rect.left(), top));
}

void TableDocument::drawText(const QString &text, const TextStyle &style, const QRectF &rect, Qt::Alignment alignment,
                             bool shrinkToFit)
{
    // A natural width of 0 counts as fitting, so without shrinkToFit the text is drawn at its full
    // size and not cut.
    drawFitted(text, style, rect, alignment, shrinkToFit ? textWidth(text, style) : 0);
}

// naturalWidth is the width of the text at the size in style. The caller hands it in, so that
// table cells with the same text are measured only once.
void TableDocument::drawFitted(const QString &text, const TextStyle &style, const QRectF &rect, Qt::Alignment alignment,
                               qreal naturalWidth)
{
    if (text.isEmpty())
        return;
    TextStyle shown = style;
    QString content = directionSafe(text);
    // A text of 16 points that is 200 wide in a room of 150 is set in 12 points. At 400 wide the
    // share would be 6 points, so the lower bound of 11 holds instead; the text is measured again
    // at that size and ends in an ellipsis when it is still too wide.
    if (naturalWidth > rect.width()) {
        shown.size =
            qMax(std::floor(style.size * kSmallestShrink), std::floor(style.size * rect.width() / naturalWidth));
        if (textWidth(content, shown) > rect.width())
            content = QFontMetricsF(fontOf(shown)).elidedText(content, Qt::ElideRight, rect.width());
    }
    m_painter.setFont(fontOf(shown));
    m_painter.setPen(shown.color);
    m_painter.drawText(rect, content, rightToLeftOption(alignment, QTextOption::NoWrap));
}

void TableDocument::drawImage(const QImage &image, const QRectF &rect)
{
    // A null image leaves its rectangle empty, while addImage and the header block still keep the
    // room for it.
    if (!image.isNull())
        m_painter.drawImage(rect, image);
}

void TableDocument::addHeaderBlock(const HeaderBlock &header)
{
    const QRectF content = contentRect();
    qreal titleWidth =
        qMax(textWidth(header.title, header.titleStyle), textWidth(header.subtitle, header.subtitleStyle));
    qreal linesWidth =
        qMax(textWidth(header.firstLine, header.lineStyle), textWidth(header.secondLine, header.lineStyle));
    const qreal textRoom = content.width() - header.logoSize.width() - 2 * header.gap;
    // With a room of 400, a title of 300 beside lines of 150 is cut to 250, and lines of 300
    // beside a title of 150 likewise. When both need more than 200, each gets 200.
    if (titleWidth + linesWidth > textRoom) {
        // The longer part gives way first; the other keeps its size while it needs half or less.
        if (linesWidth <= textRoom / 2)
            titleWidth = textRoom - linesWidth;
        else if (titleWidth <= textRoom / 2)
            linesWidth = textRoom - titleWidth;
        else
            titleWidth = linesWidth = textRoom / 2;
    }
    const qreal titleHeight = textHeight(header.titleStyle);
    const qreal subtitleHeight = textHeight(header.subtitleStyle);
    const qreal lineHeight = textHeight(header.lineStyle);
    const qreal height = qMax(header.logoSize.height(), qMax(titleHeight + subtitleHeight, 2 * lineHeight));
    ensureSpace(height);

    const qreal total = titleWidth + header.gap + header.logoSize.width() + header.gap + linesWidth;
    // The block is only as wide as its parts and stands centred on the content. This is its right
    // edge, which moves left as each part is placed.
    qreal right = content.center().x() + total / 2;
    const qreal top = m_cursor;

    // Right to left: the institute's name, the logo, then the document's two lines.
    qreal y = top + (height - titleHeight - subtitleHeight) / 2;
    drawText(header.title, header.titleStyle, QRectF(right - titleWidth, y, titleWidth, titleHeight));
    drawText(header.subtitle, header.subtitleStyle,
             QRectF(right - titleWidth, y + titleHeight, titleWidth, subtitleHeight));
    right -= titleWidth + header.gap;

    drawImage(header.logo,
              QRectF(QPointF(right - header.logoSize.width(), top + (height - header.logoSize.height()) / 2),
                     header.logoSize));
    right -= header.logoSize.width() + header.gap;

    y = top + (height - 2 * lineHeight) / 2;
    drawText(header.firstLine, header.lineStyle, QRectF(right - linesWidth, y, linesWidth, lineHeight));
    drawText(header.secondLine, header.lineStyle, QRectF(right - linesWidth, y + lineHeight, linesWidth, lineHeight));

    m_cursor = top + height;
    // A negative inset means no rule; 0 draws it across the whole content width.
    if (header.ruleInset >= 0)
        addRule(header.ruleInset);
}

void TableDocument::addRule(qreal inset, qreal thickness, const QColor &color, qreal spacing)
{
    ensureSpace(2 * spacing + thickness);
    const QRectF content = contentRect();
    // Read after ensureSpace, which may have moved the cursor to a new page. The pen paints half
    // its thickness on each side of y: with a spacing of 5 and a thickness of 0.8 the line lies
    // 5.4 below the cursor, which then moves down 10.8.
    const qreal y = m_cursor + spacing + thickness / 2;
    m_painter.setPen(QPen(color, thickness));
    m_painter.drawLine(QPointF(content.left() + inset, y), QPointF(content.right() - inset, y));
    m_cursor += 2 * spacing + thickness;
}

// The text wraps at the content width and moves to a new page as a whole, never split between
// lines. The spacing is left out of the room asked for, so a last line may end right at the bottom
// margin.
void TableDocument::addLine(const TextLine &line, Qt::Alignment alignment, qreal spacing)
{
    const QRectF content = contentRect();
    const qreal height = lineHeight(line, content.width());
    ensureSpace(height);
    drawLine(line, QRectF(content.left(), m_cursor, content.width(), height),
             (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    m_cursor += height + spacing;
}

void TableDocument::addText(const QString &text, const TextStyle &style, Qt::Alignment alignment, qreal spacing)
{
    addLine(TextLine{TextRun{text, style}}, alignment, spacing);
}

// Unlike addText this does not wrap: it takes the height of one line of the style, however long
// the text is.
void TableDocument::addTextLine(const QString &text, const TextStyle &style, Qt::Alignment alignment, qreal spacing)
{
    const QRectF content = contentRect();
    const qreal height = textHeight(style);
    ensureSpace(height);
    drawText(text, style, QRectF(content.left(), m_cursor, content.width(), height),
             (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    m_cursor += height + spacing;
}

// The same sum by which addLine moves the cursor for this line and spacing, for reserving room
// ahead.
qreal TableDocument::lineBlockHeight(const TextLine &line, qreal spacing) const
{
    return lineHeight(line, contentRect().width()) + spacing;
}

// Never starts a page itself; the next block does so when the room left has become too small.
void TableDocument::addSpace(qreal height)
{
    m_cursor += height;
}

namespace {
qreal alignedLeft(const QRectF &content, qreal width, Qt::Alignment alignment)
{
    if (alignment & Qt::AlignLeft)
        return content.left();
    if (alignment & Qt::AlignRight)
        return content.right() - width;
    return content.center().x() - width / 2;
}
} // namespace

void TableDocument::addImage(const QImage &image, const QSizeF &size, Qt::Alignment alignment)
{
    ensureSpace(size.height());
    drawImage(image, QRectF(QPointF(alignedLeft(contentRect(), size.width(), alignment), m_cursor), size));
    m_cursor += size.height();
}

void TableDocument::addQrCode(const QrCode &code, qreal size, Qt::Alignment alignment)
{
    ensureSpace(size);
    // A null code paints nothing here, yet the cursor still moves down by size.
    code.paint(m_painter, QRectF(alignedLeft(contentRect(), size, alignment), m_cursor, size, size));
    m_cursor += size;
}

// Answers widths that together fill the given width. The body widths measured on the way stay in
// measured, where drawTablePart looks them up.
QList<qreal> TableDocument::columnWidths(const TableData &table, const TableStyle &style, qreal width,
                                         QHash<QString, qreal> &measured) const
{
    const qsizetype columns = table.headers.size();
    QList<qreal> widths(columns, 1.0);
    // The flex shares count only when there is one for each header; otherwise the columns are
    // measured.
    if (style.columnFlex.size() == columns) {
        widths = style.columnFlex;
    } else {
        // Each column as wide as its widest text; many cells repeat ("لايوجد", the same class).
        for (qsizetype c = 0; c < columns; ++c)
            widths[c] = textWidth(table.headers[c], style.headerText);
        for (const QStringList &row : table.rows) {
            // A row may have fewer cells than there are headers; cells beyond the last header are
            // ignored.
            for (qsizetype c = 0; c < columns && c < row.size(); ++c) {
                auto found = measured.constFind(row[c]);
                if (found == measured.constEnd())
                    found = measured.insert(row[c], textWidth(row[c], style.bodyText));
                widths[c] = qMax(widths[c], *found);
            }
        }
        for (qreal &w : widths)
            w += 2 * style.cellPadding + 4;
    }
    qreal total = 0;
    for (const qreal w : widths)
        total += w;
    // Without columns, or with shares that add up to nothing, there is nothing to scale and the
    // division below would be by zero.
    if (total <= 0)
        return widths;
    // Stretches or squeezes all columns alike: 100, 50 and 50 in a width of 500 become 250, 125
    // and 125.
    for (qreal &w : widths)
        w *= width / total;
    return widths;
}

// Draws the header and the rows of range at the cursor without asking for room: addPagedTable has
// settled the page and the row height before. The cursor ends at the lower border.
void TableDocument::drawTablePart(const TableData &table, const TableStyle &style, const QList<qreal> &widths,
                                  QHash<QString, qreal> &measured, RowRange range, qreal rowHeight)
{
    const QRectF content = contentRect();
    const qreal top = m_cursor;
    const qreal bottom = top + style.headerHeight + range.count() * rowHeight;
    const qreal pad = style.cellPadding;

    m_painter.fillRect(QRectF(content.left(), top, content.width(), style.headerHeight), style.headerBackground);

    TextStyle body = style.bodyText;
    // Low rows lower the text size with them: a row of 14 with a padding of 2 leaves 10, so a body
    // of 12 points is set in 10.
    body.size = qMin(body.size, std::floor(rowHeight - 2 * pad));

    // Columns run from the right edge to the left.
    qreal right = content.right();
    for (qsizetype c = 0; c < widths.size(); ++c) {
        const qreal left = right - widths[c];
        drawText(table.headers.value(c), style.headerText,
                 QRectF(left + pad, top, widths[c] - 2 * pad, style.headerHeight));
        for (int r = range.begin; r < range.end; ++r) {
            const QString text = table.rows[r].value(c);
            // With flex shares no body text has been measured yet, so this fills the table on
            // first use, and later parts find the texts in it.
            auto found = measured.constFind(text);
            if (found == measured.constEnd())
                found = measured.insert(text, textWidth(text, style.bodyText));
            // The stored width belongs to the full body size: 120 at 12 points counts as 100 at 10
            // points.
            const qreal natural = *found * body.size / style.bodyText.size;
            const qreal y = top + style.headerHeight + (r - range.begin) * rowHeight;
            drawFitted(text, body, QRectF(left + pad, y + pad, widths[c] - 2 * pad, rowHeight - 2 * pad),
                       Qt::AlignCenter, natural);
        }
        right = left;
    }

    m_painter.setPen(QPen(style.borderColor, style.borderWidth));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(content.left(), top, content.width(), bottom - top));
    // Row 0 gives the line under the header. The last one would fall on the lower border, which
    // the frame has already drawn, so it is skipped.
    for (int r = 0; r <= range.count(); ++r) {
        const qreal y = top + style.headerHeight + r * rowHeight;
        if (y < bottom)
            m_painter.drawLine(QPointF(content.left(), y), QPointF(content.right(), y));
    }
    qreal x = content.right();
    for (qsizetype c = 0; c + 1 < widths.size(); ++c) {
        x -= widths[c];
        m_painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
    m_cursor = bottom;
}

void TableDocument::addPagedTable(const TableData &table, const TableStyle &style,
                                  const std::function<void()> &afterFirstPart)
{
    const int count = int(table.rows.size());
    QHash<QString, qreal> measured; // natural widths of the body texts, measured once
    const QList<qreal> widths = columnWidths(table, style, contentRect().width(), measured);
    // At least 1, because it divides the page height below and is the step of the last loop.
    const int further = qMax(1, style.furtherPageRows);

    // A further page holds its rows at the wished height, lower when that many would not fit.
    const qreal furtherRow = qMin(style.rowHeight, (contentRect().height() - style.headerHeight) / further);
    // The first page's rows may come down to the smallest readable row, or to the further pages' rows.
    const qreal smallestRow = style.bodyText.size * 1.2 + 2 * style.cellPadding;
    // The smaller of the two, so that rows which are already lower on the further pages may be as
    // low on the first.
    const qreal lowestRow = qMin(smallestRow, furtherRow);
    // Worked out at each call, since starting a new page below moves the cursor and changes the
    // room.
    const auto roomForRows = [&] { return spaceLeft() - style.headerHeight - style.reserveBelowFirstPart; };
    // The tiny addition keeps a quotient such as 9.9999999 from being rounded down to 9 rows.
    const auto rowsThatFit = [&] { return int(std::floor(roomForRows() / lowestRow + 1e-6)); };

    // The first part takes what fits of its rows here; the rest go on to the further pages. Only when
    // not one row (or, without rows, not the header and what follows) fits does it start a new page.
    int firstCount = qMin(count, qMax(1, style.firstPageRows));
    if (count > 0 ? rowsThatFit() < 1 : roomForRows() < 0)
        ensureSpace(contentRect().height());
    // One row is drawn even when a fresh page has no room for it, so the table always moves on.
    if (count > 0)
        firstCount = qMin(firstCount, qMax(1, rowsThatFit()));

    // When rows remain, the first part uses the height of the further pages so that all parts look
    // alike. Either height comes down to share the room: 30 rows of 25 in a room of 600 are drawn
    // 20 high.
    qreal firstRowHeight = firstCount < count ? furtherRow : style.rowHeight;
    if (firstCount > 0)
        firstRowHeight = qMin(firstRowHeight, roomForRows() / firstCount);
    drawTablePart(table, style, widths, measured, RowRange{0, firstCount}, firstRowHeight);
    // Called before any further page starts, while the cursor is just below the first part and the
    // room reserved there is still on the current page.
    if (afterFirstPart)
        afterFirstPart();

    // 50 rows with 20 in the first part and 25 a page go on as 20 to 45 and 45 to 50. When the
    // first part took them all, no page is added.
    for (int begin = firstCount; begin < count; begin += further) {
        newPage();
        drawTablePart(table, style, widths, measured, RowRange{begin, qMin(count, begin + further)}, furtherRow);
    }
}

} // namespace calvetra
