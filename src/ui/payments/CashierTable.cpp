/*
 * Feeds the cashier's lists from row maps and builds the widgets around them. The model holds the
 * rows and a list of columns; the view asks it for a cell, and the column's own function turns
 * that row into text at that moment. New data enters only through setRows, which resets the model.
 * The label and hint helpers share cashierLabel as their base.
 */
#include "payments/CashierTable.h"

#include "text/Bidi.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace calvetra {

CashierTableModel::CashierTableModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

void CashierTableModel::setRows(Rows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int CashierTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CashierTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CashierTableModel::data(const QModelIndex &index, int role) const
{
    // Turns away indexes that are invalid, out of range or from another model, so both at() calls
    // below stay in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Column &column = m_columns.at(index.column());
    // The tooltip repeats the cell's text because a narrow column without word wrap may cut it
    // short.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return column.text(m_rows.at(index.row()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (column.centred ? Qt::AlignHCenter : Qt::AlignRight | Qt::AlignAbsolute));
    return {};
}

QVariant CashierTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).header;
    return {};
}

QTableView *makeCashierTable(CashierTableModel *model, const QString &objectName, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(objectName);
    // The view does not take ownership of the model, so the model needs an owner of its own.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(34);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

QLabel *cashierLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}

QString keyHint(const QString &keys, const QString &action)
{
    return isolateLtr(keys) + QLatin1Char(' ') + action;
}

QLabel *hintBar(QWidget *parent)
{
    QLabel *bar = cashierLabel(parent, QStringLiteral("hintBar"));
    // Replaces the right-hand alignment that cashierLabel has just set.
    bar->setAlignment(Qt::AlignCenter);
    bar->setMinimumHeight(40);
    bar->setStyleSheet(QStringLiteral("background: #ECEFF1; color: #37474F; font-weight: bold;"));
    return bar;
}

void setHints(QLabel *bar, const QStringList &hints)
{
    bar->setText(hints.join(QStringLiteral("   •   ")));
}

} // namespace calvetra
