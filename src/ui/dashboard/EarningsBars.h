#pragma once

#include "db/Rows.h"

#include <QHash>
#include <QWidget>

namespace calvetra {

// The teachers' total earnings as horizontal bars, one line per earnings row: the teacher's name at
// the right (wrapped on two lines, then cut with "…" and given whole in a tooltip), the bar and its
// amount to the left. As tall as its lines, so the column around it does the scrolling.
class EarningsBars : public QWidget
{
    Q_OBJECT

public:
    explicit EarningsBars(QWidget *parent = nullptr);

    void setRows(const Rows &rows);

    int count() const { return int(m_rows.size()); }

    // What a line shows of the teacher's name, and what its tooltip says (the whole name).
    QString shownName(int line) const;
    QString fullName(int line) const;
    QRect nameRect(int line) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect lineRect(int line) const;
    int lineAt(const QPoint &pos) const;

    Rows m_rows;
    QHash<QString, double> m_top; // the longest bar's amount, per currency: bars compare like with like
};

} // namespace calvetra
