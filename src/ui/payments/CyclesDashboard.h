#pragma once

#include "db/Rows.h"

#include <QWidget>

class QToolButton;

namespace calvetra {

class AppBar;
class CardListView;

// One cycle's subscribed students with what each has paid and still owes, and shortcuts to
// subscribe another student or record a payment for the cycle.
class CyclesDashboard : public QWidget
{
    Q_OBJECT

public:
    explicit CyclesDashboard(const QString &cycleId, QWidget *parent = nullptr);

    CardListView *list() const { return m_list; }

    // Loads the payment states of the cycle; a failure keeps the rows shown before.
    void cycle_check(const QString &cycleId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *floatingButton(const char *name, const QString &label);

    QString m_cycleId;
    Rows m_rows;
    AppBar *m_bar;
    CardListView *m_list;
    QToolButton *m_subscribe;
    QToolButton *m_pay;
};

} // namespace calvetra
