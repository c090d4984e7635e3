/*
 * Lists payments as cards and leads to the screens that add, inspect or check them. getData hands
 * the list a function that fetches one page of rows at a time, so the screen itself keeps no copy
 * of the payments. Closing the details, the payment form or the cashier runs reloadInPlace, which
 * calls getData through the list. The Excel export does not use the cards: it runs its own query
 * on the database handle it is given.
 */
#include "payments/Pay.h"

#include "common/AppBar.h"
#include "common/CardList.h"
#include "common/ExcelExport.h"
#include "common/ListBody.h"
#include "common/Navigator.h"
#include "db/DatabaseManager.h"
#include "export/Sheets.h"
#include "export/TableExport.h"
#include "payments/Cashier.h"
#include "payments/PayCheck.h"
#include "payments/PayDetails.h"
#include "payments/PayPainting.h"
#include "payments/Pay_Add.h"
#include "payments/PaymentCard.h"
#include "shell/Theme.h"
#include "store/payments.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <SQLiteCpp/Statement.h>

namespace calvetra {

namespace {
// Used both for the button's fixed size and for its position in resizeEvent, so the two stay in
// step.
constexpr int kFabSize = 56;
} // namespace

// m_list is taken from m_body, so m_body must stay declared before m_list in the class: members
// are initialised in that order.
Pay::Pay(const QString &studentId, QWidget *parent)
    : QWidget(parent)
    , m_studentId(studentId)
    , m_body(new ListBody(QStringLiteral("لا يوجد بيانات"), this))
    , m_list(m_body->list())
    , m_add(new QToolButton(this))
{
    setObjectName(QStringLiteral("Pay"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("الدفع"), this);
    auto *check =
        new QPushButton(paypaint::icon(QStringLiteral("qr"), Theme::primary()), QStringLiteral("تحقق من فاتورة"), bar);
    check->setObjectName(QStringLiteral("checkButton"));
    check->setFlat(true);
    check->setCursor(Qt::PointingHandCursor);
    connect(check, &QPushButton::clicked, this, &Pay::openCheck);
    bar->actionsLayout()->addWidget(check);
    auto *cashier = new QPushButton(paypaint::icon(QStringLiteral("wallet"), Theme::primary()),
                                    QStringLiteral("أمين الصندوق"), bar);
    cashier->setObjectName(QStringLiteral("cashierButton"));
    cashier->setFlat(true);
    cashier->setCursor(Qt::PointingHandCursor);
    connect(cashier, &QPushButton::clicked, this, &Pay::openCashier);
    bar->actionsLayout()->addWidget(cashier);
    // The inner function captures a copy of the student id and not this screen, since it runs on
    // another thread.
    addExcelButton(bar, [this] {
        // Years of payments: read and written off the window's thread, row after row.
        exportToExcel(this, QStringLiteral("الدفع"),
                      [studentId = m_studentId](SQLite::Database &db, xlsx::Workbook &book) {
                          SQLite::Statement query = paymentsQuery(db, studentId, -1, 0);
                          xlsx::addQuerySheet(book, QStringLiteral("الدفعات"), xlsx::sheets::payments(), query);
                      });
    });
    bar->addRefreshAction([this] { reloadInPlace(); });
    layout->addWidget(bar);

    m_list->setCardDelegate(new PaymentCard(m_list));
    layout->addWidget(m_body, 1);
    connect(m_list, &CardListView::cardClicked, this, &Pay::openDetails);

    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setIcon(AppBar::glyph(QStringLiteral("add"), Qt::white));
    m_add->setIconSize(QSize(26, 26));
    m_add->setFixedSize(kFabSize, kFabSize);
    m_add->setToolTip(QStringLiteral("أضافة دفع"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }")
                             .arg(Theme::primary().name()));
    connect(m_add, &QToolButton::clicked, this, &Pay::openAdd);

    getData();
}

void Pay::getData()
{
    m_loading = true;
    m_body->showState(true);
    // Years of payments: the cards are read a page at a time as they come into view.
    m_list->rowModel()->setPagedRows([studentId = m_studentId](int offset, int limit) {
        // The list asks with the offset first, while the database call takes the limit first;
        // swapping them would still compile, as both are integers.
        return DatabaseManager::instance().getAllPayments(studentId, limit, offset);
    });
    m_loading = false;
    m_body->showState(false);
}

void Pay::reloadInPlace()
{
    // The pay_id column identifies the card to return to, since a row's position can shift when
    // payments are added or deleted.
    m_list->reloadInPlace(QStringLiteral("pay_id"), [this] { getData(); });
}

void Pay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is outside the layout and is placed by hand, 20 pixels from the right and bottom
    // edges: at a width of 800 its left edge is at 724.
    m_add->move(width() - kFabSize - 20, height() - kFabSize - 20);
    m_add->raise();
}

void Pay::openDetails(int row)
{
    // The row number comes from a click, so it is checked against the current row count before
    // rowAt uses it.
    if (row < 0 || row >= m_list->rowModel()->rowCount())
        return;
    // PayDetails keeps its own copy of the row, so a later reload of this list does not change
    // what it shows.
    Route *route = SlideRightRoute(new PayDetails(m_list->rowModel()->rowAt(row)));
    connect(route, &Route::closed, this, &Pay::reloadInPlace);
}

void Pay::openAdd()
{
    Route *route = SlideRightRoute(new Pay_Add(m_studentId));
    connect(route, &Route::closed, this, &Pay::reloadInPlace);
}

void Pay::openCashier()
{
    Route *route = SlideRightRoute(new Cashier);
    connect(route, &Route::closed, this, &Pay::reloadInPlace);
}

void Pay::openCheck()
{
    SlideRightRoute(new PayCheck);
}

} // namespace calvetra
