#pragma once

#include "dashboard/StudentDashboard.h"
#include "db/Rows.h"

#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QTimer;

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

    // Brings the figures up to date: those that changed since the last look are computed again on a
    // connection of their own off the window's thread (every one with `force`), the rest come from
    // the kept figures. A failure keeps the figures not reached as they were. While it runs the
    // page is loading; a result that arrives after the page is gone is dropped.
    void getData(bool force = false);

    bool isLoading() const { return m_loading; }

    bool isWide() const { return m_wide; }

    const DashboardFigures &figures() const { return m_figures; }

    const Rows &earnings() const { return m_earnings; }

    const Rows &degrees() const { return m_degrees; }

    StudentDashboard *totals() const { return m_totals; }

    TeacherEarnings *teacherEarnings() const { return m_teacherEarnings; }

    ChartWidget *charts() const { return m_charts; }

    // Three columns side by side from this width: two tiles abreast and the earnings names need
    // about 360 pixels a column; a narrower page stacks them.
    static constexpr int kWideWidth = 1100;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void arrange(bool wide);
    void redraw(bool lists = true);
    // Shows the kept rows; `changed` names the kinds that came since the page last showed them.
    void apply(const QHash<QString, Rows> &rows, const QStringList &changed);

    DashboardFigures m_figures;
    Rows m_earnings;
    Rows m_degrees;
    bool m_loading = true;
    bool m_running = false; // a computation is out
    bool m_again = false;   // asked again while one was out
    bool m_forceAgain = false;
    bool m_shown = false;  // figures have been shown once
    quint64 m_applied = 0; // the cache generation the page shows
    bool m_wide = false;
    bool m_arranged = false;

    QStackedWidget *m_stack;
    QTimer *m_busyDelay;
    QWidget *m_body;
    StudentDashboard *m_totals;
    TeacherEarnings *m_teacherEarnings;
    ChartWidget *m_charts;
    QList<QScrollArea *> m_scrollAreas;
};

} // namespace calvetra
