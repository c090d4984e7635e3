#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

namespace calvetra {

// One thing painted on a card: a text, a filled box or a divider. Card delegates lay a card out
// as a list of pieces, paint the list, and hand the same list to tests, which read the texts.
struct CardPiece
{
    enum Kind { Text, Box, Line };

    Kind kind = Text;
    QRect rect;
    QString text;
    QColor color;
    int align = Qt::AlignRight; // right and left are absolute
    bool bold = false;
    qreal scale = 1.0;
    int radius = 0;

    static CardPiece label(const QRect &rect, const QString &text, const QColor &color, int align = Qt::AlignRight,
                           bool bold = false, qreal scale = 1.0);
    static CardPiece box(const QRect &rect, const QColor &color, int radius = 8);
    static CardPiece line(const QRect &rect, const QColor &color);
};

// Paints the pieces in order; texts right to left, elided when they do not fit.
void paintPieces(QPainter *painter, const QList<CardPiece> &pieces);

// The texts of the pieces, in painting order.
QStringList pieceTexts(const QList<CardPiece> &pieces);

} // namespace calvetra
