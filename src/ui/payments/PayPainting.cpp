/*
 * Drawing helpers for payment cards and buttons: elided text, filled rounded boxes and small line
 * icons. icon paints a glyph from shapes on a 48 by 48 canvas or passes common names on to AppBar.
 * drawIcon puts a cache in front of it for code that paints often.
 */
#include "payments/PayPainting.h"

#include "common/AppBar.h"
#include "text/Bidi.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace calvetra::paypaint {

void text(QPainter *painter, const QRect &rect, const QString &text, Qt::Alignment alignment, const QColor &color,
          qreal scale, bool bold, bool italic)
{
    painter->save();
    QFont font = painter->font();
    // The factor applies to the painter's current font: 10 points at 1.2 become 12. The restore at
    // the end undoes it, so repeated calls do not add up.
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    font.setItalic(italic);
    painter->setFont(font);
    painter->setPen(color);
    // Without AlignAbsolute, Qt swaps left and right in a right-to-left layout.
    if (alignment & (Qt::AlignLeft | Qt::AlignRight))
        alignment |= Qt::AlignAbsolute;
    // Measured after the font is set, so the cut fits the scaled or bold text. The reading
    // direction is then taken from the shortened text, which is what gets drawn.
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    painter->drawText(rect, int(alignment) | readingDirectionFlag(shown), shown);
    painter->restore();
}

void box(QPainter *painter, const QRect &rect, const QColor &color, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    painter->fillPath(path, color);
}

QIcon icon(const QString &name, const QColor &color)
{
    static const QStringList common{QStringLiteral("card"), QStringLiteral("delete"), QStringLiteral("print"),
                                    QStringLiteral("add"), QStringLiteral("edit")};
    if (common.contains(name))
        return AppBar::glyph(name, color);
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (name == QLatin1String("person")) {
        p.drawEllipse(QRectF(17, 8, 14, 14));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 180
        // * 16 from 0 is the upper half of the ellipse.
        p.drawArc(QRectF(10, 26, 28, 24), 0, 180 * 16);
    } else if (name == QLatin1String("school")) {
        p.drawPolygon(QPolygonF({QPointF(24, 10), QPointF(42, 19), QPointF(24, 28), QPointF(6, 19)}));
        p.drawLine(QPointF(14, 24), QPointF(14, 34));
        p.drawLine(QPointF(34, 24), QPointF(34, 34));
        // Starting at 180 * 16 draws the lower half instead.
        p.drawArc(QRectF(14, 26, 20, 12), 180 * 16, 180 * 16);
    } else if (name == QLatin1String("wallet")) {
        p.drawRoundedRect(QRectF(7, 13, 34, 24), 4, 4);
        p.drawRoundedRect(QRectF(28, 20, 13, 10), 3, 3);
    } else if (name == QLatin1String("clock")) {
        p.drawEllipse(QRectF(8, 8, 32, 32));
        p.drawPolyline(QPolygonF({QPointF(24, 14), QPointF(24, 24), QPointF(31, 28)}));
    } else if (name == QLatin1String("money")) {
        p.drawRoundedRect(QRectF(6, 14, 36, 20), 3, 3);
        p.drawEllipse(QPointF(24, 24), 5, 5);
    } else if (name == QLatin1String("pending")) {
        p.drawEllipse(QRectF(8, 8, 32, 32));
        // From here shapes are filled as well as outlined, which makes the dots solid.
        p.setBrush(color);
        for (int x : {16, 24, 32})
            p.drawEllipse(QPointF(x, 24), 1.5, 1.5);
    } else if (name == QLatin1String("receipt")) {
        p.drawPolyline(QPolygonF({QPointF(12, 40), QPointF(12, 8), QPointF(36, 8), QPointF(36, 40), QPointF(30, 36),
                                  QPointF(24, 40), QPointF(18, 36), QPointF(12, 40)}));
        p.drawLine(QPointF(18, 18), QPointF(30, 18));
        p.drawLine(QPointF(18, 26), QPointF(30, 26));
    } else if (name == QLatin1String("qr")) {
        // Three outlined squares take three corners; the two small filled ones below go in the
        // fourth.
        for (const QPointF &corner : {QPointF(8, 8), QPointF(28, 8), QPointF(8, 28)})
            p.drawRect(QRectF(corner, QSizeF(12, 12)));
        p.setBrush(color);
        p.drawRect(QRectF(30, 30, 4, 4));
        p.drawRect(QRectF(36, 36, 4, 4));
    }
    // A name that matches no branch gives a fully transparent icon, not a null one.
    return QIcon(pixmap);
}

void drawIcon(QPainter *painter, const QRect &rect, const QString &name, const QColor &color)
{
    // Cards repaint while scrolling; each icon is drawn once.
    static QHash<QString, QPixmap> cache;
    // The colour is part of the key with its alpha, so the same icon in two shades gets two
    // entries.
    const QString key = name + color.name(QColor::HexArgb);
    auto found = cache.constFind(key);
    if (found == cache.constEnd())
        found = cache.insert(key, icon(name, color).pixmap(48, 48));
    // The cached picture is scaled to the rectangle, so one entry serves each size.
    painter->drawPixmap(rect, *found);
}

} // namespace calvetra::paypaint
