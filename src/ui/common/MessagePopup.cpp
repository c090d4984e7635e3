#include "common/MessagePopup.h"

#include "common/PlainLabel.h"
#include "shell/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

namespace calvetra {

namespace {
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
    place();
    show();
    raise();
}

QString MessagePopup::text() const
{
    return m_label->text();
}

MessagePopup *MessagePopup::current()
{
    return shown();
}

bool MessagePopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        place();
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void MessagePopup::place()
{
    QWidget *host = parentWidget();
    const int width = qMin(host->width() - 24, 720);
    const int height = qMax(52, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    setGeometry((host->width() - width) / 2, host->height() - height - 16, width, height);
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
