#pragma once

#include "dashboard/StudentDashboard.h"
#include "db/Rows.h"

#include <QWidget>

class QScrollArea;
class QStackedWidget;

namespace calvetra {

class ChartWidget;
class TeacherEarnings;

// The home screen's first page: the institute's totals, the teachers' earnings and the charts.
// Three columns side by side when wider than 600, one scrolling column otherwise. Right to left.
class Dashboard : public QWidget
{
    Q_OBJECT

public:
    explicit Dashboard(QWidget *parent = nullptr);

    // Asks for every figure again, in order; a failure keeps the figures not reached as they were.
    void getData();

    bool isLoading() const { return m_loading; }

    bool isWide() const { return m_wide; }

    const DashboardFigures &figures() const { return m_figures; }

    const Rows &earnings() const { return m_earnings; }

    const Rows &degrees() const { return m_degrees; }

    StudentDashboard *totals() const { return m_totals; }

    TeacherEarnings *teacherEarnings() const { return m_teacherEarnings; }

    ChartWidget *charts() const { return m_charts; }

    static constexpr int kWideWidth = 600;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool wide);
    void redraw();

    DashboardFigures m_figures;
    Rows m_earnings;
    Rows m_degrees;
    bool m_loading = true;
    bool m_wide = false;
    bool m_arranged = false;

    QStackedWidget *m_stack;
    QWidget *m_body;
    StudentDashboard *m_totals;
    TeacherEarnings *m_teacherEarnings;
    ChartWidget *m_charts;
    QList<QScrollArea *> m_scrollAreas;
};

} // namespace calvetra
