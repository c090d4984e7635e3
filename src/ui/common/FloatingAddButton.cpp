/*
 * Draws a round button with a soft shadow and keeps it in the bottom right corner of its parent.
 * The button watches the parent through an event filter, so each resize of the parent leads back
 * to place(). The constructor uses the parent at once, so it must not be null.
 */
#include "common/FloatingAddButton.h"

#include "common/AppBar.h"
#include "shell/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace calvetra {

namespace {
constexpr int kSize = 56;
constexpr int kMargin = 18;
} // namespace

FloatingAddButton::FloatingAddButton(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("addButton"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setIcon(AppBar::glyph(QStringLiteral("add"), Theme::onPrimary()));
    setIconSize(QSize(26, 26));
    parent->installEventFilter(this);
    place();
    raise();
}

bool FloatingAddButton::eventFilter(QObject *watched, QEvent *event)
{
    // Raised once when made (after the screen's body); sheets opened later cover it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QToolButton::eventFilter(watched, event);
}

void FloatingAddButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    // Two pixels stay free on each side: the circle is 52 wide in the 56 box, and its shadow,
    // drawn 2 lower, still fits.
    circle.addEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    painter.fillPath(circle.translated(0, 2), QColor(0, 0, 0, 40));
    painter.fillPath(circle, underMouse() ? Theme::primary().lighter(115) : Theme::primary());
    const QRect iconRect((width() - iconSize().width()) / 2, (height() - iconSize().height()) / 2, iconSize().width(),
                         iconSize().height());
    icon().paint(&painter, iconRect);
}

void FloatingAddButton::place()
{
    const QWidget *host = parentWidget();
    // In a 400 x 700 parent this gives x = 400 - 56 - 18 = 326 and y = 700 - 56 - 18 = 626.
    move(host->width() - kSize - kMargin, host->height() - kSize - kMargin);
}

} // namespace calvetra
