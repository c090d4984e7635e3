/*
 * Plays a timed greeting and then hands the window to MyHomePageWindows. Each animation writes one
 * member and asks for a repaint, and paintEvent derives the whole picture from those members and
 * the current size, so a resize needs no extra work. The timers count from construction, not from
 * the first time the screen is shown.
 */
#include "shell/SplashScreen.h"

#include "common/Navigator.h"
#include "shell/MyHomePageWindows.h"
#include "shell/Theme.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace calvetra {

namespace {
// The usual "ease" curve: a quick start that settles gently.
QEasingCurve ease()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // QEasingCurve needs the last segment to end at (1, 1).
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QColor primaryAt(qreal opacity)
{
    QColor color = Theme::primary();
    color.setAlphaF(float(opacity));
    return color;
}
} // namespace

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent)
    , m_icon(QStringLiteral(":/assets/images/icon.png"))
{
    setObjectName(QStringLiteral("SplashScreen"));

    QVariantAnimation *font = animate(80, 20, 2000, ease(), &m_fontSize);
    // animate() connected its own slot first, so m_fontSize already holds the new value here. The
    // limit of 30 is passed when 50 of the 60 pixels of shrinking are done.
    connect(font, &QVariantAnimation::valueChanged, this, [this] {
        const bool centred = m_fontSize <= 30;
        if (centred != m_gradientCentred) {
            m_gradientCentred = centred;
            // Starting from the current value avoids a jump, and the flag above keeps this from
            // starting again at every step.
            animate(m_gradientToCentre, centred ? 1 : 0, 450, QEasingCurve::Linear, &m_gradientToCentre);
        }
    });
    animate(0, 1, 700, QEasingCurve::Linear, &m_welcomeOpacity);

    QTimer::singleShot(1000, this, [this] {
        // These start from whatever the members hold now, so the picture moves on without a break.
        // The box animation is due to end at 3700 ms, after handOver() has begun at 3000 ms.
        animate(m_dropDivisor, 1.06, 1600, QEasingCurve::OutCubic, &m_dropDivisor);
        animate(m_boxDivisor, 2, 2700, QEasingCurve::InOutCubic, &m_boxDivisor);
        animate(m_cardOpacity, 1, 1100, QEasingCurve::Linear, &m_cardOpacity);
    });
    QTimer::singleShot(3000, this, &SplashScreen::handOver);
}

// Target must point to a member of this screen: the connection ends with the screen, so it is not
// written to afterwards. The returned animation deletes itself when it stops, so callers may use
// it at once but must not keep it.
QVariantAnimation *SplashScreen::animate(qreal from, qreal to, int ms, const QEasingCurve &curve, qreal *target)
{
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, target](const QVariant &value) {
        *target = value.toReal();
        update();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void SplashScreen::handOver()
{
    // The new page registers as the close listener in its constructor, so from here on closing the
    // window brings up the exit question.
    PageTransition(new MyHomePageWindows);
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal w = width();
    const qreal h = height();
    p.fillRect(rect(), Theme::primary());

    // The seven-colour gradient, swinging from the corner diagonal to a point at the centre.
    const QPointF centre(w / 2, h / 2);
    const qreal t = m_gradientToCentre;
    // At t = 1 both ends would meet at the centre and the gradient would have no length, so a flat
    // colour takes over just before. On 800 × 600 with t = 0.5 the ends are (600, 150) and (200,
    // 450).
    if (t < 0.999) {
        const QPointF start = QPointF(w, 0) + (centre - QPointF(w, 0)) * t;
        const QPointF end = QPointF(0, h) + (centre - QPointF(0, h)) * t;
        QLinearGradient gradient(start, end);
        const QList<QColor> colors = {primaryAt(0.8), primaryAt(1), primaryAt(0.2), QColor(Qt::transparent),
                                      primaryAt(1),   primaryAt(1), primaryAt(0.8)};
        // Seven colours give stops at i / 6, from 0 to 1; the cast keeps the division from being
        // whole-numbered.
        for (int i = 0; i < colors.size(); ++i)
            gradient.setColorAt(qreal(i) / (colors.size() - 1), colors.at(i));
        p.fillRect(rect(), gradient);
    } else {
        p.fillRect(rect(), primaryAt(0.8));
    }

    // The greeting, below a space of the height divided by the drop divisor.
    QFont welcome(QStringLiteral("Tajawal"));
    welcome.setBold(true);
    // A font's pixel size must be above zero.
    welcome.setPixelSize(qMax(1, qRound(m_fontSize)));
    p.setFont(welcome);
    p.setOpacity(m_welcomeOpacity);
    p.setPen(Qt::white);
    // A smaller divisor means a lower greeting: at a height of 600, the final 1.06 puts its top
    // near 566.
    const qreal top = h / m_dropDivisor;
    p.drawText(QRectF(0, top, w, h), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("أهلا بكم"));

    // The white card with the icon and the name.
    const qreal side = w > 600 ? w / (m_boxDivisor + 1) + 200 : w / m_boxDivisor + 50;
    const QRectF card(centre.x() - side / 2, centre.y() - side / 2, side, side);
    // This opacity also covers the icon and the name below, so they fade in together with the
    // card.
    p.setOpacity(m_cardOpacity);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 30, 30);

    const qreal iconSide = w * 0.3;
    QFont name = font();
    name.setPixelSize(qMax(1, qRound(w * 0.05)));
    const qreal nameHeight = QFontMetricsF(name).height();
    // Icon and name are centred as one block. Both follow the window's width, not the card's: at
    // 800 the icon is 240 wide and the name 40 pixels high.
    const qreal blockTop = centre.y() - (iconSide + nameHeight) / 2;
    // Without the picture its space stays empty and the name keeps its place.
    if (!m_icon.isNull())
        p.drawPixmap(QRectF(centre.x() - iconSide / 2, blockTop, iconSide, iconSide).toRect(), m_icon);
    p.setFont(name);
    p.setPen(Theme::primary());
    p.setLayoutDirection(Qt::RightToLeft);
    p.drawText(QRectF(0, blockTop + iconSide, w, nameHeight), Qt::AlignCenter, QStringLiteral("Calvetra"));
}

} // namespace calvetra
