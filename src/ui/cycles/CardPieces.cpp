/*
 * Builds, paints and lists the simple pieces a card is made of. The factory functions set what
 * their kind needs and leave the other fields at their defaults. paintPieces() draws a list in
 * order, so a background box has to come before the text on it, while pieceTexts() reads the same
 * list without a painter.
 */
#include "cycles/CardPieces.h"

#include <QPainter>
#include <QPainterPath>

namespace calvetra {

CardPiece CardPiece::label(const QRect &rect, const QString &text, const QColor &color, int align, bool bold,
                           qreal scale)
{
    CardPiece piece;
    piece.kind = Text;
    piece.rect = rect;
    piece.text = text;
    piece.color = color;
    piece.align = align;
    piece.bold = bold;
    piece.scale = scale;
    return piece;
}

CardPiece CardPiece::box(const QRect &rect, const QColor &color, int radius)
{
    CardPiece piece;
    piece.kind = Box;
    piece.rect = rect;
    piece.color = color;
    piece.radius = radius;
    return piece;
}

CardPiece CardPiece::line(const QRect &rect, const QColor &color)
{
    CardPiece piece;
    piece.kind = Line;
    piece.rect = rect;
    piece.color = color;
    return piece;
}

void paintPieces(QPainter *painter, const QList<CardPiece> &pieces)
{
    painter->save();
    // Makes texts run from right to left. This direction would also mirror left and right
    // alignment, which is why the drawing below adds AlignAbsolute.
    painter->setLayoutDirection(Qt::RightToLeft);
    const QFont base = painter->font();
    for (const CardPiece &piece : pieces) {
        switch (piece.kind) {
        case CardPiece::Box: {
            QPainterPath path;
            path.addRoundedRect(QRectF(piece.rect), piece.radius, piece.radius);
            painter->fillPath(path, piece.color);
            break;
        }
        case CardPiece::Line:
            painter->fillRect(piece.rect, piece.color);
            break;
        case CardPiece::Text: {
            // Starts from the base font for each text, so bold and scale do not carry over to the
            // next piece.
            QFont font = base;
            font.setBold(piece.bold);
            if (piece.scale != 1.0)
                font.setPointSizeF(base.pointSizeF() * piece.scale);
            painter->setFont(font);
            painter->setPen(piece.color);
            // Measured after setFont(), so the cut fits the bold or scaled font in use.
            const QString shown = painter->fontMetrics().elidedText(piece.text, Qt::ElideRight, piece.rect.width());
            painter->drawText(piece.rect, piece.align | Qt::AlignAbsolute | Qt::AlignVCenter, shown);
            break;
        }
        }
    }
    painter->setFont(base);
    painter->restore();
}

// Gives the full texts; shortening happens during painting and never changes a piece.
QStringList pieceTexts(const QList<CardPiece> &pieces)
{
    QStringList texts;
    for (const CardPiece &piece : pieces) {
        if (piece.kind == CardPiece::Text)
            texts << piece.text;
    }
    return texts;
}

} // namespace calvetra
