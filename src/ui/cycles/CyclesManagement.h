#pragma once

#include "db/Rows.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace calvetra {

class CardListView;
class CycleCardDelegate;

// The cycles as cards with their financial report: every cycle, one teacher's, or the cycles one
// student is subscribed to (with that student's figures alone).
class CyclesManagement : public QWidget
{
    Q_OBJECT

public:
    explicit CyclesManagement(const QString &teacherId = {}, const QString &studentId = {}, QWidget *parent = nullptr);

    CardListView *list() const { return m_list; }

    CycleCardDelegate *delegate() const { return m_delegate; }

    const Rows &rows() const { return m_rows; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void getData();
    void onButton(const QString &id, int row);
    void toggleFinance(int row);
    void openEdit(const Row &row);
    void confirmDelete(const Row &row);
    void openAdd();

    QString m_teacherId;
    QString m_studentId;
    Rows m_rows;
    bool m_loading = true;
    bool m_deleting = false;
    QStackedWidget *m_body;
    CardListView *m_list;
    CycleCardDelegate *m_delegate;
    QToolButton *m_add;
};

} // namespace calvetra
