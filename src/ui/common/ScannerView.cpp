/*
 * Paints the latest frame centred on black with an aiming square over it; setFrame keeps the image
 * and asks for a repaint, and a null frame leaves the widget black.
 */
#include "common/ScannerView.h"

#include <QPainter>

namespace calvetra {

ScannerView::ScannerView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scannerView"));
    setMinimumSize(320, 240);
}

void ScannerView::setFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void ScannerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    // A 640x480 frame in a 400x400 widget is shown at 400x300, 50 pixels from the top; the square
    // below then has a side of 300 * 3 / 5 = 180.
    const QSize shown = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);

    const int side = qMin(target.width(), target.height()) * 3 / 5;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRect(target.center() - QPoint(side / 2, side / 2), QSize(side, side)), 12, 12);
}

} // namespace calvetra
