/*
 * Lists degrees as painted cards and leads to the screens that send or add one. The rows belong to
 * the shared Degree_Provider: getData asks it to load, its changed signal runs redraw, and redraw
 * copies the rows into the list's model and decides what is visible. Opening a card or the add
 * form pushes a route whose closing triggers getData again, so changes made there come back the
 * same way.
 */
#include "degrees/Degree.h"

#include "common/AppBar.h"
#include "common/CardList.h"
#include "common/ExcelExport.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "degrees/DegreeAdd.h"
#include "degrees/DegreeSend.h"
#include "degrees/DegreeStyle.h"
#include "export/Sheets.h"
#include "state/Degree_Provider.h"
#include "state/Providers.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// A column the row lacks yields an empty string, so the card shows its label with nothing after
// it.
QString text(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

// Title, teacher and state on the left; a thick divider in the state's colour; level, age and
// subject on the right.
class DegreeCardDelegate : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    int cardHeight(const Row &) const override { return 104; }

    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override
    {
        paintCardBackground(painter, rect, Qt::white, hovered);
        const bool complete = degreeStyle::isComplete(row.value(QStringLiteral("state")));
        // The blocks are worked out from the right edge inwards. For a card 632 wide, inner is
        // 600, the right block takes 2/5 of it, 240, the divider starts 18 before that block, and
        // the left block gets the remaining 328, ending 14 short of the divider. From an inner
        // width of 650 on, the right block stops growing at 260 and the left one takes the rest.
        const QRect inner = rect.adjusted(16, 10, -16, -10);
        const int rightWidth = qMin(inner.width() * 2 / 5, 260);
        // The + 1 is needed because QRect::right() is left + width - 1; without it the block would
        // start one pixel too early.
        const QRect right(inner.right() - rightWidth + 1, inner.top(), rightWidth, inner.height());
        const QRect divider(right.left() - 18, inner.top() + 4, 5, inner.height() - 8);
        const QRect left(inner.left(), inner.top(), divider.left() - 14 - inner.left(), inner.height());
        const int line = inner.height() / 3;

        QFont font = painter->font();
        QFont bold = font;
        bold.setBold(true);
        const Qt::Alignment leftAlign = Qt::AlignLeft | Qt::AlignVCenter;
        const Qt::Alignment rightAlign = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
        // Draws one of the three stacked lines of a block, cut with an ellipsis if it is too wide.
        // The reading direction is taken from the text being shown, while AlignAbsolute holds it
        // to the block's own side, so a title in either script stays in its column.
        auto draw = [&](const QRect &block, int index, const QString &value, const QColor &color, Qt::Alignment align,
                        const QFont &f) {
            painter->setFont(f);
            painter->setPen(color);
            const QRect box(block.left(), block.top() + index * line, block.width(), line);
            const QString shown = QFontMetrics(f).elidedText(value, Qt::ElideRight, box.width());
            painter->drawText(box, int(align | Qt::AlignAbsolute) | readingDirectionFlag(shown), shown);
        };

        draw(left, 0, text(row, "title"), Qt::black, leftAlign, bold);
        draw(left, 1, QStringLiteral("الاستاذ: ") + text(row, "fullname"), QColor(0x42, 0x42, 0x42), leftAlign, font);
        draw(left, 2, degreeStyle::stateLine(complete), degreeStyle::stateTextColor(complete), leftAlign, font);

        // No pen, so the rounded bar has no outline. The draw calls after it set their own pen
        // colour.
        painter->setPen(Qt::NoPen);
        painter->setBrush(degreeStyle::stateDividerColor(complete));
        painter->drawRoundedRect(divider, 2, 2);

        const QColor grey(0x61, 0x61, 0x61);
        draw(right, 0, QStringLiteral("الصف: ") + text(row, "class_title"), grey, rightAlign, font);
        draw(right, 1, convertToAgoFromDatabase(text(row, "date")), grey, rightAlign, font);
        draw(right, 2, QStringLiteral("المادة: ") + text(row, "sub_title"), grey, rightAlign, font);
        // Puts back the font the painter came with, as draw has replaced it several times.
        painter->setFont(font);
    }
};

} // namespace

Degree::Degree(QWidget *parent)
    : QWidget(parent)
    , m_list(new CardListView(this))
    , m_progress(new ProgressIndicator(this))
    , m_empty(plainLabel(QStringLiteral("لا يوجد بيانات"), this))
    , m_add(new QPushButton(this))
{
    setObjectName(QStringLiteral("Degree"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("الدرجات"), this);
    // The rows are read when the button is pressed, so the sheet holds what the list's model
    // contains at that moment.
    addExcelButton(bar, [this] {
        exportToExcel(this, QStringLiteral("الدرجات"),
                      {{QStringLiteral("الدرجات"), xlsx::sheets::degrees(), m_list->rowModel()->rows()}});
    });
    bar->addRefreshAction([this] { getData(); });
    layout->addWidget(bar);

    m_list->setObjectName(QStringLiteral("degreeList"));
    m_list->setCardDelegate(new DegreeCardDelegate(m_list));
    m_progress->setObjectName(QStringLiteral("degreeProgress"));
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    // These three take the same space with equal stretch; redraw keeps exactly one of them
    // visible.
    layout->addWidget(m_progress, 1);
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_list, 1);

    // The floating "+": placed over the list's bottom corner, not in the layout.
    m_add->setObjectName(QStringLiteral("addDegreeButton"));
    m_add->setIcon(AppBar::glyph(QStringLiteral("add"), Qt::white));
    m_add->setIconSize(QSize(26, 26));
    m_add->setFixedSize(56, 56);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(degreeStyle::fabStyle(degreeStyle::primary()));
    // Keeps the button above its sibling widgets, which would otherwise cover it and take its
    // clicks.
    m_add->raise();

    connect(m_add, &QPushButton::clicked, this, &Degree::openAdd);
    connect(m_list, &CardListView::cardClicked, this, &Degree::openSend);
    // Connected before the first getData, so that a change announced during that load already
    // reaches redraw.
    connect(&providers::degree(), &Degree_Provider::changed, this, &Degree::redraw);
    getData();
}

// The button is outside the layout, so it has to be placed again at each resize, 24 from the right
// and bottom edges: in a 900 × 600 widget the 56-pixel button goes to 820, 520.
void Degree::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_add->move(width() - m_add->width() - 24, height() - m_add->height() - 24);
    m_add->raise();
}

// Used as a slot as well as called directly, so a failed load is caught and logged here: an
// exception must not travel out through Qt's signal delivery.
void Degree::getData()
{
    try {
        providers::degree().getDataDegree();
    } catch (const std::exception &error) {
        // The previous list stays on screen.
        qDebug().noquote() << QString::fromUtf8(error.what());
    }
}

// Brings the view in line with the provider and can run any number of times. The model is reset
// only when the rows differ; with equal rows a repaint is enough, and it also works out the age
// line of the visible cards afresh.
void Degree::redraw()
{
    const Degree_Provider &holder = providers::degree();
    const bool loading = holder.isLoadingDegree();
    // After an edit or a delete the user stays on the card they were on.
    if (m_list->rowModel()->rows() != holder.dataDegree())
        m_list->reloadInPlace(QStringLiteral("degree_id"),
                              [this, &holder] { m_list->rowModel()->setRows(holder.dataDegree()); });
    else
        m_list->viewport()->update();
    // The conditions exclude each other: loading shows only the progress, otherwise an empty
    // result shows the text and a filled one the list.
    m_progress->setVisible(loading);
    m_empty->setVisible(!loading && holder.dataDegree().isEmpty());
    m_list->setVisible(!loading && !holder.dataDegree().isEmpty());
}

// The index comes from the list on screen but the row is read from the provider, so an index that
// no longer fits the provider's rows is ignored.
void Degree::openSend(int index)
{
    const Rows &rows = providers::degree().dataDegree();
    if (index < 0 || index >= rows.size())
        return;
    const Row &row = rows.at(index);
    Route *route = SlideRightRoute(new DegreeSend(row.value(QStringLiteral("degree_id")).toString(),
                                                  row.value(QStringLiteral("title")).toString(), index));
    // The list is loaded again whenever the screen closes, whether or not anything was changed
    // there. Without a route there is nothing to wait for.
    if (route)
        connect(route, &Route::closed, this, &Degree::getData);
}

// Follows the same pattern as openSend: the new degree appears through the reload when the form
// closes.
void Degree::openAdd()
{
    Route *route = SlideRightRoute(new DegreeAdd);
    if (route)
        connect(route, &Route::closed, this, &Degree::getData);
}

} // namespace calvetra
