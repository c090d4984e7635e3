/*
 * Turns text into a square of dark and light modules and draws it on a painter or into a picture.
 * The modules are copied out of libqrencode's symbol row by row, so the symbol can be freed at
 * once, and a null code keeps size 0 and paints nothing.
 */
#include "print/QrCode.h"

#include <QPainter>
#include <QPainterPath>
#include <memory>
#include <qrencode.h>

namespace calvetra {

QrCode QrCode::encode(const QString &text)
{
    QrCode code;
    if (text.isEmpty())
        return code;
    const QByteArray utf8 = text.toUtf8();
    // 8-bit hint: every text goes in as bytes; digits-only texts still get the numeric mode.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> symbol(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!symbol)
        return code;
    code.m_size = symbol->width;
    code.m_modules.resize(qsizetype(code.m_size) * code.m_size);
    for (qsizetype i = 0; i < code.m_modules.size(); ++i)
        code.m_modules[i] = symbol->data[i] & 1; // bit 0: dark module
    return code;
}

void QrCode::paint(QPainter &painter, const QRectF &target, const QColor &color) const
{
    if (isNull())
        return;
    // The shorter side sets the module, and drawing starts at the top left corner: 21 modules in
    // 105 by 84 are 4 units each and leave 21 units free on the right.
    const qreal module = qMin(target.width(), target.height()) / m_size;
    // One path of horizontal runs, filled once: no hairline seams between neighbouring modules.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < m_size; ++y) {
        int x = 0;
        while (x < m_size) {
            if (!isDark(x, y)) {
                ++x;
                continue;
            }
            // A row of dark, dark, light, dark gives two rectangles, two modules and one module
            // wide.
            const int start = x;
            while (x < m_size && isDark(x, y))
                ++x;
            path.addRect(
                QRectF(target.left() + start * module, target.top() + y * module, (x - start) * module, module));
        }
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}

QImage QrCode::toImage(int moduleSize, int quietModules) const
{
    // For 21 modules of 4 pixels and 4 quiet modules the side is (21 + 8) * 4 = 116 pixels, and
    // the symbol starts at pixel 16.
    const int side = (m_size + 2 * quietModules) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const qreal offset = quietModules * moduleSize;
    paint(painter, QRectF(offset, offset, m_size * moduleSize, m_size * moduleSize));
    return image;
}

} // namespace calvetra
