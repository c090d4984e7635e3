/*
 * Draws the cards of present students and opens the sheet that confirms a deletion.
 * PresentDelegate picks one of two layouts by whether the row carries kFirstKey, and both
 * cardHeight and paintCard must make that same choice. Both layouts share the helpers of
 * AttendanceCards: paintAvatar takes its picture from the cache in avatar, paintRight fits and
 * places the text, and recordedAgo joins the delegate's day with the row's time. The day and shift
 * therefore have to be set on the delegate before it paints.
 */
#include "attendance/AttendanceCards.h"

#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "shell/Theme.h"
#include "text/Formats.h"

#include <QCheckBox>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace calvetra {

namespace {

const QString kGirl = QStringLiteral("أنثى");

} // namespace

namespace AttendanceCards {

QPixmap avatar(const QVariant &gender, int size)
{
    // Scaled once per size: cards are painted on every scroll step.
    static QHash<QString, QPixmap> cache;
    const bool girl = gender.toString() == kGirl;
    // Gender and size together form the key, such as "f48" or "m80", so the small and the large
    // card keep separate pictures.
    const QString key = (girl ? QStringLiteral("f") : QStringLiteral("m")) + QString::number(size);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QPixmap source(girl ? QStringLiteral(":/assets/images/avatarm4-min.jpg")
                              : QStringLiteral(":/assets/images/avatarm7-min.jpg"));
    QPixmap round(size, size);
    // The corners outside the clip circle keep this fill, so the card's own colour shows through
    // them.
    round.fill(Qt::transparent);
    QPainter p(&round);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    p.setClipPath(circle);
    // A picture that fails to load becomes a plain disc, which is cached like a real one.
    if (source.isNull())
        p.fillRect(round.rect(), QColor(0xD1, 0xC4, 0xE9));
    else
        p.drawPixmap(round.rect(), source.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    p.end();
    cache.insert(key, round);
    return round;
}

QString recordedAgo(const QDate &day, const QVariant &time)
{
    // A missing or malformed time gives an invalid QTime, and the card then shows an empty second
    // line.
    const QTime at = QTime::fromString(time.toString(), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !at.isValid())
        return {};
    return convertToAgo(QDateTime(day, at));
}

void paintAvatar(QPainter *painter, const QRect &rect, const QVariant &gender)
{
    // The picture is made for the width alone, so rect should be square; another shape would
    // stretch the circle.
    painter->drawPixmap(rect, avatar(gender, rect.width()));
}

void paintRight(QPainter *painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
                Qt::Alignment vertical)
{
    painter->setFont(font);
    painter->setPen(color);
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideLeft, rect.width());
    // Without AlignAbsolute Qt would swap right for left when the painter's layout direction is
    // right-to-left.
    painter->drawText(rect, int(Qt::AlignRight | Qt::AlignAbsolute | vertical), shown);
}

BottomSheet *openDeleteSheet(QWidget *screen, const Row &row, std::function<bool()> deleteRow)
{
    auto *sheet = new BottomSheet(screen);
    sheet->setObjectName(QStringLiteral("deleteSheet"));
    sheet->addLine(QStringLiteral("هل أنت متأكد من حذف حضور هذا الطالب؟"));
    sheet->addLine(QStringLiteral("اسم الطالب: ") + row.value(QStringLiteral("fullname")).toString());
    auto *confirm = new QCheckBox(QStringLiteral("تأكيد الحذف"), sheet);
    confirm->setObjectName(QStringLiteral("confirmDelete"));
    confirm->setLayoutDirection(Qt::RightToLeft);
    confirm->setStyleSheet(QStringLiteral("color: white;"));
    sheet->content()->addWidget(confirm, 0, Qt::AlignRight);
    QPushButton *button =
        sheet->addButton(QStringLiteral("حذف الآن"), AppBar::glyph(QStringLiteral("delete"), Qt::white));
    button->setObjectName(QStringLiteral("deleteNow"));
    button->setEnabled(false);
    // Clearing the tick disables the button again, so a click can only come while the box is
    // ticked.
    QObject::connect(confirm, &QCheckBox::toggled, button, &QPushButton::setEnabled);
    // The action is moved into the lambda and lives as long as the connection to the sheet. When
    // it returns false the sheet stays open with the tick in place, so the user can try again.
    QObject::connect(button, &QPushButton::clicked, sheet, [sheet, deleteRow = std::move(deleteRow)] {
        if (deleteRow())
            sheet->dismiss();
    });
    sheet->open();
    return sheet;
}

} // namespace AttendanceCards

int PresentDelegate::cardHeight(const Row &row) const
{
    // The heights belong to the two layouts in paintCard: the large one holds an 80-pixel picture,
    // the small one a 48-pixel picture.
    return row.contains(kFirstKey) ? 150 : 72;
}

void PresentDelegate::paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const
{
    const QString name = row.value(QStringLiteral("fullname")).toString();
    const QString ago = AttendanceCards::recordedAgo(m_day, row.value(QStringLiteral("time")));
    const QVariant gender = row.value(QStringLiteral("gender"));
    QFont font = painter->font();
    font.setFamily(QStringLiteral("Cairo"));

    if (row.contains(kFirstKey)) {
        paintCardBackground(painter, rect, QColor(0xED, 0xE7, 0xF6), hovered);
        QRect inner = rect.adjusted(16, 10, -16, -10);
        QFont big = font;
        big.setPointSize(30);
        big.setBold(true);
        // Placed from the right edge inwards: number, picture, then the text in what is left. In a
        // rect 400 wide starting at 0, the number starts at 303, the picture covers 211 to 290,
        // and the text gets 179 pixels from 16.
        const QRect number(inner.right() - 80, inner.top(), 80, inner.height());
        AttendanceCards::paintRight(painter, number, QStringLiteral("#1"), big, Theme::primary());
        const QRect picture(number.left() - 92, inner.center().y() - 40, 80, 80);
        AttendanceCards::paintAvatar(painter, picture, gender);
        const QRect text(inner.left(), inner.top(), picture.left() - 16 - inner.left(), inner.height());
        QFont title = font;
        title.setPointSize(17);
        title.setBold(true);
        // The name sits at the bottom of the upper half and the time at the top of the lower half,
        // so the two lines meet around the middle whatever the card's height.
        AttendanceCards::paintRight(painter, text.adjusted(0, 0, 0, -text.height() / 2), name, title, Qt::black,
                                    Qt::AlignBottom);
        QFont sub = font;
        sub.setPointSize(12);
        AttendanceCards::paintRight(painter, text.adjusted(0, text.height() / 2 + 4, 0, 0), ago, sub,
                                    QColor(0x61, 0x61, 0x61), Qt::AlignTop);
        return;
    }

    paintCardBackground(painter, rect, Qt::white, hovered);
    const QRect inner = rect.adjusted(12, 8, -12, -8);
    // The shift badge at the start (right), the picture at the end (left).
    const QRect badge(inner.right() - 46, inner.center().y() - 23, 46, 46);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::primaryWithAlpha(40));
    painter->drawEllipse(badge);
    QFont small = font;
    small.setPointSize(8);
    small.setBold(true);
    painter->setFont(small);
    painter->setPen(Theme::primary());
    painter->drawText(badge, Qt::AlignCenter, m_shift);
    const QRect picture(inner.left(), inner.center().y() - 24, 48, 48);
    AttendanceCards::paintAvatar(painter, picture, gender);
    // What remains between picture and badge, with a gap of 12 on both sides; a long name is
    // elided to this width.
    const QRect text(picture.right() + 12, inner.top(), badge.left() - 12 - picture.right() - 12, inner.height());
    QFont title = font;
    title.setPointSize(12);
    title.setBold(true);
    AttendanceCards::paintRight(painter, text.adjusted(0, 0, 0, -text.height() / 2), name, title, Qt::black,
                                Qt::AlignBottom);
    QFont sub = font;
    sub.setPointSize(10);
    AttendanceCards::paintRight(painter, text.adjusted(0, text.height() / 2, 0, 0), ago, sub, QColor(0x75, 0x75, 0x75),
                                Qt::AlignTop);
}

} // namespace calvetra
