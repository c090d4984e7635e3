/*
 * Draws a student card and reports where its buttons are, using one set of rectangles for both.
 * paintCard takes the button areas from buttons(), then adds the postponement status in the slot
 * that the full card leaves without a button. The helpers in the students namespace read row
 * values with NULL in mind and supply the avatar and the personal-data sheet. That sheet is filled
 * by openInfoSheet and becomes visible only when finishInfoSheet is called.
 */
#include "students/StudentCardDelegate.h"

#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "text/Formats.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace calvetra {

namespace {

// The heights follow the button line: on the full card it starts at 66 and is 40 high, ending at
// 106 of 118; on the graduate card it starts at 62 and ends at 102 of 104. Moving the buttons
// means changing these too.
constexpr int kFullHeight = 118;
constexpr int kGraduateHeight = 104;
constexpr int kAvatar = 48;
constexpr int kAgoWidth = 130;
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kGrey(0x75, 0x75, 0x75);

// Where the buttons of the second line sit: the card's width split in four equal slots.
QRect slot(const QRect &rect, int index, int count = 4)
{
    // Integer division: a card 803 wide gives slots of 200, and the 3 pixels left over stay empty
    // at the right.
    const int width = rect.width() / count;
    return QRect(rect.left() + index * width, rect.top() + 66, width, 40);
}

// Centres a 30-pixel button in a 40-pixel slot, 5 above and 5 below. The width is not cut to the
// slot, so the 100-wide pills of the full card need slots of at least 100, a card of 400, to stay
// apart.
QRect pill(const QRect &slotRect, int width)
{
    return QRect(slotRect.center().x() - width / 2, slotRect.top() + 5, width, 30);
}

// A square, because paintCard fills it as an ellipse and it has to come out as a circle; 3 pixels
// stay free above and below.
QRect eyeRect(const QRect &slotRect)
{
    return QRect(slotRect.center().x() - 17, slotRect.top() + 3, 34, 34);
}

void paintIconButton(QPainter *painter, const QRect &rect, const QString &text, const QString &glyph,
                     const QColor &color)
{
    QPainterPath path;
    // A radius of half the height turns both ends into half circles.
    path.addRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    painter->fillPath(path, color);
    const QRect icon(rect.left() + 10, rect.center().y() - 8, 16, 16);
    // Requested at 32 pixels and drawn at 16, which keeps the glyph sharp on high-density screens.
    painter->drawPixmap(icon, AppBar::glyph(glyph, Qt::white).pixmap(32, 32));
    painter->setPen(Qt::white);
    painter->drawText(rect.adjusted(26, 0, -6, 0), Qt::AlignCenter, text);
}

void paintBadge(QPainter *painter, const QPointF &centre)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x1E, 0x88, 0xE5));
    painter->drawEllipse(centre, 8, 8);
    painter->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPolyline(QPolygonF({centre + QPointF(-4, 0), centre + QPointF(-1, 3), centre + QPointF(4, -3)}));
    // The brush is cleared so that later shapes are not filled blue. The pen stays white, so the
    // caller must set its own before drawing text.
    painter->setBrush(Qt::NoBrush);
}

} // namespace

namespace students {

// Compares as a number, so a 1 stored as text counts as set, while 2 or a word does not.
bool flag(const Row &row, const char *key)
{
    const QVariant value = row.value(QLatin1String(key));
    return !value.isNull() && value.toLongLong() == 1;
}

QString text(const Row &row, const char *key)
{
    const QVariant value = row.value(QLatin1String(key));
    return isNullText(value) ? QString() : value.toString();
}

QString cardCode(const Row &row)
{
    return text(row, "code");
}

// The parts are joined unchecked, so an empty class still leaves both separators: "x /  / B".
QString studyLine(const Row &row)
{
    return row.value(QStringLiteral("study")).toString() + QStringLiteral(" / ") +
           row.value(QStringLiteral("class")).toString() + QStringLiteral(" / ") +
           row.value(QStringLiteral("classType")).toString();
}

QPixmap avatar(const QString &gender, int size)
{
    // Painted once per gender and size: a list repaints its visible cards on every scroll step.
    const bool female = gender == QStringLiteral("أنثى");
    // Size 48 gives the key "studentAvatar48f" for the female avatar; every other gender value, an
    // empty one included, shares the "m" key.
    const QString key =
        QStringLiteral("studentAvatar") + QString::number(size) + (female ? QLatin1Char('f') : QLatin1Char('m'));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QPixmap source(female ? QStringLiteral(":/assets/images/avatarm4-min.jpg")
                                : QStringLiteral(":/assets/images/avatarm7-min.jpg"));
    // Twice the pixels with a ratio of 2: an avatar of 48 is stored as 96 x 96, while the painter
    // below still works in coordinates from 0 to 48.
    QPixmap round(size * 2, size * 2);
    round.setDevicePixelRatio(2);
    round.fill(Qt::transparent);
    QPainter p(&round);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    p.setClipPath(circle);
    // If the image cannot be loaded, a plain coloured disc takes its place and is cached in the
    // same way.
    if (source.isNull())
        p.fillRect(QRect(0, 0, size, size), QColor(0xD1, 0xC4, 0xE9));
    else
        p.drawPixmap(QRect(0, 0, size, size), source);
    // Ended before the pixmap is copied into the cache and returned, so no painter is still active
    // on it.
    p.end();
    QPixmapCache::insert(key, round);
    return round;
}

BottomSheet *openInfoSheet(QWidget *screen, const Row &row)
{
    auto *sheet = new BottomSheet(screen);
    sheet->setObjectName(QStringLiteral("studentSheet"));
    sheet->addLine(QStringLiteral("رقم الطالب : ") + row.value(QStringLiteral("stud_id")).toString());
    sheet->addLine(QStringLiteral("أسم الطالب : ") + row.value(QStringLiteral("stud_name")).toString());
    sheet->addLine(QStringLiteral("الصف : ") + row.value(QStringLiteral("class")).toString());
    const QList<std::pair<const char *, QString>> optional = {{"phone1", QStringLiteral("الهاتف 1 : ")},
                                                              {"phone2", QStringLiteral("الهاتف 2 : ")},
                                                              {"code", QStringLiteral("رقم البطاقة : ")}};
    // A value that text() reduces to "" gets no line, so a student without a card code has no card
    // line at all.
    for (const auto &[key, label] : optional) {
        const QString value = text(row, key);
        if (!value.isEmpty())
            sheet->addLine(label + value);
    }
    sheet->addDivider();
    return sheet;
}

void finishInfoSheet(BottomSheet *sheet)
{
    sheet->addDivider();
    sheet->addCaption(QStringLiteral("بيانات الشخصية للطالب"));
    sheet->open();
}

} // namespace students

StudentCardDelegate::StudentCardDelegate(Kind kind, QObject *parent)
    : CardDelegate(parent)
    , m_kind(kind)
{
}

int StudentCardDelegate::cardHeight(const Row &) const
{
    return m_kind == Kind::Full ? kFullHeight : kGraduateHeight;
}

// An opaque colour stands for the blend: 255 * 0.9 = 229.5, rounded to 230, which is 0xE6.
QColor StudentCardDelegate::backgroundFor(const Row &row)
{
    // Black at 10 % over the list's white.
    return students::flag(row, "isDeferred") ? QColor(0xE6, 0xE6, 0xE6) : QColor(Qt::white);
}

void StudentCardDelegate::paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const
{
    paintCardBackground(painter, rect, m_kind == Kind::Full ? backgroundFor(row) : QColor(Qt::white), hovered);

    const QString gender = row.value(QStringLiteral("gender")).toString();
    painter->drawPixmap(QPoint(rect.left() + 12, rect.top() + 10), students::avatar(gender, kAvatar));

    const QRect ago(rect.right() - kAgoWidth - 10, rect.top() + 12, kAgoWidth, 22);
    QFont font = painter->font();
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.85);
    painter->setFont(small);
    painter->setPen(kGrey);
    painter->drawText(ago, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
                      convertToAgoFromDatabase(row.value(QStringLiteral("date")).toString()));

    const int textLeft = rect.left() + 12 + kAvatar + 14;
    // The name gets what lies between the avatar and the time. On a card 600 wide starting at 0,
    // the time begins at 599 - 130 - 10 = 459 and the text at 74, which leaves 459 - 74 - 8 = 377.
    const int textWidth = ago.left() - textLeft - 8;
    QFont bold = font;
    bold.setBold(true);
    bold.setPointSizeF(font.pointSizeF() * 1.05);
    painter->setFont(bold);
    painter->setPen(Qt::black);
    const QFontMetrics metrics(bold);
    const bool badge = m_kind == Kind::Full && !students::cardCode(row).isEmpty();
    // The badge is centred 14 pixels after the name with a radius of 8, so it ends 22 pixels after
    // it. Reserving 24 before eliding keeps it clear of the time even for a long name.
    const QString name = metrics.elidedText(row.value(QStringLiteral("stud_name")).toString(), Qt::ElideRight,
                                            textWidth - (badge ? 24 : 0));
    const QRect nameRect(textLeft, rect.top() + 8, textWidth, 26);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, name);
    if (badge)
        paintBadge(painter, QPointF(textLeft + metrics.horizontalAdvance(name) + 14, nameRect.center().y() + 1));

    painter->setFont(small);
    painter->setPen(kGrey);
    painter->drawText(QRect(textLeft, rect.top() + 36, textWidth, 22),
                      Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, students::studyLine(row));

    painter->setFont(font);
    // Asking buttons() keeps the painted areas equal to the reported ones. An id without a branch
    // below would be reported but not drawn.
    const QList<Button> list = buttons(rect, row);
    for (const Button &button : list) {
        if (button.id == QLatin1String("eye")) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(kOrange);
            painter->drawEllipse(button.rect);
            painter->setBrush(Qt::NoBrush);
            painter->drawPixmap(button.rect.adjusted(7, 7, -7, -7),
                                AppBar::glyph(QStringLiteral("eye"), Qt::white).pixmap(40, 40));
        } else if (button.id == QLatin1String("edit")) {
            paintIconButton(painter, button.rect, QStringLiteral("تعديل"), QStringLiteral("edit"),
                            QColor(0x67, 0x3A, 0xB7));
        } else if (button.id == QLatin1String("delete")) {
            paintIconButton(painter, button.rect, QStringLiteral("حذف"), QStringLiteral("delete"), kRed);
        }
    }

    if (m_kind != Kind::Full)
        return;
    const QRect status = slot(rect, 0);
    if (students::flag(row, "isDeferred")) {
        QFont teal = font;
        teal.setBold(true);
        painter->setFont(teal);
        painter->setPen(kTeal);
        // Without a postponement date the label is centred in the whole slot. With one, the label
        // moves to the band from -4 to 22 of the slot and the elapsed time takes 20 to 42.
        const QString since = isNullText(row.value(QStringLiteral("deferDate")))
                                  ? QString()
                                  : convertToAgoFromDatabase(row.value(QStringLiteral("deferDate")).toString());
        painter->drawText(since.isEmpty() ? status : status.adjusted(0, -4, 0, -18), Qt::AlignCenter,
                          QStringLiteral("- مؤجل -"));
        if (!since.isEmpty()) {
            painter->setFont(small);
            painter->setPen(kGrey);
            painter->drawText(status.adjusted(0, 20, 0, 2), Qt::AlignCenter, since);
        }
    } else {
        painter->setPen(Qt::black);
        painter->drawText(status, Qt::AlignCenter, QStringLiteral("-"));
    }
    // The status may have left the bold or the small font set, so the painter gets back the font
    // it came with.
    painter->setFont(font);
}

// The row is not consulted: cards of one kind have the same buttons whatever the student's state.
// The ids are the strings paintCard compares against, so both places must change together.
QList<CardDelegate::Button> StudentCardDelegate::buttons(const QRect &rect, const Row &) const
{
    if (m_kind == Kind::Graduate)
        return {{QStringLiteral("edit"), pill(QRect(rect.left(), rect.top() + 62, rect.width(), 40), 110)}};
    return {{QStringLiteral("eye"), eyeRect(slot(rect, 1))},
            {QStringLiteral("edit"), pill(slot(rect, 2), 100)},
            {QStringLiteral("delete"), pill(slot(rect, 3), 100)}};
}

} // namespace calvetra
