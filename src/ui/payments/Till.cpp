/*
 * Shows the payments taken in a span of days with their totals, and prints or exports them.
 * Changing the days goes through showDays, which sets m_first, m_last and the two date fields and
 * then calls getData to load the rows. The table, the totals label, the print preview and the
 * export work from the loaded m_payments and m_totals without asking the store again, so they
 * agree with each other. Refreshing repeats getData for the same days.
 */
#include "payments/Till.h"

#include "app/Clock.h"
#include "common/AppBar.h"
#include "common/ExcelExport.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/ShowPDF.h"
#include "export/Sheets.h"
#include "payments/CashierTable.h"
#include "print/TillDocument.h"
#include "store/CashierStore.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QDateEdit>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace calvetra {

namespace {
QString text(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

QDateEdit *dayField(const QString &name, QWidget *parent)
{
    auto *field = new QDateEdit(parent);
    field->setObjectName(name);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Set on the field itself because it would otherwise inherit the screen's right-to-left
    // direction.
    field->setLayoutDirection(Qt::LeftToRight);
    // Western digits whatever the computer's locale, as every other date.
    field->setLocale(QLocale::c());
    field->setMinimumHeight(34);
    return field;
}
} // namespace

Till::Till(QWidget *parent)
    : QWidget(parent)
    , m_from(dayField(QStringLiteral("fromDay"), this))
    , m_to(dayField(QStringLiteral("toDay"), this))
    , m_period(cashierLabel(this, QStringLiteral("periodLabel")))
    , m_totalsLabel(cashierLabel(this, QStringLiteral("totalsLabel")))
    , m_model(new CashierTableModel(
          {
              {QStringLiteral("الطالب"), [](const Row &row) -> QString { return text(row, "student"); }},
              {QStringLiteral("الدورة"), [](const Row &row) -> QString { return text(row, "title"); }},
              {QStringLiteral("المبلغ"),
               [](const Row &row) -> QString {
                   return moneyText(row.value(QStringLiteral("money")), text(row, "currency"));
               },
               true},
              {QStringLiteral("طريقة الدفع"), [](const Row &row) -> QString { return text(row, "payment_method"); },
               true},
              {QStringLiteral("الوقت"),
               [this](const Row &row) -> QString {
                   // Whether the span covers several days is read when the text is asked for, so
                   // the days must be set before the model gets its rows. showDays keeps that
                   // order.
                   return tillTimeText(row.value(QStringLiteral("date")), m_first != m_last);
               },
               true},
          },
          this))
    , m_view(makeCashierTable(m_model, QStringLiteral("tillTable"), this))
{
    setObjectName(QStringLiteral("Till"));
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("صندوق اليوم"), this);
    auto *printButton =
        new QPushButton(QStringLiteral("طباعة (") + isolateLtr(QStringLiteral("Ctrl+P")) + QLatin1Char(')'), bar);
    printButton->setObjectName(QStringLiteral("printButton"));
    printButton->setFlat(true);
    printButton->setCursor(Qt::PointingHandCursor);
    connect(printButton, &QPushButton::clicked, this, &Till::print);
    bar->actionsLayout()->addWidget(printButton);
    // A single day other than today is named by its date, a longer span by both ends. Comparing
    // with Clock::today() also covers a screen left open past midnight: it still holds the old day
    // and is then named by its date.
    addExcelButton(bar, [this] {
        // The file tells which days it holds.
        const QString days = m_first == m_last && m_first == Clock::today()
                                 ? QStringLiteral("صندوق اليوم")
                                 : QStringLiteral("الصندوق ") + dateText(m_first) +
                                       (m_first == m_last ? QString() : QStringLiteral(" إلى ") + dateText(m_last));
        exportToExcel(this, days,
                      {{QStringLiteral("الدفعات"), xlsx::sheets::till(), m_payments},
                       {QStringLiteral("المجموع"), xlsx::sheets::tillTotals(), m_totals}});
    });
    bar->addRefreshAction([this] { getData(); });
    outer->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 12, 24, 16);
    body->setSpacing(8);
    outer->addLayout(body, 1);

    auto *range = new QHBoxLayout;
    auto *fromCaption = cashierLabel(this, QStringLiteral("fromCaption"));
    fromCaption->setText(QStringLiteral("من"));
    range->addWidget(fromCaption);
    range->addWidget(m_from);
    auto *toCaption = cashierLabel(this, QStringLiteral("toCaption"));
    toCaption->setText(QStringLiteral("إلى"));
    range->addWidget(toCaption);
    range->addWidget(m_to);
    auto *today = new QPushButton(QStringLiteral("اليوم"), this);
    today->setObjectName(QStringLiteral("todayButton"));
    range->addWidget(today);
    range->addStretch(1);
    body->addLayout(range);

    QFont bold = m_period->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    m_period->setFont(bold);
    body->addWidget(m_period);
    m_totalsLabel->setWordWrap(true);
    m_totalsLabel->setStyleSheet(QStringLiteral("color: #2E7D32; font-weight: bold;"));
    body->addWidget(m_totalsLabel);
    body->addWidget(m_view, 1);
    QLabel *hints = hintBar(this);
    setHints(hints, {keyHint(QStringLiteral("Ctrl+P"), QStringLiteral("طباعة")),
                     keyHint(QStringLiteral("Ctrl+D"), QStringLiteral("اليوم")),
                     keyHint(QStringLiteral("F5"), QStringLiteral("تحديث")),
                     keyHint(QStringLiteral("Esc"), QStringLiteral("رجوع"))});
    outer->addWidget(hints);

    // The shortcut works only while the focus is in this screen or one of its children, so other
    // screens can use the same keys.
    auto *printKey =
        new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(printKey, &QShortcut::activated, this, &Till::print);
    auto *todayKey =
        new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(todayKey, &QShortcut::activated, today, &QPushButton::click);
    connect(today, &QPushButton::clicked, this, [this] { showDays(Clock::today(), Clock::today()); });
    // The last day is kept from falling before the first: with the first on day 10 and the last on
    // day 8, both become 10. Moving the first day forward thus drags the last along, and moving
    // the last back stops at the first.
    auto changed = [this] { showDays(m_from->date(), std::max(m_from->date(), m_to->date())); };
    connect(m_from, &QDateEdit::dateChanged, this, changed);
    connect(m_to, &QDateEdit::dateChanged, this, changed);

    // The first load runs here, after the model, the view and the labels exist, since getData
    // writes to them.
    showDays(Clock::today(), Clock::today());
    setFocusProxy(m_view);
}

void Till::showDays(const QDate &first, const QDate &last)
{
    m_first = first;
    m_last = last;
    for (auto [field, day] : {std::pair{m_from, first}, std::pair{m_to, last}}) {
        // Without the block, setDate would emit dateChanged and call showDays again with the first
        // field new and the second still old, loading rows for a range nobody chose.
        field->blockSignals(true);
        field->setDate(day);
        field->blockSignals(false);
    }
    getData();
}

void Till::getData()
{
    // The store is asked in UTC while the screen works in days, so the days are first converted to
    // their two UTC limits.
    const TillSpan span = tillSpan(m_first, m_last);
    try {
        m_payments = cashier::tillPayments(span.fromUtc, span.toUtc);
        m_totals = cashier::tillTotals(span.fromUtc, span.toUtc);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
        // Both are emptied even if only the totals failed, so payments do not stand beside totals
        // of another load. The table and totals below are then set from the empty lists, which
        // removes the previous figures.
        m_payments.clear();
        m_totals.clear();
        showMessage(QStringLiteral("حدث خطأ ما"), this);
    }
    m_model->setRows(m_payments);
    m_period->setText(tillPeriodText(m_first, m_last));
    m_totalsLabel->setText(tillTotalText(m_totals));
}

void Till::print()
{
    // The lists and days are copied into the callback, so the preview keeps printing the same data
    // if the screen is refreshed or moved to other days meanwhile.
    openPrintPreview(this, [payments = m_payments, totals = m_totals, first = m_first, last = m_last] {
        return printTill(payments, totals, first, last);
    });
}

} // namespace calvetra
