/*
 * Shows the payment state of one cycle as cards, with the number of rows in the title. The
 * constructor builds the bar, the list and two floating buttons, then calls cycle_check, which the
 * refresh action runs again later. That method fills m_rows, and both the card list and the Excel
 * export take their data from there. The buttons lie outside the layout, so resizeEvent places
 * them.
 */
#include "payments/CyclesDashboard.h"

#include "common/AppBar.h"
#include "common/CardList.h"
#include "common/ExcelExport.h"
#include "common/Navigator.h"
#include "db/DatabaseManager.h"
#include "export/Sheets.h"
#include "payments/Pay_Add.h"
#include "payments/PaymentStatusCard.h"
#include "print/TableDocument.h"
#include "shell/ScreenLinks.h"
#include "shell/Theme.h"

#include <QDebug>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {
// Shared by floatingButton, which fixes the size, and resizeEvent, which computes positions from
// it.
constexpr QSize kFabSize(96, 64);
} // namespace

CyclesDashboard::CyclesDashboard(const QString &cycleId, QWidget *parent)
    : QWidget(parent)
    , m_cycleId(cycleId)
    , m_bar(new AppBar(QString(), this))
    , m_list(new CardListView(this))
    , m_subscribe(floatingButton("subscribeButton", QStringLiteral("أضافة مشترك")))
    , m_pay(floatingButton("payButton", QStringLiteral("أضافة دفع")))
{
    setObjectName(QStringLiteral("CyclesDashboard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (auto *title = m_bar->findChild<QLabel *>(QStringLiteral("appBarTitle"))) {
        QFont font = title->font();
        font.setPointSizeF(font.pointSizeF() * 0.8);
        title->setFont(font);
    }
    // The rows are read when the button is clicked, so the sheet holds the last successful load.
    addExcelButton(m_bar, [this] {
        exportToExcel(this, QStringLiteral("الدورة رقم ") + m_cycleId,
                      {{QStringLiteral("الدورة"), xlsx::sheets::cyclePayments(), m_rows}});
    });
    m_bar->addRefreshAction([this] { cycle_check(m_cycleId); });
    layout->addWidget(m_bar);
    m_list->setCardDelegate(new PaymentStatusCard(m_list));
    layout->addWidget(m_list, 1);

    // The list is not reloaded when these return; the refresh action shows the new state.
    connect(m_subscribe, &QToolButton::clicked, this,
            [this] { SlideRightRoute(ScreenLinks::subscribeAdd(QString(), m_cycleId)); });
    connect(m_pay, &QToolButton::clicked, this, [this] { SlideRightRoute(new Pay_Add(QString(), m_cycleId)); });

    // Set before the first load, so the title reads 0 if that load fails or the id is not a
    // number.
    m_bar->setTitle(QStringLiteral("احصائية الشاملة حول الدورة: 0"));
    cycle_check(m_cycleId);
}

// Runs from the constructor's initialiser list, so it must not touch m_pay or other members that
// are not yet set.
QToolButton *CyclesDashboard::floatingButton(const char *name, const QString &label)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(label);
    button->setIcon(AppBar::glyph(QStringLiteral("add"), Qt::white));
    button->setIconSize(QSize(22, 22));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(kFabSize);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border: none;"
                                         " border-radius: 16px; font-size: 11px; }")
                              .arg(Theme::primary().name()));
    return button;
}

void CyclesDashboard::cycle_check(const QString &cycleId)
{
    bool ok = false;
    const qint64 id = cycleId.toLongLong(&ok);
    if (!ok)
        return;
    try {
        // An exception leaves before the assignment, so m_rows still matches the cards on screen.
        m_rows = numberRows(DatabaseManager::instance().getCyclePayments(id));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
        return;
    }
    m_list->rowModel()->setRows(m_rows);
    m_bar->setTitle(QStringLiteral("احصائية الشاملة حول الدورة: ") + QString::number(m_rows.size()));
}

void CyclesDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // In a window of 1000 by 700, y is 616, the pay button starts at x 884 and the subscribe
    // button at 776, leaving 12 pixels between them.
    const int y = height() - kFabSize.height() - 20;
    m_pay->move(width() - kFabSize.width() - 20, y);
    m_subscribe->move(m_pay->x() - kFabSize.width() - 12, y);
    m_pay->raise();
    m_subscribe->raise();
}

} // namespace calvetra
