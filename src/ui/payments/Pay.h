#pragma once

#include "db/Rows.h"

#include <QWidget>

class QToolButton;

namespace calvetra {

class CardListView;
class ListBody;

// "الدفع": the recorded payments, all of them or one student's, newest first. Opens the payment
// check, the payment form and each payment's details; reloads when they close.
class Pay : public QWidget
{
    Q_OBJECT

public:
    explicit Pay(const QString &studentId = {}, QWidget *parent = nullptr);

    CardListView *list() const { return m_list; }

    // Reads the list from the start.
    void getData();
    // Reads it again and comes back to the card the user was on (the refresh action, and the
    // return from a payment's details, the payment form or the cashier).
    void reloadInPlace();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void openDetails(int row);
    void openAdd();
    void openCheck();
    void openCashier();

    QString m_studentId;
    bool m_loading = false;
    ListBody *m_body;
    CardListView *m_list;
    QToolButton *m_add;
};

} // namespace calvetra
