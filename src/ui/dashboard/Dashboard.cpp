#include "dashboard/Dashboard.h"

#include "common/AppBar.h"
#include "dashboard/ChartWidget.h"
#include "dashboard/TeacherEarnings.h"
#include "db/DatabaseManager.h"
#include "text/Formats.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// The first row's value of a figure; a sum over no rows (NULL) reads as nothing.
QVariant firstValue(const QString &kind, const QString &column)
{
    const Rows rows = DatabaseManager::instance().getDashboardData(kind);
    return rows.isEmpty() ? QVariant() : rows.first().value(column);
}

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
    area->setWidget(content);
    return area;
}

} // namespace

Dashboard::Dashboard(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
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
    bar->addRefreshAction([this] { getData(); });
    layout->addWidget(bar);

    auto *busy = new ProgressIndicator;
    busy->setObjectName(QStringLiteral("dashboardProgress"));
    m_stack->addWidget(busy);
    m_body->setObjectName(QStringLiteral("dashboardBody"));
    new QHBoxLayout(m_body);
    m_body->layout()->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_body);
    layout->addWidget(m_stack, 1);

    arrange(width() > kWideWidth);
    getData();
}

void Dashboard::getData()
{
    m_loading = true;
    m_stack->setCurrentIndex(0);
    // The figures take a moment on a large institute: the busy circle is on screen before they start.
    if (isVisible())
        m_stack->repaint();
    try {
        m_figures.students = countText(firstValue(QStringLiteral("student"), QStringLiteral("Student")));
        m_figures.attendance = countText(firstValue(QStringLiteral("atte"), QStringLiteral("Attendance")));
        m_figures.teachers = countText(firstValue(QStringLiteral("teacher"), QStringLiteral("Teachers")));
        m_figures.money = TextMoney(firstValue(QStringLiteral("PayAll"), QStringLiteral("total")));
        m_earnings = DatabaseManager::instance().getDashboardData(QStringLiteral("Earnings"));
        m_degrees = DatabaseManager::instance().getDashboardData(QStringLiteral("degree_status"));
        m_figures.freeStudents = countText(firstValue(QStringLiteral("freeStudent"), QStringLiteral("Student")));
        m_figures.owed =
            TextMoney(firstValue(QStringLiteral("requiredEarnings"), QStringLiteral("total_amount_required")));
        m_figures.cycles = countText(firstValue(QStringLiteral("cycles"), QStringLiteral("total_cycles")));
        m_figures.subscriptions = countText(firstValue(QStringLiteral("subscribe"), QStringLiteral("total_Subscribe")));
        m_figures.expenses = TextMoney(firstValue(QStringLiteral("expenses"), QStringLiteral("total_Expenses")));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error loading dashboard: ") + QString::fromUtf8(error.what());
    }
    m_loading = false;
    redraw();
}

void Dashboard::redraw()
{
    m_totals->setFigures(m_figures);
    m_teacherEarnings->setRows(m_earnings);
    m_charts->setData(m_earnings, m_degrees);
    m_stack->setCurrentIndex(1);
}

void Dashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width() > kWideWidth);
}

void Dashboard::arrange(bool wide)
{
    if (m_arranged && wide == m_wide)
        return;
    m_arranged = true;
    m_wide = wide;

    // The columns leave their old scroll areas before those go.
    const QList<QWidget *> columns{m_totals, m_teacherEarnings, m_charts};
    QList<QWidget *> holders;
    for (QScrollArea *area : std::as_const(m_scrollAreas))
        holders << area->takeWidget();
    for (QWidget *column : columns)
        column->setParent(nullptr);
    for (QWidget *holder : std::as_const(holders))
        if (!columns.contains(holder))
            delete holder;
    qDeleteAll(m_scrollAreas);
    m_scrollAreas.clear();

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
    for (QWidget *column : columns)
        column->show();
    // Widgets put into a shown parent stay hidden until shown themselves.
    for (QScrollArea *area : std::as_const(m_scrollAreas)) {
        area->widget()->show();
        area->show();
    }
}

} // namespace calvetra
