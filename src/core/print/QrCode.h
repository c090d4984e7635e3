#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace calvetra {

// A QR code symbol (made with libqrencode, error correction level M): a square of modules.
class QrCode
{
public:
    QrCode() = default;

    // The symbol of the text as UTF-8; a null code when the text is empty or too long for a symbol.
    static QrCode encode(const QString &text);

    bool isNull() const { return m_size == 0; }

    // Modules per side, without the quiet zone.
    int size() const { return m_size; }

    bool isDark(int x, int y) const { return m_modules.at(y * m_size + x); }

    // Paints the dark modules filling target (a square, any units) as one shape, without a quiet
    // zone: leave white space around it.
    void paint(QPainter &painter, const QRectF &target, const QColor &color = Qt::black) const;

    // A black-on-white picture with a quiet zone of quietModules on each side.
    QImage toImage(int moduleSize, int quietModules = 4) const;

private:
    int m_size = 0;
    QList<bool> m_modules;
};

} // namespace calvetra
