/*
 * Draws a two-part pie with its legend into a pixmap. degreePie() first settles the legend's font,
 * because the legend's height decides how much room is left for the disc, then paints the disc and
 * finally the legend in the band below it. The reading direction mirrors the legend but not the
 * slices.
 */
#include "dashboard/DegreePie.h"

#include <QFontMetrics>
#include <QPainter>

namespace calvetra {

namespace {

// QPainter counts angles in sixteenths of a degree from three o'clock, so a full circle is 5760
// and the top is 1440. The smallest slice is 2 degrees, or 32.
constexpr int kFullCircle = 360 * 16;
constexpr int kTop = 90 * 16;
constexpr int kSliver = 2 * 16;
constexpr int kMarker = 6;
constexpr int kMarkerGap = 4;
constexpr int kItemGap = 12;

struct LegendItem
{
    QString text;
    QColor colour;
};

// Listed in reading order; paintLegend() walks it from the reading side.
const LegendItem kLegend[] = {{QStringLiteral("تم الإرسال"), kSentColour},
                              {QStringLiteral("لم يتم الإرسال"), kNotSentColour}};

int legendWidth(const QFontMetrics &metrics)
{
    // Starts with the one gap between the two items. Texts of 50 and 70 pixels give 12 + 60 + 80 =
    // 152.
    int width = kItemGap;
    for (const LegendItem &item : kLegend)
        width += kMarker + kMarkerGap + metrics.horizontalAdvance(item.text);
    return width;
}

// A large system font would push the legend past the picture's sides: smaller type instead.
QFont legendFont(QFont font, int width)
{
    // Begins at 7 points and stops at 5, even if the legend is still wider than the picture less 8
    // pixels.
    font.setPointSize(7);
    while (font.pointSize() > 5 && legendWidth(QFontMetrics(font)) > width - 8)
        font.setPointSize(font.pointSize() - 1);
    return font;
}

void paintLegend(QPainter &painter, const QRect &band, Qt::LayoutDirection direction)
{
    const QFontMetrics metrics(painter.font());
    const bool rtl = direction == Qt::RightToLeft;
    const int total = legendWidth(metrics);
    // The pen walks in reading order: from the right end of the legend when right to left.
    int pen = rtl ? band.center().x() + total / 2 : band.center().x() - total / 2;
    for (const LegendItem &item : kLegend) {
        const int textWidth = metrics.horizontalAdvance(item.text);
        const int markerLeft = rtl ? pen - kMarker : pen;
        painter.fillRect(QRect(markerLeft, band.center().y() - kMarker / 2, kMarker, kMarker), item.colour);
        const int textLeft = rtl ? markerLeft - kMarkerGap - textWidth : markerLeft + kMarker + kMarkerGap;
        painter.setPen(QColor(0x21, 0x21, 0x21));
        painter.drawText(QRect(textLeft, band.top(), textWidth, band.height()), Qt::AlignCenter, item.text);
        // With texts of 50 and 70 in a band 170 wide, the pen starts at 84 - 76 = 8 and moves by
        // 72 to 80; right to left it goes from 160 to 88.
        const int advance = kMarker + kMarkerGap + textWidth + kItemGap;
        pen += rtl ? -advance : advance;
    }
}

} // namespace

QPixmap degreePie(qint64 sent, qint64 notSent, int size, const QFont &font, Qt::LayoutDirection direction)
{
    const qreal ratio = 2;
    QPixmap picture(QSize(size, size) * ratio);
    // Set before painting starts, so all coordinates below are in `size` units and not in the
    // doubled pixels.
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(direction);

    painter.setFont(legendFont(font, size));
    const int legendHeight = painter.fontMetrics().height() + 16;
    // For size 170 and a legend 30 high, 140 remain: the disc is 123.2 across, 23.4 from the side
    // and 8.4 from the top.
    const qreal above = size - legendHeight;
    const qreal diameter = above * 0.88;
    const QRectF disc((size - diameter) / 2, (above - diameter) / 2, diameter, diameter);

    // A negative count is treated as none.
    sent = qMax<qint64>(0, sent);
    notSent = qMax<qint64>(0, notSent);
    painter.setPen(Qt::NoPen);
    if (sent == 0 || notSent == 0) {
        // One whole disc: a pie of one slice would show a seam at the top.
        painter.setBrush(sent > 0 ? kSentColour : notSent > 0 ? kNotSentColour : kNoStudentsColour);
        painter.drawEllipse(disc);
    } else {
        const double share = double(sent) / (double(sent) + double(notSent));
        // 1 sent among 1000 would give 6 units and is raised to 32; the upper bound does the same
        // for the other slice.
        const int span = qBound(kSliver, qRound(kFullCircle * share), kFullCircle - kSliver);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(kSentColour);
        // Negative spans run clockwise. The second slice starts where the first ends and takes the
        // exact remainder, so the two close the circle.
        painter.drawPie(disc, kTop, -span);
        painter.setBrush(kNotSentColour);
        painter.drawPie(disc, kTop - span, -(kFullCircle - span));
    }

    paintLegend(painter, QRect(0, size - legendHeight, size, legendHeight), direction);
    // The painter would still be active during the return, so it is ended before the picture is
    // handed over.
    painter.end();
    return picture;
}

} // namespace calvetra
