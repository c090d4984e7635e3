/*
 * Paints small line icons in code and returns them as QIcon objects. icon() prepares a transparent
 * canvas and draw() picks the strokes by name, using personShape() for the icons that contain a
 * figure. Coordinates are pixels of the 48 × 48 canvas with y growing downwards, so canvas size
 * and shapes must change together. Nothing is cached: each call paints again.
 */
#include "shell/ShellIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace calvetra::ShellIcons {

namespace {

// Draws a head and shoulders placed by the centre of the head. At scale 1 with the head at (24,
// 16), the head spans y 9 to 23 and the body stands on y 41 from x 10 to 38. Only the geometry
// scales; the pen keeps its width, so small figures look heavier.
void personShape(QPainter &p, const QPointF &head, qreal scale, bool filled, const QColor &color)
{
    p.setBrush(filled ? QBrush(color) : Qt::NoBrush);
    p.drawEllipse(head, 7 * scale, 7 * scale);
    QPainterPath body;
    const QPointF base = head + QPointF(0, 12 * scale);
    body.moveTo(base.x() - 14 * scale, base.y() + 13 * scale);
    // Both control points lie 2 above the base, but the curve stays below them: in the example
    // above they are at y 26 and the shoulders peak at 29.75, clear of the head.
    body.cubicTo(base.x() - 14 * scale, base.y() - 2 * scale, base.x() + 14 * scale, base.y() - 2 * scale,
                 base.x() + 14 * scale, base.y() + 13 * scale);
    body.closeSubpath();
    p.drawPath(body);
    // Callers go on drawing outlines with the same painter; a brush left set would fill their next
    // rectangle.
    p.setBrush(Qt::NoBrush);
}

// Compares the name with each known one. An unknown or empty name matches no branch and leaves the
// canvas transparent.
void draw(QPainter &p, const QString &name, const QColor &color)
{
    const QPen pen(color, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (name == QLatin1String("home") || name == QLatin1String("homeFilled")) {
        QPolygonF house({{24, 8}, {40, 22}, {36, 22}, {36, 40}, {12, 40}, {12, 22}, {8, 22}});
        if (name == QLatin1String("homeFilled"))
            p.setBrush(color);
        p.drawPolygon(house);
        p.setBrush(Qt::NoBrush);
        // The door needs white on the filled house, where the icon's own colour would vanish into
        // the fill.
        p.setPen(QPen(name == QLatin1String("homeFilled") ? Qt::white : color, 3));
        p.drawRect(QRectF(20, 29, 8, 11));
    } else if (name == QLatin1String("contactMail") || name == QLatin1String("contactPhone")) {
        p.drawRoundedRect(QRectF(5, 10, 38, 28), 4, 4);
        // At half scale the figure covers x 9 to 23, which leaves the card's other half, from x
        // 27, for the envelope or the text lines.
        personShape(p, QPointF(16, 20), 0.5, true, color);
        if (name == QLatin1String("contactMail")) {
            p.drawPolyline(QPolygonF({{27, 17}, {33, 22}, {39, 17}}));
            p.drawRect(QRectF(27, 17, 12, 9));
        } else {
            p.drawLine(QPointF(28, 18), QPointF(38, 18));
            p.drawLine(QPointF(28, 24), QPointF(38, 24));
            p.drawLine(QPointF(28, 30), QPointF(35, 30));
        }
    } else if (name == QLatin1String("person") || name == QLatin1String("personOutline")) {
        personShape(p, QPointF(24, 16), 1.0, name == QLatin1String("person"), color);
    } else if (name == QLatin1String("group")) {
        // The bodies span x 6.2 to 25.8 and 22.2 to 41.8, so they overlap slightly. The second has
        // no fill and is drawn last, so its outline crosses the first without hiding it.
        personShape(p, QPointF(16, 18), 0.7, true, color);
        personShape(p, QPointF(32, 18), 0.7, false, color);
    } else if (name == QLatin1String("backup")) {
        QPainterPath cloud;
        cloud.moveTo(14, 36);
        // The curve stays inside its control points: the left side reaches x 6.5 rather than 4,
        // and the top y 13 rather than 10.
        cloud.cubicTo(4, 36, 4, 22, 14, 22);
        cloud.cubicTo(16, 10, 34, 10, 35, 22);
        cloud.cubicTo(45, 22, 45, 36, 35, 36);
        cloud.closeSubpath();
        p.drawPath(cloud);
        p.drawLine(QPointF(24, 33), QPointF(24, 21));
        p.drawPolyline(QPolygonF({{19, 26}, {24, 21}, {29, 26}}));
    } else if (name == QLatin1String("info")) {
        p.drawEllipse(QRectF(6, 6, 36, 36));
        p.drawLine(QPointF(24, 22), QPointF(24, 34));
        // The pen adds to the dot's size: radius 1.5 plus half of 3.5 makes it 6.5 across.
        p.setBrush(color);
        p.drawEllipse(QPointF(24, 15), 1.5, 1.5);
    } else if (name == QLatin1String("dashboard")) {
        p.drawRect(QRectF(8, 8, 14, 18));
        p.drawRect(QRectF(26, 8, 14, 10));
        p.drawRect(QRectF(8, 30, 14, 10));
        p.drawRect(QRectF(26, 22, 14, 18));
    } else if (name == QLatin1String("findInPage")) {
        p.drawPolyline(QPolygonF({{30, 40}, {10, 40}, {10, 8}, {28, 8}, {38, 18}, {38, 28}}));
        p.drawEllipse(QRectF(17, 19, 11, 11));
        p.drawLine(QPointF(27, 29), QPointF(35, 37));
    } else if (name == QLatin1String("subject")) {
        p.drawLine(QPointF(8, 12), QPointF(40, 12));
        p.drawLine(QPointF(8, 20), QPointF(40, 20));
        p.drawLine(QPointF(8, 28), QPointF(40, 28));
        p.drawLine(QPointF(8, 36), QPointF(28, 36));
    } else if (name == QLatin1String("cyclone")) {
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. This arc
        // runs from 30° to 330° and is open on the right; the inner one runs from 210° round to
        // 150° and is open on the left.
        p.drawArc(QRectF(8, 8, 32, 32), 30 * 16, 300 * 16);
        p.drawArc(QRectF(15, 15, 18, 18), 210 * 16, 300 * 16);
        p.setBrush(color);
        p.drawEllipse(QPointF(24, 24), 2.5, 2.5);
    } else if (name == QLatin1String("subscriptions")) {
        p.drawLine(QPointF(12, 8), QPointF(36, 8));
        p.drawLine(QPointF(9, 14), QPointF(39, 14));
        p.drawRoundedRect(QRectF(6, 20, 36, 21), 3, 3);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{20, 25}, {30, 30.5}, {20, 36}}));
    } else if (name == QLatin1String("money")) {
        p.drawEllipse(QRectF(6, 6, 36, 36));
        QFont font;
        font.setPixelSize(26);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(6, 6, 36, 36), Qt::AlignCenter, QStringLiteral("$"));
    } else if (name == QLatin1String("book")) {
        p.drawRoundedRect(QRectF(11, 6, 26, 36), 2, 2);
        p.drawLine(QPointF(17, 6), QPointF(17, 42));
        p.drawLine(QPointF(22, 14), QPointF(32, 14));
    } else if (name == QLatin1String("shuffle")) {
        // This diagonal is drawn in two pieces with a gap between (18, 22) and (26, 28), so it
        // seems to pass under the unbroken one.
        p.drawLine(QPointF(8, 12), QPointF(18, 22));
        p.drawLine(QPointF(8, 36), QPointF(38, 10));
        p.drawLine(QPointF(26, 28), QPointF(38, 38));
        p.drawPolyline(QPolygonF({{30, 10}, {38, 10}, {38, 18}}));
        p.drawPolyline(QPolygonF({{30, 38}, {38, 38}, {38, 30}}));
    } else if (name == QLatin1String("payment")) {
        p.drawRoundedRect(QRectF(5, 11, 38, 27), 3, 3);
        p.drawLine(QPointF(5, 19), QPointF(43, 19));
        p.drawLine(QPointF(10, 30), QPointF(20, 30));
    } else if (name == QLatin1String("history")) {
        // The negative span runs clockwise, from 200° to 250° the long way round, leaving a 50°
        // opening at the lower left.
        p.drawArc(QRectF(8, 8, 32, 32), 200 * 16, -310 * 16);
        p.drawPolyline(QPolygonF({{6, 16}, {9.5, 22}, {15, 18}}));
        p.drawPolyline(QPolygonF({{24, 15}, {24, 24}, {30, 28}}));
    } else if (name == QLatin1String("checkCircle")) {
        p.drawEllipse(QRectF(6, 6, 36, 36));
        p.drawPolyline(QPolygonF({{15, 24}, {21, 30}, {33, 18}}));
    } else if (name == QLatin1String("telegram")) {
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{6, 23}, {42, 9}, {35, 40}, {24, 31}, {18, 37}, {18, 28}}));
        // The fold is drawn after the filled plane, since white shows only on top of it.
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 28), QPointF(35, 16));
    } else if (name == QLatin1String("picture") || name == QLatin1String("image")) {
        p.drawRoundedRect(QRectF(6, 8, 36, 32), 4, 4);
        p.drawPolyline(QPolygonF({{9, 36}, {19, 24}, {27, 32}, {31, 28}, {39, 36}}));
        p.setBrush(color);
        p.drawEllipse(QPointF(32, 17), 3, 3);
    } else if (name == QLatin1String("video")) {
        p.drawRoundedRect(QRectF(5, 11, 38, 26), 7, 7);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{20, 17}, {30, 24}, {20, 31}}));
    } else if (name == QLatin1String("numbers")) {
        p.drawLine(QPointF(18, 8), QPointF(14, 40));
        p.drawLine(QPointF(32, 8), QPointF(28, 40));
        p.drawLine(QPointF(9, 18), QPointF(40, 18));
        p.drawLine(QPointF(8, 30), QPointF(39, 30));
    }
}

} // namespace

// A name without a drawing gives a blank icon rather than a null one, so isNull() does not reveal
// a misspelt name.
QIcon icon(const QString &name, const QColor &color)
{
    // QIcon scales a pixmap down but not up, so 48 is also the largest size this icon can fill.
    QPixmap pixmap(48, 48);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, name, color);
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace calvetra::ShellIcons
