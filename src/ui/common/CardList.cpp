/*
 * Holds rows in a model, paints each as a card and turns mouse input into card and button signals.
 * Rows come all at once or page by page; scroll bar changes make the view ask the model for the
 * next page before the reader reaches the end. The delegate serves both painting and hit testing
 * from the same card rectangle, so what is drawn and what is clickable agree. m_actedRow remembers
 * the last card used, and reloadInPlace() relies on it to bring the reader back after the rows are
 * replaced.
 */
#include "common/CardList.h"

#include "common/DragScroll.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <limits>

namespace calvetra {

namespace {
constexpr int kMarginH = 10;
constexpr int kMarginV = 5;
constexpr int kLongPressMs = 550;
} // namespace

void RowListModel::setRows(Rows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Dropping the reader and marking the end stops hasMore() from paging on with the reader of an
    // earlier list.
    m_read = nullptr;
    m_atEnd = true;
    endResetModel();
}

void RowListModel::setPagedRows(PageReader read)
{
    // Read before the reset: when the first page throws, the list shown stays as it was.
    Rows first = read(0, kFirstPage);
    beginResetModel();
    m_read = std::move(read);
    m_rows = std::move(first);
    // Exactly 60 rows leave the end open; the next read then comes back empty and settles it. Page
    // sizes go 60, 120, 240, 480, 960, 1920 and then stay at 2000.
    m_atEnd = m_rows.size() < kFirstPage;
    m_nextPage = std::min(kFirstPage * 2, kLargestPage);
    endResetModel();
}

// The offset is the number of rows held, so pages must follow the same order without gaps. With 60
// rows held and 120 read, rows 60 to 179 are announced. An empty page returns early because an
// insertion needs a last row no smaller than its first.
void RowListModel::readPage(int limit)
{
    Rows page = m_read(int(m_rows.size()), limit);
    // Set before the insertion is announced, so whoever reacts to the new rows gets the right
    // answer from hasMore().
    m_atEnd = page.size() < limit;
    if (page.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
    m_rows.append(std::move(page));
    endInsertRows();
}

const Rows &RowListModel::allRows()
{
    // Subtracting the rows held keeps offset plus limit within int. A page shorter than that limit
    // marks the end, so later calls read nothing.
    if (!m_atEnd)
        readPage(std::numeric_limits<int>::max() - int(m_rows.size()));
    return m_rows;
}

bool RowListModel::hasMore() const
{
    return !m_atEnd && m_read;
}

void RowListModel::readMore()
{
    if (!hasMore())
        return;
    readPage(m_nextPage);
    m_nextPage = std::min(m_nextPage * 2, kLargestPage);
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    // Items have no children: a flat list must answer 0 for a valid parent.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == RowRole)
        return m_rows.at(index.row());
    return {};
}

QList<CardDelegate::Button> CardDelegate::buttons(const QRect &, const Row &) const
{
    return {};
}

QRect CardDelegate::cardRect(const QRect &itemRect)
{
    // An item of 300 by 100 at the origin gives a card of 280 by 90 at (10, 5).
    return itemRect.adjusted(kMarginH, kMarginV, -kMarginH, -kMarginV);
}

void CardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Rows are taken straight from RowListModel, so behind a proxy or another model nothing is
    // painted.
    const auto *model = qobject_cast<const RowListModel *>(index.model());
    if (!model)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    paintCard(painter, cardRect(option.rect), model->rowAt(index.row()), option.state & QStyle::State_MouseOver);
    painter->restore();
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const RowListModel *>(index.model());
    const int height = model ? cardHeight(model->rowAt(index.row())) : 80;
    // As wide as what the view shows, its scroll bar left out.
    const auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget);
    return {view ? view->viewport()->width() : option.rect.width(), height + 2 * kMarginV};
}

void CardDelegate::paintCardBackground(QPainter *painter, const QRect &rect, const QColor &color, bool hovered)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 12, 12);
    // The shadow is the same shape two pixels lower, filled first so the card covers all but its
    // lower edge.
    painter->fillPath(path.translated(0, 2), QColor(0, 0, 0, 22));
    painter->fillPath(path, hovered ? color.darker(104) : color);
}

void CardDelegate::paintButton(QPainter *painter, const QRect &rect, const QString &text, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    painter->fillPath(path, color);
    // The white pen stays set on the painter, so text drawn after a button needs its own pen.
    painter->setPen(Qt::white);
    painter->drawText(rect, Qt::AlignCenter, text);
}

QRect CardListView::visualRect(const QModelIndex &index) const
{
    // The width kept for uniform rows can date from before the scroll bar appeared; cards keep to
    // what the viewport shows, or a right-to-left list would be cut off on the left.
    const QRect rect = QListView::visualRect(index);
    return rect.isValid() ? QRect(0, rect.top(), viewport()->width(), rect.height()) : rect;
}

CardListView::CardListView(QWidget *parent)
    : QListView(parent)
    , m_model(new RowListModel(this))
    , m_longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("CardListView"));
    setModel(m_model);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSpacing(0);
    // Cards of one list share a height, so the view never measures every row.
    setUniformItemSizes(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // A long list reads its next page once the reader comes within a screen of its end; the check
    // waits for the view's own reaction to the change that started it.
    auto readAhead = [this] {
        // Several scroll bar signals in one turn queue a single check. hasMore() is asked again
        // when it runs, as the rows may have been replaced meanwhile.
        if (m_readAheadQueued || !m_model->hasMore())
            return;
        m_readAheadQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_readAheadQueued = false;
            const QScrollBar *bar = verticalScrollBar();
            // With a viewport 600 high and a bar maximum of 5400, reading starts at value 4200. A
            // new page lengthens the range, which runs the check again.
            if (m_model->hasMore() && bar->value() + 2 * viewport()->height() >= bar->maximum())
                m_model->readMore();
        });
    };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, readAhead);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, readAhead);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressRow >= 0 && !m_drag.isDragging()) {
            // Makes the coming release pass without a click. m_actedRow is set before the signal
            // so a slot that reloads the list returns to this card.
            m_longPressed = true;
            m_actedRow = m_pressRow;
            emit cardLongPressed(m_pressRow);
        }
    });
}

void CardListView::setCardDelegate(CardDelegate *delegate)
{
    // Kept beside Qt's own pointer because hitTest() needs buttons(). The view takes no ownership,
    // so the delegate must outlive its use here.
    m_delegate = delegate;
    setItemDelegate(delegate);
}

QString CardListView::hitTest(const QPoint &pos, int *row) const
{
    const QModelIndex index = indexAt(pos);
    if (row)
        *row = index.isValid() ? index.row() : -1;
    if (!index.isValid() || !m_delegate)
        return {};
    // Button rectangles must come back in viewport coordinates, like this card; where two overlap,
    // the first listed wins. A click on the margin around a card still counts as the card, with an
    // empty id.
    const QRect card = CardDelegate::cardRect(visualRect(index));
    for (const CardDelegate::Button &button : m_delegate->buttons(card, m_model->rowAt(index.row()))) {
        if (button.rect.contains(pos))
            return button.id;
    }
    return {};
}

ListPosition CardListView::position(const QString &keyColumn, int row) const
{
    ListPosition position;
    position.scroll = verticalScrollBar()->value();
    auto inView = [this](int r) {
        return r >= 0 && r < m_model->rowCount() && visualRect(m_model->index(r)).intersects(viewport()->rect());
    };
    if (!inView(row))
        row = indexAt(QPoint(viewport()->width() / 2, 1)).row();
    if (inView(row)) {
        position.key = m_model->rowAt(row).value(keyColumn);
        position.keyRow = row;
        // Negative for a card cut off at the top: one starting at 500 with the bar at 530 gives
        // -30.
        position.keyTop = visualRect(m_model->index(row)).top();
    }
    return position;
}

void CardListView::restorePosition(const ListPosition &position, const QString &keyColumn)
{
    // Lays the rows out now, since the bar's maximum and visualRect() are used right below and a
    // new set of rows is otherwise laid out later.
    doItemsLayout();
    QScrollBar *bar = verticalScrollBar();
    // A paged list first reads as far as the reader had gone.
    while (m_model->hasMore() && bar->maximum() < position.scroll + viewport()->height()) {
        m_model->readMore();
        doItemsLayout();
    }
    int row = -1;
    if (position.key.isValid() && !position.key.isNull()) {
        const Rows &rows = m_model->rows();
        for (int i = 0; i < rows.size() && row < 0; ++i) {
            if (rows.at(i).value(keyColumn) == position.key)
                row = i;
        }
    }
    if (row < 0) {
        bar->setValue(position.scroll);
        // The card that moved up into the gone card's place, or the one before when it was last.
        if (position.keyRow >= 0 && m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(std::min(position.keyRow, m_model->rowCount() - 1)));
        m_actedRow = currentIndex().row();
        return;
    }
    // Making a card current can scroll the list, so the offset is worked out and set afterwards. A
    // card at 1500 in the whole list that stood 120 below the top gives a bar value of 1380.
    setCurrentIndex(m_model->index(row));
    const int top = visualRect(m_model->index(row)).top() + bar->value();
    bar->setValue(top - position.keyTop);
    m_actedRow = row;
}

void CardListView::reloadInPlace(const QString &keyColumn, const std::function<void()> &read)
{
    // Taken before read() replaces the rows, while m_actedRow and the keys still belong to the old
    // ones.
    const ListPosition kept = position(keyColumn, m_actedRow);
    read();
    restorePosition(kept, keyColumn);
}

void CardListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    m_pressRow = indexAt(event->position().toPoint()).row();
    m_longPressed = false;
    // Left presses are not passed to QListView, which keeps its own press and drag handling out of
    // the way of drag scrolling.
    m_drag.press(this, event->globalPosition().toPoint());
    if (m_pressRow >= 0)
        m_longPress->start();
}

void CardListView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    // Lists can be dragged with the mouse as with a finger.
    if (m_drag.move(event->globalPosition().toPoint()))
        m_longPress->stop();
}

void CardListView::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress->stop();
    // Asked before release(), while the drag state of this press still stands.
    const bool dragged = m_drag.isDragging();
    m_drag.release();
    if (event->button() != Qt::LeftButton || dragged || m_longPressed)
        return;
    int row = -1;
    const QString button = hitTest(event->position().toPoint(), &row);
    // Pressing on one card and releasing on another does nothing. Within one card, the button
    // under the release point decides.
    if (row < 0 || row != m_pressRow)
        return;
    m_actedRow = row;
    if (!button.isEmpty())
        emit buttonClicked(button, row);
    else
        emit cardClicked(row);
}

} // namespace calvetra
