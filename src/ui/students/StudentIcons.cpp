/*
 * Draws small line icons in code, so that one shape can be produced in whatever colour a screen
 * asks for. icon() picks a shape by its name, paints it on a transparent square and wraps the
 * result in a QIcon. A name it does not know is passed to the common glyphs of AppBar, so callers
 * can use one function for both sets.
 */
#include "students/StudentIcons.h"

#include "common/AppBar.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace calvetra::StudentIcons {

namespace {

// Replaces the painter's pen and does not restore it, so it has to be the last stroke of an icon.
void crossOut(QPainter &p, const QColor &color)
{
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(40, 40));
}

} // namespace

// Coordinates are pixels on a 48 by 48 canvas with y growing downwards. The shapes keep a margin
// from the edge so that the thick pen is not cut off. Names are compared exactly, including case.
QIcon icon(const QString &name, const QColor &color)
{
    QPixmap pixmap(48, 48);
    // A new QPixmap has undefined content, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPolygonF funnel({{8, 10}, {40, 10}, {28, 25}, {28, 38}, {20, 42}, {20, 25}});
    if (name == QLatin1String("filter")) {
        // The painter starts without a brush, so the other shapes stay outlines; this is the one
        // that is filled.
        p.setBrush(color);
        p.drawPolygon(funnel);
    } else if (name == QLatin1String("filterOff")) {
        p.drawPolygon(funnel);
        crossOut(p, color);
    } else if (name == QLatin1String("searchOff")) {
        p.drawEllipse(QRectF(10, 10, 20, 20));
        p.drawLine(QPointF(27, 27), QPointF(38, 38));
        crossOut(p, color);
    } else if (name == QLatin1String("person")) {
        p.drawEllipse(QPointF(24, 16), 7, 7);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. 180 *
        // 16 is the upper half of the ellipse, which makes the shoulders.
        p.drawArc(QRectF(10, 26, 28, 24), 0, 180 * 16);
    } else if (name == QLatin1String("phone")) {
        p.drawRoundedRect(QRectF(12, 8, 24, 32), 6, 6);
        p.drawLine(QPointF(20, 14), QPointF(28, 14));
    } else if (name == QLatin1String("mobile")) {
        p.drawRoundedRect(QRectF(15, 6, 18, 36), 4, 4);
        // With the round pen cap, a single point becomes a dot as wide as the pen.
        p.drawPoint(QPointF(24, 36));
    } else if (name == QLatin1String("location")) {
        QPainterPath pin;
        pin.moveTo(24, 42);
        // The two curves mirror each other about x = 24, meeting at the top (24, 6) and at the tip
        // (24, 42).
        pin.cubicTo(8, 24, 12, 6, 24, 6);
        pin.cubicTo(36, 6, 40, 24, 24, 42);
        p.drawPath(pin);
        p.drawEllipse(QPointF(24, 19), 5, 5);
    } else if (name == QLatin1String("school")) {
        p.drawPolygon(QPolygonF({{4, 18}, {24, 8}, {44, 18}, {24, 28}}));
        p.drawPolyline(QPolygonF({{12, 22}, {12, 34}, {24, 40}, {36, 34}, {36, 22}}));
    } else if (name == QLatin1String("pause")) {
        p.drawEllipse(QRectF(6, 6, 36, 36));
        p.drawLine(QPointF(20, 16), QPointF(20, 32));
        p.drawLine(QPointF(28, 16), QPointF(28, 32));
    } else if (name == QLatin1String("exit")) {
        p.drawPolyline(QPolygonF({{24, 8}, {8, 8}, {8, 40}, {24, 40}}));
        p.drawLine(QPointF(18, 24), QPointF(42, 24));
        p.drawPolyline(QPolygonF({{34, 16}, {42, 24}, {34, 32}}));
    } else if (name == QLatin1String("grade")) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners, 36 degrees apart, alternate between radius 18 and 8. For i = 0 the
            // angle is -90 degrees, giving the top point (24, 7); i = 1 gives the inner corner
            // near (28.7, 18.5).
            const double r = i % 2 ? 8 : 18;
            const double a = (i * 36 - 90) * 3.14159265 / 180.0;
            star << QPointF(24 + r * std::cos(a), 25 + r * std::sin(a));
        }
        p.drawPolygon(star);
    } else if (name == QLatin1String("calendar") || name == QLatin1String("calendarEdit")) {
        p.drawRoundedRect(QRectF(8, 10, 32, 30), 4, 4);
        p.drawLine(QPointF(8, 19), QPointF(40, 19));
        p.drawLine(QPointF(16, 6), QPointF(16, 13));
        p.drawLine(QPointF(32, 6), QPointF(32, 13));
        if (name == QLatin1String("calendarEdit"))
            p.drawLine(QPointF(18, 34), QPointF(30, 24));
    } else if (name == QLatin1String("scanner")) {
        p.drawPolyline(QPolygonF({{8, 16}, {8, 8}, {16, 8}}));
        p.drawPolyline(QPolygonF({{32, 8}, {40, 8}, {40, 16}}));
        p.drawPolyline(QPolygonF({{40, 32}, {40, 40}, {32, 40}}));
        p.drawPolyline(QPolygonF({{16, 40}, {8, 40}, {8, 32}}));
        p.drawLine(QPointF(14, 24), QPointF(34, 24));
    } else if (name == QLatin1String("shuffle")) {
        p.drawLine(QPointF(8, 14), QPointF(38, 34));
        p.drawLine(QPointF(8, 34), QPointF(38, 14));
        p.drawPolyline(QPolygonF({{32, 10}, {38, 14}, {34, 20}}));
        p.drawPolyline(QPolygonF({{34, 28}, {38, 34}, {32, 38}}));
    } else if (name == QLatin1String("sort")) {
        p.drawLine(QPointF(8, 14), QPointF(40, 14));
        p.drawLine(QPointF(8, 24), QPointF(30, 24));
        p.drawLine(QPointF(8, 34), QPointF(20, 34));
    } else if (name == QLatin1String("saveAs")) {
        p.drawRoundedRect(QRectF(8, 8, 32, 32), 3, 3);
        p.drawRect(QRectF(16, 8, 14, 10));
        p.drawLine(QPointF(26, 36), QPointF(38, 24));
    } else {
        p.end();
        return AppBar::glyph(name, color);
    }
    return QIcon(pixmap);
}

} // namespace calvetra::StudentIcons
