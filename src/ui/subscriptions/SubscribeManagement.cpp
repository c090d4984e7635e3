/*
 * Lists subscriptions as cards, for one student or, with an empty student id, without such a
 * choice, and offers two corner buttons that open the forms for a new subscription and a new
 * payment. The base screen supplies the list and calls back into load() for the data and
 * cardButton() for a press on a card. Rows are fetched page by page through a reader handed to the
 * model. The student id given at construction goes to the reader and to both forms.
 */
#include "subscriptions/SubscribeManagement.h"

#include "common/AppBar.h"
#include "db/DatabaseManager.h"
#include "shell/ScreenLinks.h"
#include "subscriptions/SubscribeAdd.h"
#include "subscriptions/SubscribeCardDelegate.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QToolButton>

namespace calvetra {

namespace {

// The parent passed in owns the button, so the caller must not delete it.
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
    : ManageScreen(QStringLiteral("الاشتراك في الدورات"), QStringLiteral("لايوجد بيانات حالياً"),
                   QStringLiteral("subscribe_id"), parent)
    , m_studentId(studentId)
{
    setObjectName(QStringLiteral("SubscribeManagement"));
    addRefreshAction();
    list()->setObjectName(QStringLiteral("subscribeList"));
    m_delegate = new SubscribeCardDelegate(list());
    setCardDelegate(m_delegate);

    auto *corner = new QWidget(this);
    auto *actions = new QHBoxLayout(corner);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(12);
    auto *addSubscriber = floatingButton("addSubscribeButton", QStringLiteral("أضافة مشترك"), corner);
    auto *addPayment = floatingButton("addPayButton", QStringLiteral("أضافة دفع"), corner);
    actions->addWidget(addSubscriber);
    actions->addWidget(addPayment);
    setCornerWidget(corner);
    // The new screen gets the student this list is limited to; with an empty id it opens with no
    // student given.
    connect(addSubscriber, &QToolButton::clicked, this, [this] { openOnTop(new SubscribeAdd(m_studentId)); });
    connect(addPayment, &QToolButton::clicked, this, [this] { openOnTop(ScreenLinks::payAdd(m_studentId)); });
}

// The reader keeps its own copy of the student id, because the model may call it for further pages
// after this method has returned.
void SubscribeManagement::load(RowListModel *model)
{
    try {
        // Years of subscriptions: the cards are read a page at a time as they come into view.
        model->setPagedRows([studentId = m_studentId](int offset, int limit) {
            try {
                return DatabaseManager::instance().getAllSubscribes(studentId, limit, offset);
            } catch (const std::exception &error) {
                // A failure at offset 0 is passed on, so it is not mistaken for an empty list. At
                // a later offset, say 50, it is logged and answered with an empty page, which
                // keeps the cards already read.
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
}

const Rows &SubscribeManagement::rows()
{
    return list()->rowModel()->allRows();
}

void SubscribeManagement::cardButton(const QString &id, int row)
{
    // Drops other button ids and rows outside the list before the model is asked for one: with 5
    // rows only 0 to 4 pass.
    if (id != QLatin1String("cancel") || row < 0 || row >= list()->rowModel()->rowCount())
        return;
    const Row subscription = list()->rowModel()->rowAt(row);
    // The id is captured by value for the confirmation, since a row number could mean another
    // subscription once the list has changed.
    const qint64 subscribeId = subscription.value(QStringLiteral("subscribe_id")).toLongLong();
    // Success means that at least one row was deleted; a subscription that is already gone counts
    // as not deleted.
    confirmDelete(QStringLiteral("أسم الطالب : ") + subscription.value(QStringLiteral("student")).toString(),
                  [subscribeId] { return DatabaseManager::instance().deleteSubscribe(subscribeId) > 0; });
}

} // namespace calvetra
