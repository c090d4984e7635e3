#include "subscriptions/SubscribeManagement.h"

#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "common/CardList.h"
#include "common/ListBody.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "db/DatabaseManager.h"
#include "shell/ScreenLinks.h"
#include "subscriptions/SubscribeAdd.h"
#include "subscriptions/SubscribeCardDelegate.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {

QToolButton *floatingButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(AppBar::glyph(QStringLiteral("add"), Qt::white));
    button->setIconSize(QSize(22, 22));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumSize(96, 60);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: #673AB7; color: white; border-radius: 16px;"
                                         " padding: 6px 10px; }"
                                         "QToolButton:hover { background: #5E35B1; }"));
    return button;
}

} // namespace

SubscribeManagement::SubscribeManagement(const QString &studentId, QWidget *parent)
    : QWidget(parent)
    , m_studentId(studentId)
{
    setObjectName(QStringLiteral("SubscribeManagement"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("الاشتراك في الدورات"), this);
    bar->addRefreshAction([this] { getData(); });
    layout->addWidget(bar);

    m_body = new ListBody(QStringLiteral("لايوجد بيانات حالياً"), this);
    layout->addWidget(m_body, 1);
    m_list = m_body->list();
    m_delegate = new SubscribeCardDelegate(m_list);
    m_list->setCardDelegate(m_delegate);
    connect(m_list, &CardListView::buttonClicked, this, [this](const QString &id, int row) {
        if (id == QLatin1String("cancel"))
            confirmDelete(row);
    });

    m_actions = new QWidget(this);
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(12);
    auto *addSubscriber = floatingButton("addSubscribeButton", QStringLiteral("أضافة مشترك"), m_actions);
    auto *addPayment = floatingButton("addPayButton", QStringLiteral("أضافة دفع"), m_actions);
    actions->addWidget(addSubscriber);
    actions->addWidget(addPayment);
    connect(addSubscriber, &QToolButton::clicked, this, [this] { openOnTop(new SubscribeAdd(m_studentId)); });
    connect(addPayment, &QToolButton::clicked, this, [this] { openOnTop(ScreenLinks::payAdd(m_studentId)); });

    getData();
}

void SubscribeManagement::getData()
{
    m_loading = true;
    m_body->showState(true);
    try {
        // Years of subscriptions: the cards are read a page at a time as they come into view.
        m_list->rowModel()->setPagedRows([studentId = m_studentId](int offset, int limit) {
            try {
                return DatabaseManager::instance().getAllSubscribes(studentId, limit, offset);
            } catch (const std::exception &error) {
                if (offset == 0)
                    throw;
                qDebug().noquote() << QString(QStringLiteral("e=") + QString::fromUtf8(error.what()));
                return Rows();
            }
        });
    } catch (const std::exception &error) {
        // The previous list stays.
        qDebug().noquote() << QString(QStringLiteral("e=") + QString::fromUtf8(error.what()));
    }
    m_loading = false;
    m_body->showState(false);
}

const Rows &SubscribeManagement::rows()
{
    return m_list->rowModel()->allRows();
}

void SubscribeManagement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_actions->adjustSize();
    m_actions->move(width() - m_actions->width() - 20, height() - m_actions->height() - 20);
    m_actions->raise();
}

void SubscribeManagement::openOnTop(QWidget *screen)
{
    if (Route *route = SlideRightRoute(screen))
        connect(route, &Route::closed, this, &SubscribeManagement::getData);
}

void SubscribeManagement::confirmDelete(int row)
{
    if (row < 0 || row >= m_list->rowModel()->rowCount())
        return;
    const Row subscription = m_list->rowModel()->rowAt(row);
    const qint64 id = subscription.value(QStringLiteral("subscribe_id")).toLongLong();
    auto *sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("deleteSheet"));
    sheet->addLine(QStringLiteral("هل انت متاكد من عملية الحذف"));
    sheet->addDivider();
    sheet->addLine(QStringLiteral("أسم الطالب : ") + subscription.value(QStringLiteral("student")).toString());
    sheet->addDivider();
    QPushButton *confirm =
        sheet->addButton(QStringLiteral("حذف الان"), AppBar::glyph(QStringLiteral("delete"), Qt::white));
    confirm->setObjectName(QStringLiteral("deleteNowButton"));
    connect(confirm, &QPushButton::clicked, this, [this, sheet, confirm, id] {
        if (m_deleting)
            return;
        m_deleting = true;
        confirm->setEnabled(false);
        int deleted = 0;
        try {
            deleted = DatabaseManager::instance().deleteSubscribe(id);
        } catch (const std::exception &error) {
            qDebug().noquote() << QString::fromUtf8(error.what());
        }
        m_deleting = false;
        if (deleted > 0) {
            showMessage(QStringLiteral("تم الحذف بنجاح"), this);
            getData();
            sheet->dismiss();
        } else {
            showMessage(QStringLiteral("لم يتم حذف بنجاح"), this);
            confirm->setEnabled(true);
        }
    });
    sheet->open();
}

} // namespace calvetra
