/*
 * Draws the dashboard's chart column: earnings bars on top and a list of degree cards below.
 * setData() hands the earnings to the bars and the degrees to the list's model, then fixes the
 * column's height from what they need. The list paints each card through a delegate that takes its
 * texts from degreeLines() and its pie from a cache keyed by the two counts and the reading
 * direction. Neither the list nor the column scrolls by itself, so the heights must be worked out
 * again with every change of data.
 */
#include "dashboard/ChartWidget.h"

#include "common/CardList.h"
#include "common/PlainLabel.h"
#include "dashboard/DegreePie.h"
#include "dashboard/EarningsBars.h"
#include "dashboard/StudentDashboard.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace calvetra {

namespace {

constexpr int kPieSize = 170;

// What tells one cached pie from another. The direction belongs to it because the legend under the
// pie is mirrored when read right to left.
struct PieKey
{
    qint64 sent;
    qint64 notSent;
    Qt::LayoutDirection direction;

    bool operator==(const PieKey &) const = default;
};

// Found by QHash through the key's namespace. It must mix no field that operator== leaves out, or
// equal keys could land in different buckets.
size_t qHash(const PieKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.sent, key.notSent, int(key.direction));
}

// Each entry paints its texts and a pie drawn once per pair of counts, so a few hundred degree lists
// cost a few hundred painted cards and not a few hundred pies.
class DegreeDelegate : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    // 170 for the pie plus 8 above and 8 below, 186 in all, whatever the row holds; setData()
    // relies on the cards being equally tall.
    int cardHeight(const Row &) const override { return kPieSize + 16; }

    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override
    {
        paintCardBackground(painter, rect, Qt::white, hovered);
        const PieKey key{row.value(QStringLiteral("sent_count")).toLongLong(),
                         row.value(QStringLiteral("not_sent_count")).toLongLong(), direction()};
        const bool rtl = key.direction == Qt::RightToLeft;
        const QRect pie(rtl ? rect.left() + 8 : rect.right() - 8 - kPieSize, rect.top() + 8, kPieSize, kPieSize);
        painter->drawPixmap(pie, pixmap(key, painter->font()));

        // The texts take what the pie leaves. Right to left, on a card from x = 0 to 399, the pie
        // covers 8 to 177 and the texts start at 185 and are 202 wide.
        const QRect texts = rtl ? QRect(pie.right() + 8, rect.top() + 8, rect.right() - pie.right() - 20, kPieSize)
                                : QRect(rect.left() + 12, rect.top() + 8, pie.left() - rect.left() - 20, kPieSize);
        const QStringList lines = ChartWidget::degreeLines(row);
        QFont font = painter->font();
        // Four lines share the pie's height: 170 / 4 gives 42 pixels each.
        const int lineHeight = kPieSize / int(lines.size());
        constexpr int flags = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextWordWrap;
        for (int i = 0; i < lines.size(); ++i) {
            font.setBold(i == 0);
            const QRect line(texts.left(), texts.top() + i * lineHeight, texts.width(), lineHeight);
            // In a narrow column the longest lines would run past the card: smaller type instead.
            for (int size = 10; size > 6; --size) {
                // Sizes 10 down to 7 are tried. When none fits, the font is left at 7 and the line
                // is drawn at that size.
                font.setPointSize(size);
                const QRect needed = QFontMetrics(font).boundingRect(line, flags, lines.at(i));
                if (needed.width() <= line.width() && needed.height() <= line.height())
                    break;
            }
            painter->setFont(font);
            painter->setPen(i == 0 ? Qt::black : QColor(0x42, 0x42, 0x42));
            painter->drawText(line, flags, lines.at(i));
        }
    }

private:
    // The list's own direction: a painter on its viewport reads left to right whatever the screen does.
    Qt::LayoutDirection direction() const
    {
        // The parent is the list the delegate was made for; without a widget parent the
        // application's direction is used.
        const auto *view = qobject_cast<const QWidget *>(parent());
        return view ? view->layoutDirection() : QGuiApplication::layoutDirection();
    }

    // Returns the kept pie for the key or draws and keeps a new one. m_pies is mutable because
    // painting is const.
    QPixmap pixmap(const PieKey &key, const QFont &font) const
    {
        auto found = m_pies.constFind(key);
        if (found != m_pies.constEnd())
            return *found;
        const QPixmap picture = degreePie(key.sent, key.notSent, kPieSize, font, key.direction);
        // The whole cache is dropped once it has passed 2000 entries, so it never holds more than
        // 2001. The new picture goes in after the clearing and stays.
        if (m_pies.size() > 2000)
            m_pies.clear();
        m_pies.insert(key, picture);
        return picture;
    }

    mutable QHash<PieKey, QPixmap> m_pies;
};

} // namespace

QStringList ChartWidget::degreeLines(const Row &row)
{
    return {
        QStringLiteral("درجة: ") + row.value(QStringLiteral("title")).toString(),
        QStringLiteral("الحالة: ") +
            (row.value(QStringLiteral("state")).toInt() == 0 ? QStringLiteral("غير مكتملة") : QStringLiteral("مكتملة")),
        QStringLiteral("عدد الطلاب الذين تم إرسال درجاتهم: ") + row.value(QStringLiteral("sent_count")).toString(),
        QStringLiteral("عدد الطلاب الذين لم يتم إرسال درجاتهم: ") +
            row.value(QStringLiteral("not_sent_count")).toString(),
    };
}

ChartWidget::ChartWidget(QWidget *parent)
    : QWidget(parent)
    , m_barTitle(plainLabel(QStringLiteral("أرباح الاساتذة:"), this))
    , m_bars(new EarningsBars(this))
    , m_degrees(new CardListView(this))
{
    setObjectName(QStringLiteral("ChartWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    QFont titleFont = m_barTitle->font();
    titleFont.setBold(true);
    m_barTitle->setFont(titleFont);
    layout->addWidget(m_barTitle);
    layout->addWidget(m_bars);

    layout->addWidget(dashboardHeading(QStringLiteral("احصائية الدرجات"), this));
    m_degrees->setObjectName(QStringLiteral("degreeList"));
    m_degrees->setCardDelegate(new DegreeDelegate(m_degrees));
    m_degrees->setFrameShape(QFrame::NoFrame);
    // As tall as its cards: the column scrolls them with the rest.
    m_degrees->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_degrees->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_degrees);
    layout->addStretch(1);
    // Starts the column collapsed to height 0 until there are rows.
    setData({}, {});
}

void ChartWidget::setData(const Rows &earnings, const Rows &degrees)
{
    const bool bars = !earnings.isEmpty();
    m_barTitle->setVisible(bars);
    m_bars->setVisible(bars);
    m_bars->setRows(earnings);

    m_degrees->rowModel()->setRows(degrees);
    // Asked only after the model has its rows. The first card stands for all: with a hint of 186,
    // three rows give 3 * 186 + 2 = 560.
    const int card = degrees.isEmpty() ? 0 : m_degrees->sizeHintForRow(0);
    m_degrees->setFixedHeight(card * int(degrees.size()) + 2);

    const bool empty = earnings.isEmpty() && degrees.isEmpty();
    // The layout keeps its computed sizes; they are dropped so that the minimum height below
    // counts the new heights and the hidden bars.
    layout()->invalidate();
    setFixedHeight(empty ? 0 : layout()->minimumSize().height());
}

} // namespace calvetra
