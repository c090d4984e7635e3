/*
 * Shows earnings rows as a column of equally tall painted cards under a heading. setRows hands the
 * rows to the list's model and fixes the list's height to fit them, while EarningsDelegate paints
 * each card from the texts that TeacherEarnings::lines composes. The delegate styles those texts
 * by index, so a change to their number or order has to be carried into the painting and the card
 * height as well.
 */
#include "dashboard/TeacherEarnings.h"

#include "common/CardList.h"
#include "dashboard/StudentDashboard.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QPainter>
#include <QVBoxLayout>

namespace calvetra {

namespace {

constexpr int kLineHeight = 24;
// Comes to 178: six lines of 24 make 144, and the other 34 covers the 8 above the first line, the
// 10 added at the rule and 16 to spare.
constexpr int kCardHeight = kLineHeight * 6 + 34;

// QString::number drops trailing zeros, so 50.0 gives "50" and 12.5 gives "12.5". A null or
// non-numeric value converts to 0 and gives "0".
QString percentText(const QVariant &value)
{
    return QString::number(value.toDouble());
}

class EarningsDelegate : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    int cardHeight(const Row &) const override { return kCardHeight; }

    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override
    {
        paintCardBackground(painter, rect, Qt::white, hovered);
        const QStringList lines = TeacherEarnings::lines(row);
        // AlignAbsolute keeps the text at the physical right; without it Qt swaps left and right
        // in a right-to-left layout.
        const Qt::Alignment align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
        QRect line(rect.left() + 12, rect.top() + 8, rect.width() - 24, kLineHeight);
        QFont font = painter->font();
        font.setPointSize(10);
        for (int i = 0; i < lines.size(); ++i) {
            // Before the fifth line, draws the rule and moves the rest down by 10. With the card's
            // top at 0, this line would start at 8 + 4 × 24 = 104; the rule goes at 108 and the
            // text box moves to 114, clear of it.
            if (i == 4) {
                painter->setPen(QColor(0xE0, 0xE0, 0xE0));
                painter->drawLine(line.left(), line.top() + 4, line.right(), line.top() + 4);
                line.translate(0, 10);
            }
            font.setBold(i == 0);
            painter->setFont(font);
            painter->setPen(i == 0 ? Qt::black : QColor(0x42, 0x42, 0x42));
            // Each line reads from the right whatever the painter's direction, its amount kept whole.
            painter->drawText(line, int(align) | Qt::TextForceRightToLeft,
                              painter->fontMetrics().elidedText(lines.at(i), Qt::ElideLeft, line.width()));
            line.translate(0, kLineHeight);
        }
    }
};

} // namespace

// Static and free of painting, so the texts can be had without a widget. paintCard relies on the
// positions: index 0 is drawn bold and black, and the rule goes before index 4.
QStringList TeacherEarnings::lines(const Row &row)
{
    const QString currency = row.value(QStringLiteral("currency")).toString();
    auto money = [&](const char *key) { return moneyText(row.value(QLatin1String(key)), currency); };
    // The percent sign is joined on before isolating, so that number and sign stay together in
    // that order inside the right-to-left sentence. Both share lines reuse the result.
    const QString percentage = isolateLtr(percentText(row.value(QStringLiteral("percentage"))) + QLatin1Char('%'));
    return {
        QStringLiteral("الاستاذ: ") + isolateAuto(row.value(QStringLiteral("teacher_name")).toString()) +
            QStringLiteral(" - ") + isolateAuto(row.value(QStringLiteral("subject_title")).toString()),
        QStringLiteral("الارباح الكلية: ") + money("TotalEarnings"),
        QStringLiteral("الارباح الشهرية: ") + money("MonthlyEarnings"),
        QStringLiteral("نسبة المعهد الشهرية (") + percentage + QStringLiteral("): ") + money("MonthlyInstituteShare"),
        QStringLiteral("الارباح السنوية: ") + money("YearlyEarnings"),
        QStringLiteral("نسبة المعهد الكلية (") + percentage + QStringLiteral("): ") + money("InstituteShare"),
    };
}

TeacherEarnings::TeacherEarnings(QWidget *parent)
    : QWidget(parent)
    , m_list(new CardListView(this))
{
    setObjectName(QStringLiteral("TeacherEarnings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(dashboardHeading(QStringLiteral("احصائية الارباح"), this));
    m_list->setObjectName(QStringLiteral("earningsList"));
    m_list->setCardDelegate(new EarningsDelegate(m_list));
    // Both scroll bars stay off because setRows makes the list tall enough for all its cards.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral("background: transparent;"));
    layout->addWidget(m_list);
    layout->addStretch(1);
    // Gives the list its empty height of 2 at once, instead of a default height, until real rows
    // arrive.
    setRows({});
}

void TeacherEarnings::setRows(const Rows &rows)
{
    // The model must be filled first, since the height below is measured from its first row. That
    // one measure serves for all rows because cardHeight is constant: a hint of 190 with three
    // rows would give 190 × 3 + 2 = 572.
    m_list->rowModel()->setRows(rows);
    // As tall as its cards, so the column scrolls them with the rest of the page.
    const int item = rows.isEmpty() ? 0 : m_list->sizeHintForRow(0);
    m_list->setFixedHeight(item * int(rows.size()) + 2);
}

} // namespace calvetra
