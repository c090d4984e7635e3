/*
 * Draws the shared icons, lays out a screen's header and animates the busy indicator. In the
 * header the title comes after the optional back arrow, and a stretch pushes the row of actions to
 * the far end. Each action button runs the callable it was given, and the refresh action shares
 * its callable with a keyboard shortcut. The indicator keeps a timer only between its show and
 * hide events.
 */
#include "common/AppBar.h"

#include "common/LeaveGuard.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "shell/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimerEvent>
#include <QToolButton>

namespace calvetra {

// Picks the drawing by name on a transparent 48 by 48 pixmap, twice the 24 pixel icon size the
// bar's buttons use. The coordinates below are in that 48 pixel square, and a new glyph should
// leave room for the 4 pixel pen.
QIcon AppBar::glyph(const QString &name, const QColor &color)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (name == QLatin1String("back")) {
        p.drawLine(QPointF(12, 24), QPointF(38, 24));
        p.drawPolyline(QPolygonF({QPointF(24, 11), QPointF(11, 24), QPointF(24, 37)}));
    } else if (name == QLatin1String("refresh")) {
        // QPainter counts arcs in sixteenths of a degree, counter-clockwise from three o'clock:
        // this one starts at 60 degrees and spans 290, which leaves a gap of 70 for the arrow
        // head.
        p.drawArc(QRectF(11, 11, 26, 26), 60 * 16, 290 * 16);
        p.drawPolyline(QPolygonF({QPointF(30, 6), QPointF(31, 14), QPointF(23, 15)}));
    } else if (name == QLatin1String("add")) {
        p.drawLine(QPointF(24, 10), QPointF(24, 38));
        p.drawLine(QPointF(10, 24), QPointF(38, 24));
    } else if (name == QLatin1String("menu")) {
        p.setBrush(color);
        for (int y : {12, 24, 36})
            p.drawEllipse(QPointF(24, y), 2.5, 2.5);
    } else if (name == QLatin1String("delete")) {
        p.drawRect(QRectF(15, 16, 18, 22));
        p.drawLine(QPointF(11, 14), QPointF(37, 14));
        p.drawLine(QPointF(20, 10), QPointF(28, 10));
    } else if (name == QLatin1String("edit")) {
        p.drawLine(QPointF(12, 36), QPointF(34, 14));
        p.drawLine(QPointF(10, 38), QPointF(16, 37));
    } else if (name == QLatin1String("search")) {
        p.drawEllipse(QRectF(10, 10, 20, 20));
        p.drawLine(QPointF(27, 27), QPointF(38, 38));
    } else if (name == QLatin1String("close")) {
        p.drawLine(QPointF(14, 14), QPointF(34, 34));
        p.drawLine(QPointF(34, 14), QPointF(14, 34));
    } else if (name == QLatin1String("print")) {
        p.drawRect(QRectF(10, 20, 28, 14));
        p.drawRect(QRectF(16, 10, 16, 10));
        p.drawRect(QRectF(16, 30, 16, 10));
    } else if (name == QLatin1String("eye")) {
        p.drawEllipse(QRectF(8, 15, 32, 18));
        p.setBrush(color);
        p.drawEllipse(QPointF(24, 24), 4, 4);
    } else if (name == QLatin1String("card")) {
        p.drawRoundedRect(QRectF(8, 12, 32, 24), 4, 4);
        p.drawLine(QPointF(8, 20), QPointF(40, 20));
    } else if (name == QLatin1String("check")) {
        p.drawPolyline(QPolygonF({QPointF(11, 25), QPointF(20, 34), QPointF(37, 14)}));
    }
    // A name that matches no branch gives a fully transparent icon, with no error.
    return QIcon(pixmap);
}

AppBar::AppBar(const QString &title, QWidget *screen, bool backArrow)
    : QWidget(screen)
    , m_title(plainLabel(title, this))
    , m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("AppBar"));
    setFixedHeight(56);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    if (backArrow) {
        auto *back = new QToolButton(this);
        back->setObjectName(QStringLiteral("backButton"));
        back->setIcon(glyph(QStringLiteral("back")));
        back->setIconSize(QSize(24, 24));
        back->setAutoRaise(true);
        back->setCursor(Qt::PointingHandCursor);
        // The screen is the context object, so the connection ends with it. It closes only if
        // confirmLeaving() agrees.
        connect(back, &QToolButton::clicked, screen, [screen] {
            if (confirmLeaving(screen))
                closeScreen(screen);
        });
        layout->addWidget(back);
    }
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    QFont font = m_title->font();
    // Relative to the inherited size: a 10 point font becomes 13.5.
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setBold(true);
    m_title->setFont(font);
    layout->addWidget(m_title);
    layout->addStretch(1);
    m_actions->setSpacing(4);
    layout->addLayout(m_actions);
}

void AppBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::centreTitle()
{
    // Out of the row, over the whole bar and under its buttons, so the ends do not push it aside.
    m_titleCentred = true;
    // While the layout still managed the title, its next pass would overwrite the geometry set
    // below.
    layout()->removeWidget(m_title);
    m_title->setAlignment(Qt::AlignCenter);
    // The title now spans the whole bar, so it must let clicks through, and lower() puts it
    // beneath the buttons.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setGeometry(rect());
    m_title->lower();
}

void AppBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout places a centred title any more, so it has to follow the bar's size by hand.
    if (m_titleCentred)
        m_title->setGeometry(rect());
}

QToolButton *AppBar::addAction(const QIcon &icon, const QString &tip, std::function<void()> action)
{
    auto *button = new QToolButton(this);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The lambda holds its own copy of the action, so the caller's may go away. An empty function
    // must not be passed, since it is called without a test.
    connect(button, &QToolButton::clicked, this, [action] { action(); });
    m_actions->addWidget(button);
    return button;
}

QToolButton *AppBar::addRefreshAction(std::function<void()> action)
{
    QToolButton *button = addAction(glyph(QStringLiteral("refresh")), QStringLiteral("تحديث"), action);
    button->setObjectName(QStringLiteral("refreshButton"));
    // Belongs to the bar's parent rather than the bar, so the key works while the focus is
    // anywhere in that widget or its children, and not in another screen.
    auto *shortcut =
        new QShortcut(QKeySequence::Refresh, parentWidget(), nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [action] { action(); });
    return button;
}

ProgressIndicator::ProgressIndicator(QWidget *parent, int size, const QColor &color)
    : QWidget(parent)
    , m_color(color.isValid() ? color : Theme::primary())
{
    setObjectName(QStringLiteral("ProgressIndicator"));
    setFixedSize(size, size);
}

void ProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A tenth of the width but at least 2: size 36 gives 3.6, size 16 gives 2.
    const qreal pen = qMax(2.0, width() / 10.0);
    p.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    // Inset by the pen width so that the round caps are not cut off. The arc covers 270 degrees,
    // and the negated start angle makes it turn clockwise as m_angle grows.
    p.drawArc(QRectF(rect()).adjusted(pen, pen, -pen, -pen), -m_angle * 16, 270 * 16);
}

void ProgressIndicator::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return;
    // Steps of 12 degrees make a full turn in 30 ticks, about one second at 33 ms each.
    m_angle = (m_angle + 12) % 360;
    update();
}

void ProgressIndicator::showEvent(QShowEvent *)
{
    // A value of 0 means that no timer runs; the test keeps a repeated show event from starting a
    // second one.
    if (!m_timer)
        m_timer = startTimer(33);
}

void ProgressIndicator::hideEvent(QHideEvent *)
{
    if (m_timer)
        killTimer(m_timer);
    // Cleared so that the next show event starts a timer again; m_angle stays, and the spin goes
    // on from there.
    m_timer = 0;
}

} // namespace calvetra
