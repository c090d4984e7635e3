#pragma once

#include "db/Rows.h"

#include <QWidget>

class QChartView;
class QLabel;

namespace calvetra {

class CardListView;

// The chart column, 800 high (0 when there is nothing to draw): the bar chart of the teachers'
// total earnings, one bar per earnings row, then "احصائية الدرجات" with one entry per degree list:
// its texts beside a pie of sent and not sent students.
class ChartWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChartWidget(QWidget *parent = nullptr);

    void setData(const Rows &earnings, const Rows &degrees);

    QChartView *barChart() const { return m_barView; }

    CardListView *degreeList() const { return m_degrees; }

    // The four texts of a degree entry.
    static QStringList degreeLines(const Row &row);

private:
    QLabel *m_barTitle;
    QChartView *m_barView;
    CardListView *m_degrees;
};

} // namespace calvetra
