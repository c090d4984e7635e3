#pragma once

#include "common/DragScroll.h"
#include "db/Rows.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

class QTimer;

namespace calvetra {

// A list of row maps for a QListView. Rows are painted by a CardDelegate, never as widgets, so
// a list of tens of thousands of rows stays instant.
class RowListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { RowRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // Reads `limit` rows starting at `offset`; fewer than asked means the list has ended. Only the
    // first page may throw (setPagedRows lets it through); later pages report failures as no rows.
    using PageReader = std::function<Rows(int offset, int limit)>;

    void setRows(Rows rows);
    // Long lists: the first page is read at once and the next ones as the list is scrolled towards
    // its end, each twice the last up to a limit, so opening and scrolling never read the whole list.
    void setPagedRows(PageReader read);

    // The rows read so far.
    const Rows &rows() const { return m_rows; }

    const Row &rowAt(int index) const { return m_rows.at(index); }

    // Every row, reading the pages not read yet (for printing the whole list).
    const Rows &allRows();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Whether pages remain to be read, and reading the next one (the list view calls it as it
    // nears the end).
    bool hasMore() const;
    void readMore();

    static constexpr int kFirstPage = 60;
    static constexpr int kLargestPage = 2000;

private:
    void readPage(int limit);

    Rows m_rows;
    PageReader m_read;
    int m_nextPage = kFirstPage;
    bool m_atEnd = true;
};

// Paints one card per row and tells where its buttons are, so clicks can be hit-tested.
class CardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Button
    {
        QString id;
        QRect rect;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The card's height; the width is the view's.
    virtual int cardHeight(const Row &row) const = 0;
    // Paints the card in `rect` (already inset by the card margins).
    virtual void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const = 0;
    // The card's buttons at the given card rectangle. The default has none.
    virtual QList<Button> buttons(const QRect &rect, const Row &row) const;

    // The card rectangle for an item rectangle.
    static QRect cardRect(const QRect &itemRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Helpers for painting cards alike everywhere.
    static void paintCardBackground(QPainter *painter, const QRect &rect, const QColor &color, bool hovered);
    static void paintButton(QPainter *painter, const QRect &rect, const QString &text, const QColor &color);
};

// Where a reader was in a list: the scroll offset, and the card they were on (by a key column's
// value) with its place in the list and its distance from the top of the view.
struct ListPosition
{
    int scroll = 0;
    QVariant key;
    int keyRow = -1;
    int keyTop = 0;
};

// The list view of cards: per-pixel scrolling, drag to scroll with the mouse, clicks on a card's
// buttons reported by id, long presses reported too.
class CardListView : public QListView
{
    Q_OBJECT

public:
    explicit CardListView(QWidget *parent = nullptr);

    void setCardDelegate(CardDelegate *delegate);

    RowListModel *rowModel() const { return m_model; }

    QRect visualRect(const QModelIndex &index) const override;

    // Where a click at `pos` (viewport coordinates) would land: a button id, "" for the card itself.
    QString hitTest(const QPoint &pos, int *row = nullptr) const;

    // The position to come back to after the rows are read again: the card `row` when it is in
    // view (the one just acted on), else the first card in view.
    ListPosition position(const QString &keyColumn, int row = -1) const;
    // Puts the same card at the same height again and makes it current; when it has gone (deleted),
    // the scroll offset is kept and the card that took its place becomes current. Reads further
    // pages as needed.
    void restorePosition(const ListPosition &position, const QString &keyColumn);
    // Reads the rows again through `read` (which fills the model) and brings the reader back to
    // where they were: the card last clicked, pressed or acted on when it is still in view, else
    // the first card in view. `keyColumn` names each row.
    void reloadInPlace(const QString &keyColumn, const std::function<void()> &read);

    // The card last clicked, pressed or acted on; -1 when none.
    int actedRow() const { return m_actedRow; }

signals:
    void buttonClicked(const QString &id, int row);
    void cardClicked(int row);
    void cardLongPressed(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RowListModel *m_model;
    CardDelegate *m_delegate = nullptr;
    QTimer *m_longPress;
    DragScroll m_drag;
    int m_pressRow = -1;
    int m_actedRow = -1;
    bool m_longPressed = false;
    bool m_readAheadQueued = false;
};

} // namespace calvetra
