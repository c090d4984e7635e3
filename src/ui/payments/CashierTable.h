#pragma once

#include "db/Rows.h"

#include <QAbstractTableModel>
#include <QList>
#include <functional>

class QLabel;
class QTableView;

namespace calvetra {

// A read-only table over row maps, one column per given column, for the cashier's and the till's
// lists. The view paints only the rows in sight, so a long range of days stays quick.
class CashierTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString header;
        std::function<QString(const Row &)> text;
        // Arabic text hugs the right edge; figures sit in the middle.
        bool centred = false;
    };

    explicit CashierTableModel(QList<Column> columns, QObject *parent = nullptr);

    void setRows(Rows rows);

    const Rows &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Column> m_columns;
    Rows m_rows;
};

// A table view set up as both screens show their lists: whole rows selected one at a time, no
// editing, no grid, stretched to the width.
QTableView *makeCashierTable(CashierTableModel *model, const QString &objectName, QWidget *parent);

// A label of stored or typed text: plain text, on the right edge.
QLabel *cashierLabel(QWidget *parent, const QString &objectName);

// "Enter حفظ الدفع": a key and what it does.
QString keyHint(const QString &keys, const QString &action);

// The line of key hints at the foot of the cashier's screens.
QLabel *hintBar(QWidget *parent);
void setHints(QLabel *bar, const QStringList &hints);

} // namespace calvetra
