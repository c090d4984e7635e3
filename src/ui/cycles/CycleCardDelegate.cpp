/*
 * Lays out, paints and measures the card of one teaching cycle, with a financial section that
 * folds open. layout() is the one place that positions things: paintCard() paints its pieces,
 * buttons() collects its click areas and texts() reads its wording. cardHeight() adds up the same
 * bands without laying them out, so the two must change together. Both depend on the set of open
 * cycle ids, which setOpen() changes, and on whether the row has a title or unsubscribed money.
 */
#include "cycles/CycleCardDelegate.h"

#include "shell/Theme.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QPainter>

namespace calvetra {

namespace {

constexpr int kPad = 12;
constexpr int kHeader = 64;
constexpr int kTile = 52;
constexpr int kLine = 24;
constexpr int kCounter = 36;
constexpr int kButton = 36;
constexpr int kFinanceHeader = 36;
constexpr int kFinanceLine = 26;
constexpr int kGap = 8;

const QColor kText(0x21, 0x21, 0x21);
const QColor kMuted(0x61, 0x61, 0x61);
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kOrange(0xEF, 0x6C, 0x00);
const QColor kBlue(0x15, 0x65, 0xC0);
const QColor kPurple(0x6A, 0x1B, 0x9A);
const QColor kRed(0xC6, 0x28, 0x28);

QString text(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

// True for a missing column and for a database NULL, but not for an empty text, which counts as a
// value.
bool absent(const Row &row, const char *key)
{
    const QVariant value = row.value(QLatin1String(key));
    return !value.isValid() || value.isNull();
}

// With emptyToo an empty text is replaced by the "not specified" wording too; without it an empty
// text is returned as it is.
QString orUnknown(const Row &row, const char *key, bool emptyToo = false)
{
    if (absent(row, key) || (emptyToo && text(row, key).isEmpty()))
        return QStringLiteral("غير محدد");
    return text(row, key);
}

QString money(const Row &row, const char *key)
{
    return moneyText(row.value(QLatin1String(key)), text(row, "currency"));
}

// The default alpha of 28 out of 255 is about 11 percent, a pale wash of the colour that the full
// colour can be read on.
QColor tint(const QColor &color, int alpha = 28)
{
    QColor c = color;
    c.setAlpha(alpha);
    return c;
}

bool hasTitle(const Row &row)
{
    return !text(row, "title").isEmpty();
}

// Money taken in from students who are not subscribed: part of the amount paid, owed by no one.
bool hasUnsubscribedMoney(const Row &row)
{
    // A missing or NULL amount reads as 0 and so counts as none. cardHeight() and layout() both
    // ask this function, which keeps their line counts equal.
    return row.value(QStringLiteral("unsubscribed_paid")).toDouble() != 0;
}

} // namespace

// Looks the cycle up by its id and not by its place in the list, so the open state stays with the
// cycle when the order changes.
bool CycleCardDelegate::isOpen(const Row &row) const
{
    return m_open.contains(row.value(QStringLiteral("cycle_id")).toLongLong());
}

// Records the state and nothing more. The card's height changes with it, so the view has to ask
// for the height again before it paints.
void CycleCardDelegate::setOpen(const Row &row, bool open)
{
    const qint64 id = row.value(QStringLiteral("cycle_id")).toLongLong();
    if (open)
        m_open.insert(id);
    else
        m_open.remove(id);
}

// The fixed bands add up to 440 pixels. A title adds 24, and an open section adds 5 * 26 + 8 =
// 138, or 6 * 26 + 8 = 164 with the unsubscribed line. A closed card with a title is thus 464
// high. Any step of y in layout() needs its counterpart here, or the card's last lines would run
// past its edge.
int CycleCardDelegate::cardHeight(const Row &row) const
{
    int height = kHeader + kGap + 2 * kTile + kGap + kGap + kLine + kGap + kCounter + kGap + 3 * kLine + kGap +
                 kButton + kGap + kFinanceHeader + kPad;
    if (hasTitle(row))
        height += kLine;
    if (isOpen(row))
        height += (hasUnsubscribedMoney(row) ? 6 : 5) * kFinanceLine + kGap;
    return height;
}

// Walks down the card with y and appends pieces in painting order, backgrounds before their texts.
// The buttons list may be null, as it is when painting; otherwise the click areas are appended to
// it during the same walk.
QList<CardPiece> CycleCardDelegate::layout(const QRect &rect, const Row &row, QList<Button> *buttons) const
{
    QList<CardPiece> pieces;
    const int left = rect.left() + kPad;
    const int width = rect.width() - 2 * kPad;
    int y = rect.top();

    // Header band with the position badge.
    pieces << CardPiece::box(QRect(rect.left(), y, rect.width(), kHeader), Theme::primaryWithAlpha(24), 12);
    const QRect badge(rect.right() - kPad - 48, y + 10, 48, 24);
    pieces << CardPiece::box(badge, Theme::primary(), 12);
    pieces << CardPiece::label(badge,
                               QStringLiteral("#") + QString::number(row.value(QStringLiteral("position")).toInt()),
                               Qt::white, Qt::AlignHCenter, true);
    // Keeps the subject and teacher clear of the badge: on a card 600 wide the inner width is 576,
    // and 576 - 48 - 8 leaves 520 for them.
    const int headerWidth = width - badge.width() - kGap;
    pieces << CardPiece::label(QRect(left, y + 6, headerWidth, 30),
                               QStringLiteral("المادة: ") + text(row, "subject_title"), kText, Qt::AlignRight, true,
                               1.2);
    pieces << CardPiece::label(QRect(left, y + 36, headerWidth, 22),
                               QStringLiteral("الأستاذ: ") + text(row, "teacher_name"), kMuted);
    y += kHeader + kGap;

    // Four tiles, two by two; the first of each row on the right.
    const int tileWidth = (width - kGap) / 2;

    struct Tile
    {
        QString caption;
        QString value;
        QColor color;
    };

    const QList<Tile> tiles = {
        {QStringLiteral("التكلفة"), money(row, "cost"), kGreen},
        {QStringLiteral("نسبة الأستاذ"), text(row, "teacher_percentage") + QStringLiteral("%"), kOrange},
        {QStringLiteral("الطلاب المسجلين"), text(row, "enrolled_students"), kBlue},
        {QStringLiteral("نسبة المعهد"), text(row, "institute_percentage") + QStringLiteral("%"), kPurple},
    };
    // An even i goes to the right column, and i / 2 is the row. With an inner width of 576 the
    // tiles are 284 wide, at x 304 and x 12 from the card's left edge; tile 2 is back on the
    // right, 60 pixels lower.
    for (int i = 0; i < tiles.size(); ++i) {
        const int x = i % 2 == 0 ? left + width - tileWidth : left;
        const QRect tile(x, y + (i / 2) * (kTile + kGap), tileWidth, kTile);
        pieces << CardPiece::box(tile, tint(tiles[i].color));
        pieces << CardPiece::label(tile.adjusted(10, 4, -10, -kTile / 2), tiles[i].caption, kMuted);
        pieces << CardPiece::label(tile.adjusted(10, kTile / 2 - 4, -10, -4), tiles[i].value, tiles[i].color,
                                   Qt::AlignRight, true);
    }
    // Two tile rows, the gap between them and the gap after them.
    y += 2 * kTile + kGap + kGap;

    if (hasTitle(row)) {
        pieces << CardPiece::label(QRect(left, y, width, kLine), QStringLiteral("العنوان: ") + text(row, "title"),
                                   kText, Qt::AlignRight, true);
        y += kLine;
    }

    // An empty day is shown as not specified, whereas for the times just a missing or NULL value
    // is, so an empty time text stays empty.
    pieces << CardPiece::label(QRect(left, y, width, kLine),
                               QStringLiteral("يوم: ") + orUnknown(row, "day", true) + QStringLiteral("  /  ") +
                                   QStringLiteral("من: ") + isolateAuto(orUnknown(row, "time_start")) +
                                   QStringLiteral("  ") + QStringLiteral("الى: ") +
                                   isolateAuto(orUnknown(row, "time_end")),
                               kText);
    y += kLine + kGap;

    // Paying and not paying side by side, and the free students when there are any: they owe
    // nothing, so they are neither.
    struct Counter
    {
        QString caption;
        QString value;
        QColor color;
    };

    QList<Counter> counters = {{QStringLiteral("مدفوع"), text(row, "paying_students"), kGreen},
                               {QStringLiteral("غير مدفوع"), text(row, "non_paying_students"), kRed}};
    // A missing or zero count adds no pill, and the remaining two share the full width.
    if (row.value(QStringLiteral("exempt_students")).toLongLong() > 0)
        counters << Counter{QStringLiteral("معفي"), text(row, "exempt_students"), kOrange};
    // Divides what is left after the gaps. For an inner width of 576, two pills are (576 - 8) / 2
    // = 284 wide and three are (576 - 16) / 3 = 186.
    const int pillWidth = (width - int(counters.size() - 1) * kGap) / int(counters.size());
    for (int i = 0; i < counters.size(); ++i) {
        // Counts from the right edge. With three pills of 186 they start at 402, 208 and 14 from
        // the card's left edge; the 2 pixels lost to rounding remain on the left.
        const QRect pill(left + width - (i + 1) * pillWidth - i * kGap, y, pillWidth, kCounter);
        pieces << CardPiece::box(pill, tint(counters[i].color), kCounter / 2);
        // Caption and value use the same area, one aligned to its right edge and the other to its
        // left.
        pieces << CardPiece::label(pill.adjusted(14, 0, -14, 0), counters[i].caption, counters[i].color);
        pieces << CardPiece::label(pill.adjusted(14, 0, -14, 0), counters[i].value, counters[i].color, Qt::AlignLeft,
                                   true);
    }
    y += kCounter + kGap;

    pieces << CardPiece::label(QRect(left, y, width, kLine), QStringLiteral("المدة: ") + orUnknown(row, "duration"),
                               kText);
    y += kLine;
    // The right half is width - width / 2, so an odd pixel goes to it: 577 splits into 289 on the
    // right and 288 on the left, with no gap or overlap.
    pieces << CardPiece::label(
        QRect(left + width / 2, y, width - width / 2, kLine),
        QStringLiteral("البداية: ") + isolateAuto(formatDateOnly(row.value(QStringLiteral("startDate")))), kMuted);
    pieces << CardPiece::label(QRect(left, y, width / 2, kLine),
                               QStringLiteral("النهاية: ") +
                                   isolateAuto(formatDateOnly(row.value(QStringLiteral("endDate")))),
                               kMuted, Qt::AlignLeft);
    y += kLine;
    // One stored value feeds both the written date and the age behind it.
    const QString created = text(row, "cycle_date");
    pieces << CardPiece::label(QRect(left, y, width, kLine),
                               QStringLiteral("تاريخ الإنشاء: ") + isolateAuto(shownDateTime(created)) +
                                   QStringLiteral(" - ") + convertToAgoFromDatabase(created),
                               kMuted);
    y += kLine + kGap;

    // Actions, in reading order from the right.
    const int buttonWidth = (width - 2 * kGap) / 3;

    // The ids travel with the click areas and tell the receiver of a click which action was meant,
    // so renaming one here needs the same change where it is handled.
    const struct
    {
        const char *id;
        QString text;
        QColor color;
    } actions[] = {{"students", QStringLiteral("الطلاب"), kBlue},
                   {"edit", QStringLiteral("تعديل"), kOrange},
                   {"delete", QStringLiteral("حذف"), kRed}};

    for (int i = 0; i < 3; ++i) {
        const QRect button(left + width - (i + 1) * buttonWidth - i * kGap, y, buttonWidth, kButton);
        pieces << CardPiece::box(button, actions[i].color, kButton / 2);
        pieces << CardPiece::label(button, actions[i].text, Qt::white, Qt::AlignHCenter, true);
        // Uses the very rectangle that was just painted, so the clickable area is the visible
        // button.
        if (buttons)
            *buttons << Button{QLatin1String(actions[i].id), button};
    }
    y += kButton + kGap;

    // The folding financial section.
    const bool open = isOpen(row);
    const QRect financeHeader(left, y, width, kFinanceHeader);
    pieces << CardPiece::box(financeHeader, QColor(0xF5, 0xF5, 0xF5));
    pieces << CardPiece::label(financeHeader.adjusted(12, 0, -12, 0), QStringLiteral("التفاصيل المالية"), kText,
                               Qt::AlignRight, true);
    pieces << CardPiece::label(financeHeader.adjusted(12, 0, -12, 0), open ? QStringLiteral("▲") : QStringLiteral("▼"),
                               kMuted, Qt::AlignLeft);
    // The whole header strip is the click area, in the open and the closed state alike. Here it is
    // just reported; the folding itself goes through setOpen().
    if (buttons)
        *buttons << Button{QStringLiteral("finance"), financeHeader};
    y += kFinanceHeader;
    if (open) {
        // Half a gap goes above the lines. The other half stays free below them, which makes up
        // the whole kGap that cardHeight() adds for an open section.
        y += kGap / 2;

        struct Line
        {
            QString caption;
            const char *key;
            QColor color;
        };

        QList<Line> lines = {{QStringLiteral("المبلغ المدفوع"), "total_paid", kGreen}};
        // Placed directly under the amount paid because it is a part of that amount and not a
        // further sum. This is the sixth line that cardHeight() allows for.
        if (hasUnsubscribedMoney(row))
            lines << Line{QStringLiteral("منه من غير المشتركين"), "unsubscribed_paid", kMuted};
        lines << Line{QStringLiteral("إيراد المعهد"), "institute_revenue", kBlue}
              << Line{QStringLiteral("إيراد المعلم"), "teacher_revenue", kOrange}
              << Line{QStringLiteral("الإيراد الإجمالي"), "total_revenue", kPurple}
              << Line{QStringLiteral("الإيراد المطلوب"), "remaining_or_required_revenue", kRed};

        for (const auto &line : lines) {
            const QRect area(left + 12, y, width - 24, kFinanceLine);
            pieces << CardPiece::label(area, line.caption, line.color);
            pieces << CardPiece::label(area, money(row, line.key), line.color, Qt::AlignLeft, true);
            y += kFinanceLine;
        }
    }
    return pieces;
}

void CycleCardDelegate::paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const
{
    paintCardBackground(painter, rect, Qt::white, hovered);
    paintPieces(painter, layout(rect, row));
}

// Runs the layout again for the same card and keeps the areas, dropping the pieces. Since the
// row's title moves everything below it down, the areas cannot be fixed offsets.
QList<CardDelegate::Button> CycleCardDelegate::buttons(const QRect &rect, const Row &row) const
{
    QList<Button> result;
    layout(rect, row, &result);
    return result;
}

// The 600 pixel width is arbitrary for this purpose: pieces hold their full texts whatever their
// width. Lines of the financial section are included while the cycle is open.
QStringList CycleCardDelegate::texts(const Row &row) const
{
    return pieceTexts(layout(QRect(0, 0, 600, cardHeight(row)), row));
}

} // namespace calvetra
