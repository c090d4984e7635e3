/*
 * Draws a translucent bar, builds its buttons from icons painted in code, and turns mouse events
 * on the bar into window moves. A press starts a move at once on a normal window, but on a
 * maximised one it only arms a restore that the first real movement carries out. If the system
 * does not take over the move, the bar moves the window itself until the button is released. The
 * maximise icon follows the window through an event filter that showEvent installs on it.
 */
#include "shell/CustomWindowTitleBar.h"

#include "common/PlainLabel.h"
#include "shell/WindowControl.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace calvetra {

namespace {
std::function<void()> &iconAction()
{
    // One action shared by every bar, so it can be set before or after the bars are built. It is
    // empty until then, and the click handler tests it because calling an empty std::function
    // throws.
    static std::function<void()> action;
    return action;
}

QIcon drawnIcon(const std::function<void(QPainter &, const QRectF &)> &draw)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    // The shape gets a 20-pixel square centred in the 48-pixel pixmap (14 + 20 + 14), which comes
    // to about 9 pixels once the button shows the icon at 22.
    draw(painter, QRectF(14, 14, 20, 20));
    return QIcon(pixmap);
}

QToolButton *windowButton(QWidget *parent, const QString &name, const QIcon &icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    // The button has no text, so a screen reader needs the name given here.
    button->setAccessibleName(tip);
    // Out of the Tab chain: Tab then Space must never restore or close the window unseen; the
    // window's own shortcuts stay.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; }"
                                         "QToolButton:hover { background: rgba(255,255,255,40); border-radius: 4px; }"));
    return button;
}
} // namespace

CustomWindowTitleBar::CustomWindowTitleBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomWindowTitleBar"));
    setFixedHeight(50);
    // Its own direction, so the window buttons stay on the same side whatever screen is on top.
    setLayoutDirection(Qt::RightToLeft);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);

    auto *icon = new QToolButton(this);
    icon->setObjectName(QStringLiteral("titleBarIcon"));
    icon->setIcon(QIcon(QStringLiteral(":/assets/images/icon.png")));
    icon->setIconSize(QSize(34, 34));
    icon->setAutoRaise(true);
    icon->setFocusPolicy(Qt::NoFocus);
    icon->setCursor(Qt::PointingHandCursor);
    icon->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    connect(icon, &QToolButton::clicked, this, [] {
        if (iconAction())
            iconAction()();
    });
    layout->addWidget(icon);
    layout->addSpacing(10);

    auto *name = plainLabel(QStringLiteral("Calvetra"), this);
    name->setObjectName(QStringLiteral("titleBarName"));
    QFont font = name->font();
    font.setPointSizeF(16.5); // 22 logical pixels
    name->setFont(font);
    name->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(name);
    layout->addStretch(1);

    auto *minimize = windowButton(this, QStringLiteral("minimizeButton"),
                                  drawnIcon([](QPainter &p, const QRectF &r) {
                                      p.drawLine(r.bottomLeft() - QPointF(0, 4), r.bottomRight() - QPointF(0, 4));
                                  }),
                                  QStringLiteral("تصغير"));
    // Created without an icon on purpose: updateMaximizeIcon takes a null icon to mean that
    // nothing has been drawn yet.
    m_maximize = windowButton(this, QStringLiteral("maximizeButton"), QIcon(), QStringLiteral("تكبير"));
    auto *close = windowButton(this, QStringLiteral("closeButton"), drawnIcon([](QPainter &p, const QRectF &r) {
                                   p.drawLine(r.topLeft(), r.bottomRight());
                                   p.drawLine(r.topRight(), r.bottomLeft());
                               }),
                               QStringLiteral("إغلاق"));
    layout->addWidget(minimize);
    layout->addWidget(m_maximize);
    layout->addWidget(close);

    connect(minimize, &QToolButton::clicked, this, [this] { WindowControl::minimize(window()); });
    connect(m_maximize, &QToolButton::clicked, this, [this] {
        WindowControl::toggleMaximize(window());
        updateMaximizeIcon();
    });
    connect(close, &QToolButton::clicked, this, [this] { window()->close(); });
    updateMaximizeIcon();
}

void CustomWindowTitleBar::setIconAction(std::function<void()> action)
{
    iconAction() = std::move(action);
}

void CustomWindowTitleBar::updateMaximizeIcon()
{
    const bool maximized = window() && WindowControl::isMaximized(window());
    // Called on every resize of the window, so it redraws only when the state has changed. The
    // null test forces the first drawing, since m_maximizedOnIcon starts as false and would
    // otherwise match a window that is not maximised.
    if (!m_maximize->icon().isNull() && maximized == m_maximizedOnIcon)
        return;
    m_maximizedOnIcon = maximized;
    m_maximize->setToolTip(maximized ? QStringLiteral("استعادة") : QStringLiteral("تكبير"));
    m_maximize->setIcon(drawnIcon([maximized](QPainter &p, const QRectF &r) {
        if (maximized) {
            // Two overlapping windows: the front one is a 15-pixel square at the lower left, from
            // (14, 19) to (29, 34). The polyline then traces only the part of the back one that
            // shows behind it, from (19, 19) round by the top right to (29, 29).
            p.drawRect(r.adjusted(0, 5, -5, 0));
            p.drawPolyline(QPolygonF({r.topLeft() + QPointF(5, 5), r.topLeft() + QPointF(5, 0), r.topRight(),
                                      r.bottomRight() - QPointF(0, 5), r.bottomRight() - QPointF(5, 5)}));
        } else {
            p.drawRect(r);
        }
    }));
}

void CustomWindowTitleBar::showEvent(QShowEvent *event)
{
    // Every bar follows the window's own state, whichever bar (or key) changed it; a bar made
    // before its screen was put into the window learns its window only now.
    if (m_watched != window()) {
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = window();
        m_watched->installEventFilter(this);
    }
    updateMaximizeIcon();
    QWidget::showEvent(event);
}

bool CustomWindowTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only looks at the event and passes it on, so the window still handles its own resizes and
    // property changes.
    if (watched == m_watched && (event->type() == QEvent::Resize || event->type() == QEvent::DynamicPropertyChange))
        updateMaximizeIcon();
    return QWidget::eventFilter(watched, event);
}

void CustomWindowTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x67, 0x3A, 0xB7, 200));
}

void CustomWindowTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    updateMaximizeIcon();
    // Kept in global coordinates, because positions relative to the bar would shift as the window
    // moves.
    m_pressPos = event->globalPosition().toPoint();
    if (WindowControl::isMaximized(window())) {
        // Restored only once the mouse really moves, so a click or a double click leaves it be.
        m_restorePending = true;
        return;
    }
    // When the system takes the move, no flag is set and mouseMoveEvent has nothing to do.
    // Otherwise the offset from the window corner to the mouse is kept for moving by hand.
    if (!WindowControl::startSystemMove(window())) {
        m_dragging = true;
        m_dragOffset = m_pressPos - window()->frameGeometry().topLeft();
    }
}

void CustomWindowTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->globalPosition().toPoint();
    // The distance is the sum of both axes: from (100, 10) to (107, 13) it is 7 + 3 = 10, which
    // starts the drag at Qt's default threshold of 10. The flag is cleared first so that one press
    // restores only once.
    if (m_restorePending && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_restorePending = false;
        restoreUnder(pos);
        if (!WindowControl::startSystemMove(window())) {
            m_dragging = true;
            m_dragOffset = pos - window()->frameGeometry().topLeft();
        }
        return;
    }
    // With the window at (400, 300) and a press at (500, 320), the offset is (100, 20), so a mouse
    // at (550, 350) puts the window at (450, 330).
    if (m_dragging)
        window()->move(pos - m_dragOffset);
}

void CustomWindowTitleBar::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    m_restorePending = false;
}

void CustomWindowTitleBar::restoreUnder(const QPoint &globalPos)
{
    QWidget *top = window();
    const QRect before = top->frameGeometry();
    // The same point of the bar stays under the mouse, in proportion across the narrower window.
    const double across = before.width() > 0 ? double(m_pressPos.x() - before.x()) / before.width() : 0.5;
    const int down = m_pressPos.y() - before.y();
    WindowControl::restore(top);
    const QRect after = top->frameGeometry();
    // A press at x 1440 on a window 1920 wide and starting at 0 gives 0.75. If the restored width
    // is 1000, the left edge goes 750 pixels left of the mouse. The height of the press within the
    // window is kept in pixels, as the bar's height does not change.
    top->move(globalPos.x() - int(across * after.width()), globalPos.y() - down);
}

void CustomWindowTitleBar::mouseDoubleClickEvent(QMouseEvent *)
{
    // The base class is not called, because its version would treat the second click as another
    // press and could start a move.
    WindowControl::toggleMaximize(window());
    updateMaximizeIcon();
}

} // namespace calvetra
