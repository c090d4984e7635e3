#pragma once

#include "db/Rows.h"

#include <QWidget>

class QLabel;

namespace calvetra {

class CardListView;
class EarningsBars;

// The chart column, as tall as what it holds (0 when there is nothing to draw), so the column
// around it is the one thing that scrolls: the bars of the teachers' total earnings, one per
// earnings row, then "احصائية الدرجات" with one entry per degree list: its texts beside a pie of
// sent and not sent students.
class ChartWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChartWidget(QWidget *parent = nullptr);

    void setData(const Rows &earnings, const Rows &degrees);

    EarningsBars *barChart() const { return m_bars; }

    CardListView *degreeList() const { return m_degrees; }

    // The four texts of a degree entry.
    static QStringList degreeLines(const Row &row);

private:
    QLabel *m_barTitle;
    EarningsBars *m_bars;
    CardListView *m_degrees;
};

} // namespace calvetra
