#pragma once

#include "db/Rows.h"

#include <QWidget>
#include <optional>

class QToolButton;

namespace calvetra {

class CardListView;

// "أدارة المصاريف": the institute's expenses, newest first, with add, edit and delete.
class ExpensesManage : public QWidget
{
    Q_OBJECT

public:
    explicit ExpensesManage(QWidget *parent = nullptr);

    CardListView *list() const { return m_list; }

    void getData();

    // The add dialog (no id) or the edit dialog of a row; saves on "حفظ".
    void _showExpenseDialog(std::optional<qint64> id = std::nullopt, const QString &category = {},
                            const QString &amount = {}, const QString &description = {});

    // Asks, then deletes the expense.
    void _deleteExpense(qint64 expenseId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void saveExpense(std::optional<qint64> id);
    void clearFields();

    Rows m_rows;
    // Shared by the add and edit dialogs: a dialog closed without saving leaves its text here.
    QString m_category;
    QString m_amount;
    QString m_description;
    CardListView *m_list;
    QToolButton *m_add;
};

} // namespace calvetra
