#pragma once

#include "db/Rows.h"

#include <QDate>
#include <QWidget>

class QDateEdit;
class QLabel;
class QTableView;

namespace calvetra {

class CashierTableModel;

// "صندوق اليوم": the payments recorded today, or on a chosen range of days, with their number and
// total per currency, and the list printed as a table document.
class Till : public QWidget
{
    Q_OBJECT

public:
    explicit Till(QWidget *parent = nullptr);

    // Shows the payments of the local days first..last (both included).
    void showDays(const QDate &first, const QDate &last);

    const Rows &payments() const { return m_payments; }

    const Rows &totals() const { return m_totals; }

    QTableView *paymentsView() const { return m_view; }

    void print();

private:
    void getData();

    QDate m_first;
    QDate m_last;
    Rows m_payments;
    Rows m_totals;

    QDateEdit *m_from;
    QDateEdit *m_to;
    QLabel *m_period;
    QLabel *m_totalsLabel;
    CashierTableModel *m_model;
    QTableView *m_view;
};

} // namespace calvetra
