#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>

class QPainter;

namespace calvetra::paypaint {

// Text in a rectangle; right and left are meant on the screen, also for Arabic.
void text(QPainter *painter, const QRect &rect, const QString &text, Qt::Alignment alignment, const QColor &color,
          qreal scale = 1.0, bool bold = false, bool italic = false);

// A filled rounded rectangle.
void box(QPainter *painter, const QRect &rect, const QColor &color, qreal radius = 8);

// Small icons of the payment cards that the common glyphs lack: "person", "school", "wallet",
// "clock", "money", "pending", "receipt", "qr".
QIcon icon(const QString &name, const QColor &color);
void drawIcon(QPainter *painter, const QRect &rect, const QString &name, const QColor &color);

} // namespace calvetra::paypaint
