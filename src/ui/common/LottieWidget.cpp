/*
 * Loads a Lottie file into rlottie and plays it with a timer that runs only while the widget is
 * shown. Each tick advances m_frame and asks for a repaint; paintEvent() renders that frame into
 * m_image and draws it centred. If the file cannot be opened or parsed, m_animation stays null, no
 * timer starts and nothing is painted.
 */
#include "common/LottieWidget.h"

#include <QFile>
#include <QPainter>
#include <QTimerEvent>

#include <rlottie.h>

namespace calvetra {

LottieWidget::LottieWidget(const QString &resourcePath, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LottieWidget"));
    QFile file(resourcePath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray json = file.readAll();
        m_animation = rlottie::Animation::loadFromData(json.toStdString(), resourcePath.toStdString());
    }
    // 25 frames a second give 1000 / 25 = 40 ms; 120 would give 8, raised to 10. Without a usable
    // rate the default of 33 stays.
    if (m_animation && m_animation->frameRate() > 0)
        m_intervalMs = qMax(10, int(1000.0 / m_animation->frameRate()));
}

LottieWidget::~LottieWidget() = default;

int LottieWidget::frameCount() const
{
    return m_animation ? int(m_animation->totalFrame()) : 0;
}

QSize LottieWidget::sizeHint() const
{
    if (!m_animation)
        return {120, 120};
    size_t width = 0;
    size_t height = 0;
    m_animation->size(width, height);
    return {int(width), int(height)};
}

void LottieWidget::paintEvent(QPaintEvent *)
{
    if (!m_animation)
        return;
    const int side = qMin(width(), height());
    if (side <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(side * ratio), int(side * ratio));
    // The buffer is in device pixels: a side of 100 at ratio 1.5 needs 150 x 150. It is
    // reallocated only when that size changes.
    if (m_image.size() != pixels)
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(m_image.bits()), size_t(pixels.width()),
                             size_t(pixels.height()), size_t(m_image.bytesPerLine()));
    m_animation->renderSync(size_t(m_frame), surface);
    m_image.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QPoint((width() - side) / 2, (height() - side) / 2), m_image);
}

void LottieWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer || frameCount() <= 0)
        return;
    // After the last frame, say 59 of 60, (59 + 1) % 60 starts again at 0.
    m_frame = (m_frame + 1) % frameCount();
    update();
}

void LottieWidget::showEvent(QShowEvent *)
{
    if (!m_timer && m_animation)
        m_timer = startTimer(m_intervalMs);
}

void LottieWidget::hideEvent(QHideEvent *)
{
    if (m_timer)
        killTimer(m_timer);
    // Zero lets showEvent() start a new timer; m_frame is kept, so playback goes on where it
    // stopped.
    m_timer = 0;
}

} // namespace calvetra
