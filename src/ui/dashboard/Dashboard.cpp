/*
 * Keeps the dashboard's figures current and lays out its three columns. getData() asks the shared
 * DashboardState which kinds need computing, has them computed off the thread, stores the answer
 * there and lets apply() copy the rows into the page's own figures, which redraw() passes to the
 * columns. One computation runs at a time; requests made meanwhile are folded into one more run.
 * m_applied remembers which generation of the shared rows the page shows. Apart from the data,
 * arrange() moves the same three column widgets between a wide and a narrow layout.
 */
#include "dashboard/Dashboard.h"

#include "app/Clock.h"
#include "common/AppBar.h"
#include "dashboard/ChartWidget.h"
#include "dashboard/TeacherEarnings.h"
#include "db/DatabaseManager.h"
#include "db/OffThread.h"
#include "store/DashboardState.h"
#include "text/Formats.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// The first row's value of a figure; a sum over no rows (NULL) reads as nothing.
QVariant firstValue(const Rows &rows, const QString &column)
{
    return rows.isEmpty() ? QVariant() : rows.first().value(column);
}

// Short updates keep the figures in place; only a wait the eye notices shows the progress indicator.
constexpr int kBusyDelayMs = 150;

// A missing row and a NULL both arrive here as a null value and read as 0.
QString countText(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("0") : value.toString();
}

QScrollArea *scrollArea(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area takes ownership of the content, so a widget that is to outlive the area must first
    // be taken back with takeWidget().
    area->setWidget(content);
    return area;
}

} // namespace

Dashboard::Dashboard(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_busyDelay(new QTimer(this))
    , m_body(new QWidget)
    , m_totals(new StudentDashboard)
    , m_teacherEarnings(new TeacherEarnings)
    , m_charts(new ChartWidget)
{
    setObjectName(QStringLiteral("Dashboard"));
    setLayoutDirection(Qt::RightToLeft);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QString(), this, false);
    bar->addRefreshAction([this] { getData(true); });
    layout->addWidget(bar);

    // The figures of a large file take a moment: the indicator stands where the tiles will come.
    auto *busyPage = new QWidget;
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->setContentsMargins(0, 48, 0, 0);
    auto *busy = new ProgressIndicator(busyPage, 48);
    busy->setObjectName(QStringLiteral("dashboardProgress"));
    busyLayout->addWidget(busy, 0, Qt::AlignHCenter | Qt::AlignTop);
    busyLayout->addStretch(1);
    // The order of the two pages matters: the code turns to index 0 for the indicator and to index
    // 1 for the figures.
    m_stack->addWidget(busyPage);
    m_body->setObjectName(QStringLiteral("dashboardBody"));
    new QHBoxLayout(m_body);
    m_body->layout()->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_body);
    layout->addWidget(m_stack, 1);

    m_busyDelay->setSingleShot(true);
    m_busyDelay->setInterval(kBusyDelayMs);
    connect(m_busyDelay, &QTimer::timeout, this, [this] { m_stack->setCurrentIndex(0); });

    // The columns were made without a parent and get one here, before the first figures can reach
    // them.
    arrange(width() > kWideWidth);
    getData();
}

void Dashboard::getData(bool force)
{
    // Any number of calls during a run leads to a single further run, and that one is forced if at
    // least one of them was.
    if (m_running) {
        m_again = true;
        m_forceAgain = m_forceAgain || force;
        return;
    }
    DatabaseManager &store = DatabaseManager::instance();
    DashboardRequest request;
    try {
        request = DashboardState::shared().plan(store.database(), store.databasePath(), Clock::today(), force);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error loading dashboard: ") + QString::fromUtf8(error.what());
        // The page goes back to the figures it had, so a failed plan does not leave it on the
        // indicator.
        m_loading = false;
        redraw();
        return;
    }
    if (request.kinds.isEmpty()) {
        // Nothing changed: the page already shows the kept figures, or takes them as they are.
        if (m_applied != DashboardState::shared().generation())
            apply(DashboardState::shared().rows(), dashboardKinds());
        return;
    }

    m_loading = true;
    m_running = true;
    // Once figures have been shown they stay up for the first 150 ms of an update. Before that
    // there is nothing to keep, so the indicator comes at once.
    if (m_shown)
        m_busyDelay->start();
    else
        m_stack->setCurrentIndex(0);
    // The work gets its own copy of the request and touches no member; the page is changed only in
    // the second function, which receives the answer.
    runOffThread(
        this, [request] { return computeDashboard(request); },
        [this, request](const DashboardAnswer &answer) {
            // Cleared first, or the repeated getData() below would only queue itself again.
            m_running = false;
            // Read before take() stores the answer. If the page was already behind the shared
            // rows, kinds outside this answer may be new to it as well, so all kinds are then
            // passed as changed.
            const bool wasCurrent = m_applied == DashboardState::shared().generation();
            DashboardState::shared().take(request, answer);
            if (!answer.error.isEmpty())
                qDebug().noquote() << QStringLiteral("Error loading dashboard: ") + answer.error;
            apply(DashboardState::shared().rows(), wasCurrent ? answer.rows.keys() : dashboardKinds());
            // Both flags are reset before the next run starts, so requests made during that run
            // are counted afresh.
            if (std::exchange(m_again, false))
                getData(std::exchange(m_forceAgain, false));
        });
}

void Dashboard::apply(const QHash<QString, Rows> &rows, const QStringList &changed)
{
    auto has = [&rows](const char *kind) { return rows.contains(QLatin1String(kind)); };
    auto value = [&rows](const char *kind, const char *column) {
        return firstValue(rows.value(QLatin1String(kind)), QLatin1String(column));
    };
    // A kind absent from `rows` leaves its figure untouched, while a kind present with no rows
    // sets a count to 0.
    if (has("student"))
        m_figures.students = countText(value("student", "Student"));
    if (has("atte"))
        m_figures.attendance = countText(value("atte", "Attendance"));
    if (has("teacher"))
        m_figures.teachers = countText(value("teacher", "Teachers"));
    // Money in several currencies is given per currency, never added together.
    if (has("PayAll"))
        m_figures.money = moneyPerCurrency(rows.value(QStringLiteral("PayAll")), QStringLiteral("total"));
    if (has("Earnings"))
        m_earnings = rows.value(QStringLiteral("Earnings"));
    if (has("degree_status"))
        m_degrees = rows.value(QStringLiteral("degree_status"));
    if (has("freeStudent"))
        m_figures.freeStudents = countText(value("freeStudent", "Student"));
    if (has("requiredEarnings"))
        m_figures.owed =
            moneyPerCurrency(rows.value(QStringLiteral("requiredEarnings")), QStringLiteral("total_amount_required"));
    if (has("cycles"))
        m_figures.cycles = countText(value("cycles", "total_cycles"));
    if (has("subscribe"))
        m_figures.subscriptions = countText(value("subscribe", "total_Subscribe"));
    if (has("expenses"))
        m_figures.expenses = TextMoney(value("expenses", "total_Expenses"));
    // Noted once the figures are copied, so getData() can tell a page that is level with the
    // shared rows from one that is behind.
    m_applied = DashboardState::shared().generation();
    m_loading = false;
    // The earnings list and the charts are rebuilt only when their rows came again.
    redraw(!m_shown || changed.contains(QStringLiteral("Earnings")) ||
           changed.contains(QStringLiteral("degree_status")));
}

void Dashboard::redraw(bool lists)
{
    // The totals are refreshed each time; with `lists` false the earnings list and the charts keep
    // what they show.
    m_totals->setFigures(m_figures);
    if (lists) {
        m_teacherEarnings->setRows(m_earnings);
        m_charts->setData(m_earnings, m_degrees);
    }
    // A timer still waiting would otherwise turn the page back to the indicator after the figures
    // are up.
    m_busyDelay->stop();
    m_stack->setCurrentIndex(1);
    m_shown = true;
}

void Dashboard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back on the page: whatever changed meanwhile is computed again.
    if (!m_running)
        getData();
}

void Dashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The comparison is strict: at 1100 pixels the columns are stacked, at 1101 they stand side by
    // side.
    arrange(event->size().width() > kWideWidth);
}

void Dashboard::arrange(bool wide)
{
    // m_arranged lets the first call through even when the page is narrow, since m_wide already
    // starts as false.
    if (m_arranged && wide == m_wide)
        return;
    m_arranged = true;
    m_wide = wide;

    // The columns leave their old scroll areas before those go.
    const QList<QWidget *> columns{m_totals, m_teacherEarnings, m_charts};
    // What the old areas held: the columns themselves after a wide layout, or the one stacking
    // widget after a narrow one.
    QList<QWidget *> holders;
    for (QScrollArea *area : std::as_const(m_scrollAreas))
        holders << area->takeWidget();
    // Freed from the stacking widget before it is deleted, because a widget deletes its children
    // with it.
    for (QWidget *column : columns)
        column->setParent(nullptr);
    // Only the stacking widget goes; the columns are used again below.
    for (QWidget *holder : std::as_const(holders))
        if (!columns.contains(holder))
            delete holder;
    qDeleteAll(m_scrollAreas);
    m_scrollAreas.clear();

    // Relies on the constructor having given m_body a QHBoxLayout.
    auto *layout = static_cast<QHBoxLayout *>(m_body->layout());
    if (wide) {
        for (QWidget *column : columns) {
            auto *area = scrollArea(column, m_body);
            layout->addWidget(area, 1);
            m_scrollAreas.append(area);
        }
    } else {
        auto *stacked = new QWidget;
        auto *inner = new QVBoxLayout(stacked);
        inner->setContentsMargins(0, 0, 0, 0);
        for (QWidget *column : columns)
            inner->addWidget(column);
        inner->addStretch(1);
        auto *area = scrollArea(stacked, m_body);
        layout->addWidget(area, 1);
        m_scrollAreas.append(area);
    }
    // setParent() hid the columns. They are shown only now that they have a parent again; without
    // one each would open as a window.
    for (QWidget *column : columns)
        column->show();
    // Widgets put into a shown parent stay hidden until shown themselves.
    for (QScrollArea *area : std::as_const(m_scrollAreas)) {
        area->widget()->show();
        area->show();
    }
}

} // namespace calvetra
