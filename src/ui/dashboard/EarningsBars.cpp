/*
 * Paints one line per earnings row: the name at the right, a bar growing leftwards from it and the
 * amount beyond the bar's end. setRows() keeps the rows, finds the largest total of each currency
 * and fixes the height, and painting then scales each bar against its own currency's largest.
 * Painting and tooltips share the same line geometry, so a change of the line height or padding
 * reaches both.
 */
#include "dashboard/EarningsBars.h"

#include "text/Formats.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace calvetra {

namespace {

constexpr int kLineHeight = 44;
constexpr int kPadding = 8;
constexpr int kGap = 10;
const QColor kBar(0x67, 0x3A, 0xB7);

QString nameOf(const Row &row)
{
    return row.value(QStringLiteral("teacher_name")).toString();
}

// The name laid out on at most two lines of the given width; the second ends with "…" when the
// name goes on.
QString twoLines(const QString &name, const QFont &font, int width)
{
    QTextLayout layout(name, font);
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return name;
    }
    // The width decides where the first line ends, so it must be set before the second line is
    // created.
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    if (second.isValid())
        second.setLineWidth(width);
    layout.endLayout();
    // The name fits when the second line reaches its end; it is then returned whole and wrapped by
    // the painter.
    if (!second.isValid() || second.textStart() + second.textLength() >= name.size())
        return name;
    // All text from the second line on is shortened to one line's width. If that line starts at
    // character 14 of 40, the first 14 stay and the last 26 are elided.
    const QString head = name.left(second.textStart());
    const QString rest = name.mid(second.textStart());
    return head + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
}

} // namespace

EarningsBars::EarningsBars(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("earningsChart"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void EarningsBars::setRows(const Rows &rows)
{
    m_rows = rows;
    m_top.clear();
    for (const Row &row : m_rows) {
        // A currency met for the first time starts at 0. Totals of 50 and 200 in one currency and
        // 30 in another give tops of 200 and 30.
        double &top = m_top[row.value(QStringLiteral("currency")).toString()];
        top = qMax(top, row.value(QStringLiteral("TotalEarnings")).toDouble());
    }
    // Follows the assignment of m_rows, which sizeHint() counts: three rows need 3 * 44 + 16 = 148
    // pixels.
    setFixedHeight(sizeHint().height());
    update();
}

QSize EarningsBars::sizeHint() const
{
    return {300, int(m_rows.size()) * kLineHeight + 2 * kPadding};
}

QRect EarningsBars::lineRect(int line) const
{
    return {kPadding, kPadding + line * kLineHeight, width() - 2 * kPadding, kLineHeight};
}

QRect EarningsBars::nameRect(int line) const
{
    const QRect whole = lineRect(line);
    // Two fifths of the width for the name, never less than a short name needs.
    const int nameWidth = qMax(110, whole.width() * 2 / 5);
    // right() is the last pixel inside the rectangle, hence the + 1. At a widget width of 300 the
    // line is 284 wide and the name takes 113, from 179 to 291.
    return {whole.right() - nameWidth + 1, whole.top(), nameWidth, whole.height()};
}

QString EarningsBars::fullName(int line) const
{
    return line >= 0 && line < m_rows.size() ? nameOf(m_rows.at(line)) : QString();
}

QString EarningsBars::shownName(int line) const
{
    if (line < 0 || line >= m_rows.size())
        return {};
    // Uses the width and font the name is painted with, so the break found here matches the one on
    // screen.
    return twoLines(fullName(line), font(), nameRect(line).width());
}

int EarningsBars::lineAt(const QPoint &pos) const
{
    const int line = (pos.y() - kPadding) / kLineHeight;
    // The padding is checked separately because integer division rounds towards zero: y = 3 gives
    // -5 / 44 = 0 and would pass for the first line.
    return pos.y() >= kPadding && line < m_rows.size() ? line : -1;
}

bool EarningsBars::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int line = lineAt(help->pos());
        // A tooltip guesses rich text; a name is shown as written.
        if (line >= 0)
            QToolTip::showText(help->globalPos(), QStringLiteral("<p>%1</p>").arg(fullName(line).toHtmlEscaped()), this,
                               lineRect(line));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void EarningsBars::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    // Ten years hold thousands of lines; only those the scroll area shows are laid out.
    const QRect exposed = event->rect();
    const int first = qMax(0, (exposed.top() - kPadding) / kLineHeight);
    const int last = qMin(int(m_rows.size()) - 1, (exposed.bottom() - kPadding) / kLineHeight);
    for (int line = first; line <= last; ++line) {
        const Row &row = m_rows.at(line);
        const QRect name = nameRect(line);
        p.setPen(QColor(0x21, 0x21, 0x21));
        p.drawText(name.adjusted(0, 2, 0, -2), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextWordWrap,
                   shownName(line));

        const QString currency = row.value(QStringLiteral("currency")).toString();
        const QString amount = moneyText(row.value(QStringLiteral("TotalEarnings")), currency);
        const int amountWidth = metrics.horizontalAdvance(amount) + kGap;
        const QRect whole = lineRect(line);
        // The amount's width is set aside before scaling, so even the longest bar leaves room for
        // its figure. At width 300 with 70 for the amount, 179 - 10 - 8 - 70 = 91 pixels remain.
        const int room = qMax(0, name.left() - kGap - whole.left() - amountWidth);
        const double total = row.value(QStringLiteral("TotalEarnings")).toDouble();
        const double top = m_top.value(currency);
        // A total of 50 against a top of 200 fills a quarter of 91, cut to 22 pixels. A negative
        // total gets no bar, and a top of 0 is never divided by.
        const int length = top > 0 ? int(room * qMax(0.0, total) / top) : 0;
        // The right end is fixed beside the name, so a longer bar moves its left edge and the
        // amount along with it.
        const QRect bar(name.left() - kGap - length, whole.top() + 12, length, whole.height() - 24);
        p.fillRect(bar, kBar);
        p.setPen(QColor(0x42, 0x42, 0x42));
        p.drawText(QRect(bar.left() - amountWidth, whole.top(), amountWidth - 4, whole.height()),
                   Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, amount);
    }
}

} // namespace calvetra
