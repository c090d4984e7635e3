#include "common/BusyState.h"

#include "common/AppBar.h"
#include "common/PlainLabel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace calvetra {

namespace {

const QString kVeilName = QStringLiteral("busyVeil");

// Covers its host, following its size, and takes the clicks meant for it while the work runs.
class BusyVeil : public QWidget
{
public:
    explicit BusyVeil(QWidget *host)
        : QWidget(host)
    {
        setObjectName(kVeilName);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(
            QStringLiteral("#busyVeil { background: rgba(255, 255, 255, 190); }"
                           " #busyPanel { background: white; border: 1px solid #E0E0E0; border-radius: 14px; }"));
        // The circle and the words sit on a card of their own, clear of the screen's texts behind.
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("busyPanel"));
        panel->setAttribute(Qt::WA_StyledBackground);
        auto *inside = new QVBoxLayout(panel);
        inside->setContentsMargins(28, 18, 28, 18);
        inside->setSpacing(10);
        inside->addWidget(new ProgressIndicator(panel), 0, Qt::AlignCenter);
        QLabel *text = plainLabel(QStringLiteral("جار التحميل…"), panel);
        text->setObjectName(QStringLiteral("busyText"));
        text->setAlignment(Qt::AlignCenter);
        QFont font = text->font();
        font.setBold(true);
        text->setFont(font);
        inside->addWidget(text);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(panel, 0, Qt::AlignCenter);
        setGeometry(host->rect());
        host->installEventFilter(this);
        raise();
        show();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }

    // The cursor goes with the veil, also when the host closes before the work had its turn.
    ~BusyVeil() override { QGuiApplication::restoreOverrideCursor(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
};

} // namespace

QWidget *busyVeil(const QWidget *host)
{
    return host ? host->findChild<QWidget *>(kVeilName, Qt::FindDirectChildrenOnly) : nullptr;
}

bool runWhenBusyShown(QWidget *host, std::function<void()> work)
{
    if (!host || busyVeil(host))
        return false;
    QPointer<QWidget> veil = new BusyVeil(host);
    if (host->isVisible())
        veil->repaint();
    // The event loop gets to put the veil on the screen before the work holds it up.
    QTimer::singleShot(0, host, [veil, work = std::move(work)] {
        // Gone once the work ends, even when it throws.
        const auto removeVeil = qScopeGuard([veil] { delete veil.data(); });
        work();
    });
    return true;
}

} // namespace calvetra
