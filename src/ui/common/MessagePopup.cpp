/*
 * Shows one message at a time as a child of the window, placed clear of that window's visible
 * buttons. showMessage() removes the old popup and makes the new one, which places, shows and
 * raises itself. Event filters then call place() again when the window resizes, gains a child or
 * shows a button. dismissStale() removes the popup on a change of screen, except while m_fresh is
 * set, which lasts until the event loop runs again.
 */
#include "common/MessagePopup.h"

#include "common/PlainLabel.h"
#include "shell/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace calvetra {

namespace {
// The QPointer turns null by itself when the popup is deleted, so pressing "موافق" needs no
// further bookkeeping.
QPointer<MessagePopup> &shown()
{
    static QPointer<MessagePopup> popup;
    return popup;
}
} // namespace

MessagePopup::MessagePopup(const QString &message, QWidget *host)
    : QWidget(host)
    , m_label(plainLabel(message, this))
{
    setObjectName(QStringLiteral("MessagePopup"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 10, 12, 10);
    m_label->setObjectName(QStringLiteral("messageText"));
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    // AlignAbsolute keeps the text on the right; a right-to-left layout would otherwise mirror
    // AlignRight to the left.
    m_label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    auto *ok = new QPushButton(QStringLiteral("موافق"), this);
    ok->setObjectName(QStringLiteral("messageOk"));
    ok->setFlat(true);
    ok->setCursor(Qt::PointingHandCursor);
    ok->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; padding: 4px 12px; }"
                                     "QPushButton:hover { background: rgba(255,255,255,40); border-radius: 4px; }"));
    connect(ok, &QPushButton::clicked, this, &QWidget::deleteLater);
    layout->addWidget(m_label, 1);
    layout->addWidget(ok);
    host->installEventFilter(this);
    // A form shows its buttons again once its save is over, often just after the message: the
    // popup moves out of their way when they appear.
    qApp->installEventFilter(this);
    place();
    show();
    raise();
    // Fresh until the action that showed it has finished.
    QTimer::singleShot(0, this, [this] { m_fresh = false; });
}

QString MessagePopup::text() const
{
    return m_label->text();
}

MessagePopup *MessagePopup::current()
{
    return shown();
}

void MessagePopup::dismissStale()
{
    MessagePopup *popup = shown();
    if (!popup || popup->m_fresh)
        return;
    // deleteLater() acts only when the event loop resumes, so the popup is hidden now and the
    // pointer cleared for current().
    popup->hide();
    popup->deleteLater();
    shown() = nullptr;
}

bool MessagePopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        place();
        raise();
    } else if (event->type() == QEvent::Show && qobject_cast<QAbstractButton *>(watched)) {
        const auto *button = static_cast<QWidget *>(watched);
        // Buttons of other windows do not matter, and the popup's own button must not make it
        // dodge itself.
        if (button->window() == parentWidget() && !isAncestorOf(button))
            place();
    }
    return QWidget::eventFilter(watched, event);
}

void MessagePopup::place()
{
    QWidget *host = parentWidget();
    // A host 1000 wide gives a width of 720 at x = 140; one 400 wide gives 376 at x = 12.
    const int width = qMin(host->width() - 24, 720);
    // The wrapped text decides the height; sizeHint() steps in when heightForWidth() has no
    // answer.
    const int height = qMax(52, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    const int x = (host->width() - width) / 2;
    const int bottom = host->height() - height - 16;

    // The screen's buttons (a form's "حفظ" is the same colour): the popup rises above any it would cover.
    QList<QRect> buttons;
    for (const QAbstractButton *button : host->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && !isAncestorOf(button))
            buttons.append(QRect(button->mapTo(host, QPoint(0, 0)), button->size()).adjusted(-4, -4, 4, 4));
    }
    // Each move up may land on another button, so the pass repeats until nothing is hit. With a
    // host 600 high and a popup of 52, y starts at 532; a button at 540 counts from 536, so y
    // becomes 536 - 52 = 484. Every move lowers y, so the loop ends.
    int y = bottom;
    for (bool moved = true; moved && y >= 0;) {
        moved = false;
        for (const QRect &button : buttons) {
            if (button.intersects(QRect(x, y, width, height))) {
                y = button.top() - height;
                moved = true;
            }
        }
    }
    // If no free place is left below the top edge, the popup goes back to the bottom and covers
    // what is there.
    setGeometry(x, y >= 0 ? y : bottom, width, height);
}

void MessagePopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, Theme::primary());
}

void showMessage(const QString &message, QWidget *screen)
{
    if (MessagePopup *old = shown()) {
        old->hide();
        old->deleteLater();
    }
    QWidget *host = screen ? screen->window() : nullptr;
    if (!host)
        return;
    shown() = new MessagePopup(message, host);
}

} // namespace calvetra
