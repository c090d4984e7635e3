/*
 * Builds a page showing one student's attendance history, with a header, two counters and a list
 * of records. The constructor creates a stack of three pages and then calls getData, which reads
 * the rows from the database and leaves the choice of page to showRows. That choice rests on
 * m_loading and m_rows, and the page numbers in showRows match the order in which the constructor
 * adds the pages. The icons come from one drawing routine, used both for label pixmaps and for
 * painting directly inside a record card.
 */
#include "attendance/StudentAttendance.h"

#include "attendance/AttendanceCards.h"
#include "common/AppBar.h"
#include "common/CardList.h"
#include "common/PlainLabel.h"
#include "db/DatabaseManager.h"
#include "shell/Theme.h"
#include "text/Formats.h"

#include <QDate>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace calvetra {

namespace {

const QColor kGreen(0x43, 0xA0, 0x47);
const QColor kOrange(0xFB, 0x8C, 0x00);

// The switch in drawGlyph has no default branch, so a value added here draws nothing until it gets
// a case there.
enum class Glyph { Calendar, CalendarOff, Clock, List, Person, Check };

// Offsets are fractions of the width, including the vertical ones, so the rectangle should be
// square for the shapes to keep their proportions. The painter's state is saved and restored, so a
// caller painting a card gets its own pen, brush and render hints back.
void drawGlyph(QPainter *p, const QRectF &r, Glyph glyph, const QColor &color)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    // The stroke grows with the icon but stays at least 1.5 wide: a 16 pixel icon would get 1.33
    // and is raised to 1.5, while a 90 pixel one gets 7.5.
    p->setPen(QPen(color, std::max<qreal>(1.5, r.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal w = r.width();
    switch (glyph) {
    case Glyph::Calendar:
    case Glyph::CalendarOff: {
        const QRectF body = r.adjusted(w * 0.1, w * 0.2, -w * 0.1, -w * 0.08);
        p->drawRoundedRect(body, w * 0.08, w * 0.08);
        p->drawLine(QPointF(body.left(), body.top() + w * 0.2), QPointF(body.right(), body.top() + w * 0.2));
        p->drawLine(QPointF(r.left() + w * 0.32, r.top() + w * 0.08), QPointF(r.left() + w * 0.32, r.top() + w * 0.3));
        p->drawLine(QPointF(r.right() - w * 0.32, r.top() + w * 0.08),
                    QPointF(r.right() - w * 0.32, r.top() + w * 0.3));
        // Both calendar values share the drawing above; this one adds a diagonal stroke from
        // corner to corner.
        if (glyph == Glyph::CalendarOff)
            p->drawLine(r.topLeft() + QPointF(w * 0.05, w * 0.05), r.bottomRight() - QPointF(w * 0.05, w * 0.05));
        break;
    }
    case Glyph::Clock:
        p->drawEllipse(r.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1));
        p->drawLine(r.center(), r.center() + QPointF(0, -w * 0.25));
        p->drawLine(r.center(), r.center() + QPointF(w * 0.18, 0));
        break;
    case Glyph::List:
        for (int i = 0; i < 3; ++i) {
            // The three rows fall at 0.25, 0.5 and 0.75 of the width below the top, each made of a
            // short dash and a longer line.
            const qreal y = r.top() + w * (0.25 + 0.25 * i);
            p->drawLine(QPointF(r.left() + w * 0.15, y), QPointF(r.left() + w * 0.2, y));
            p->drawLine(QPointF(r.left() + w * 0.35, y), QPointF(r.right() - w * 0.12, y));
        }
        break;
    case Glyph::Person:
        p->drawEllipse(QRectF(r.center().x() - w * 0.18, r.top() + w * 0.1, w * 0.36, w * 0.36));
        // Qt measures arc angles in sixteenths of a degree, so 180 * 16 is a half turn and only
        // the upper half of the ellipse is drawn. The ellipse's box reaches below the icon (0.55 +
        // 0.7 of its width), but the visible half ends at 0.9.
        p->drawArc(QRectF(r.left() + w * 0.15, r.top() + w * 0.55, w * 0.7, w * 0.7), 0, 180 * 16);
        break;
    case Glyph::Check:
        p->drawLine(QPointF(r.left() + w * 0.15, r.center().y()), QPointF(r.left() + w * 0.42, r.bottom() - w * 0.22));
        p->drawLine(QPointF(r.left() + w * 0.42, r.bottom() - w * 0.22),
                    QPointF(r.right() - w * 0.12, r.top() + w * 0.22));
        break;
    }
    p->restore();
}

QLabel *glyphLabel(Glyph glyph, const QColor &color, int size, QWidget *parent)
{
    // The pixmap has twice the pixels in each direction and a device pixel ratio of 2, so it stays
    // sharp on dense screens while drawing still uses logical units: a size of 40 gives 80 by 80
    // pixels, drawn as 40 by 40.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined, so it must be cleared before the strokes go on.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawGlyph(&p, QRectF(0, 0, size, size), glyph, color);
    // Painting has to finish before the pixmap is handed to the label.
    p.end();
    auto *label = plainLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    return label;
}

// One record: its number in a circle, the date over the time, and the green "حاضر".
class RecordDelegate : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    // The fixed height goes with the pixel offsets in paintCard, which place two lines of text and
    // a 34 pixel circle; change them together.
    int cardHeight(const Row &) const override { return 62; }

    // Lays the card out from the right edge inwards: circle, then icons, then text, with the badge
    // at the left edge. Positions are absolute and do not follow the layout direction.
    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool) const override
    {
        // Lines of one box split by thin dividers rather than separate cards.
        painter->setPen(QColor(0xE0, 0xE0, 0xE0));
        // The line lies 4 pixels below the card's rectangle, outside the area the rest of the card
        // uses.
        painter->drawLine(rect.bottomLeft() + QPoint(0, 4), rect.bottomRight() + QPoint(0, 4));
        const QRect inner = rect.adjusted(6, 2, -6, -2);
        const QRect circle(inner.right() - 34, inner.center().y() - 17, 34, 34);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::primaryWithAlpha(35));
        painter->drawEllipse(circle);
        QFont font = painter->font();
        font.setPointSize(11);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(Theme::primary());
        // The number is not part of the loaded record; showRows adds it under this key before
        // giving the rows to the list.
        painter->drawText(circle, Qt::AlignCenter, row.value(QStringLiteral("_position")).toString());

        const int textRight = circle.left() - 10;
        const QRect dateIcon(textRight - 18, inner.top() + 6, 18, 18);
        drawGlyph(painter, dateIcon, Glyph::Calendar, QColor(0x61, 0x61, 0x61));
        const QRect timeIcon(textRight - 16, inner.bottom() - 22, 16, 16);
        drawGlyph(painter, timeIcon, Glyph::Clock, QColor(0x9E, 0x9E, 0x9E));
        font.setPointSize(12);
        painter->setFont(font);
        painter->setPen(Qt::black);
        // The text starts 90 pixels in, clear of the 74 pixel badge, and stops 8 short of the
        // icon. With inner.left() at 6 and the icon at 331, the width is 331 - 8 - 6 - 90 = 227,
        // so it ends at 323. AlignAbsolute keeps the text on the right even under a right-to-left
        // direction, where Qt would otherwise mirror AlignRight.
        painter->drawText(QRect(inner.left() + 90, dateIcon.top() - 3, dateIcon.left() - 8 - inner.left() - 90, 24),
                          int(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter),
                          StudentAttendance::formatDate(row.value(QStringLiteral("date"))));
        font.setPointSize(10);
        font.setBold(false);
        painter->setFont(font);
        painter->setPen(QColor(0x61, 0x61, 0x61));
        painter->drawText(QRect(inner.left() + 90, timeIcon.top() - 3, timeIcon.left() - 8 - inner.left() - 90, 22),
                          int(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter),
                          StudentAttendance::formatTime(row.value(QStringLiteral("time"))));

        const QRect badge(inner.left(), inner.center().y() - 14, 74, 28);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xE8, 0xF5, 0xE9));
        painter->drawRoundedRect(badge, 14, 14);
        drawGlyph(painter, QRect(badge.right() - 24, badge.top() + 6, 16, 16), Glyph::Check, kGreen);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(kGreen);
        // The right inset of 26 keeps the word clear of the check mark drawn at that end of the
        // badge.
        painter->drawText(badge.adjusted(6, 0, -26, 0), Qt::AlignCenter, QStringLiteral("حاضر"));
    }
};

// Takes a count label made by the caller and moves it into the card through the layout. The caller
// keeps its pointer, which is how showRows later changes the number.
QWidget *countCard(const QString &title, QLabel *count, const QColor &color, Glyph glyph, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("countCard"));
    // The rule is tied to the object name so that the background and rounding apply to the card
    // and not to the labels inside it.
    card->setStyleSheet(QStringLiteral("#countCard { background: %1; border-radius: 14px; }").arg(color.name()));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(glyphLabel(glyph, Qt::white, 26, card), 0, Qt::AlignHCenter);
    QFont big = count->font();
    big.setPointSize(26);
    big.setBold(true);
    count->setFont(big);
    count->setStyleSheet(QStringLiteral("color: white;"));
    count->setAlignment(Qt::AlignCenter);
    layout->addWidget(count);
    auto *label = plainLabel(title, card);
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return card;
}

} // namespace

StudentAttendance::StudentAttendance(const QString &studentId, QWidget *parent)
    : QWidget(parent)
    , m_studentId(studentId)
{
    setObjectName(QStringLiteral("StudentAttendance"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("سجل الحضور"), this);
    bar->centreTitle();
    root->addWidget(bar);

    m_stack = new QStackedWidget(this);
    // Page 0, shown while m_loading is set.
    m_stack->addWidget(new ProgressIndicator(m_stack));

    auto *empty = new QWidget(m_stack);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(glyphLabel(Glyph::CalendarOff, QColor(0x9E, 0x9E, 0x9E), 90, empty), 0, Qt::AlignHCenter);
    auto *none = plainLabel(QStringLiteral("لا توجد سجلات حضور"), empty);
    none->setObjectName(QStringLiteral("noRecords"));
    QFont heading = none->font();
    heading.setPointSize(16);
    heading.setBold(true);
    none->setFont(heading);
    emptyLayout->addWidget(none, 0, Qt::AlignHCenter);
    auto *notFound = plainLabel(QStringLiteral("لم يتم العثور على أي سجلات حضور لهذا الطالب"), empty);
    notFound->setStyleSheet(QStringLiteral("color: #757575;"));
    emptyLayout->addWidget(notFound, 0, Qt::AlignHCenter);
    auto *retry =
        new QPushButton(AppBar::glyph(QStringLiteral("refresh"), Qt::white), QStringLiteral("إعادة المحاولة"), empty);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setProperty("raised", true);
    // Retry runs the same load as the constructor, so it can be pressed repeatedly.
    connect(retry, &QPushButton::clicked, this, &StudentAttendance::getData);
    emptyLayout->addWidget(retry, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    // Page 1, shown when there are no rows after a load.
    m_stack->addWidget(empty);

    auto *content = new QWidget(m_stack);
    content->setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(glyphLabel(Glyph::Person, Theme::primary(), 40, content));
    auto *who = new QVBoxLayout;
    m_nameLabel = plainLabel(content);
    m_nameLabel->setObjectName(QStringLiteral("studentName"));
    QFont nameFont = m_nameLabel->font();
    nameFont.setPointSize(15);
    nameFont.setBold(true);
    m_nameLabel->setFont(nameFont);
    who->addWidget(m_nameLabel);
    who->addWidget(plainLabel(QStringLiteral("رقم الطالب: ") + m_studentId, content));
    header->addLayout(who, 1);
    layout->addLayout(header);

    auto *counts = new QHBoxLayout;
    m_totalCount = plainLabel(content);
    m_totalCount->setObjectName(QStringLiteral("totalCount"));
    m_uniqueCount = plainLabel(content);
    m_uniqueCount->setObjectName(QStringLiteral("uniqueCount"));
    counts->addWidget(countCard(QStringLiteral("إجمالي السجلات"), m_totalCount, kGreen, Glyph::List, content));
    counts->addWidget(countCard(QStringLiteral("أيام الحضور"), m_uniqueCount, kOrange, Glyph::Calendar, content));
    layout->addLayout(counts);

    auto *box = new QFrame(content);
    box->setObjectName(QStringLiteral("detailBox"));
    box->setStyleSheet(
        QStringLiteral("#detailBox { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto *boxLayout = new QVBoxLayout(box);
    auto *boxTitle = plainLabel(QStringLiteral("سجل الحضور التفصيلي"), box);
    QFont boxFont = boxTitle->font();
    boxFont.setPointSize(13);
    boxFont.setBold(true);
    boxTitle->setFont(boxFont);
    boxLayout->addWidget(boxTitle);
    m_list = new CardListView(box);
    m_list->setObjectName(QStringLiteral("recordList"));
    m_list->setCardDelegate(new RecordDelegate(m_list));
    boxLayout->addWidget(m_list, 1);
    layout->addWidget(box, 1);
    // Page 2, the records themselves.
    m_stack->addWidget(content);
    root->addWidget(m_stack, 1);

    // This comes last because getData leads into showRows, which uses the stack, the labels and
    // the list created above.
    getData();
}

// Counts the rows and the distinct date texts among them. Rows dated 2024-03-01, 2024-03-01 and
// 2024-03-02 give a total of 3 and 2 unique days. Dates are compared as text, and rows without one
// share the empty text, together adding one day.
StudentAttendance::Stats StudentAttendance::getAttendanceStats(const Rows &rows)
{
    QSet<QString> days;
    for (const Row &row : rows)
        days.insert(row.value(QStringLiteral("date")).toString());
    return {int(rows.size()), int(days.size())};
}

// A null value gives an empty string. Text that is not exactly a yyyy-MM-dd date, such as one
// followed by a time, is returned unchanged rather than dropped.
QString StudentAttendance::formatDate(const QVariant &date)
{
    if (date.isNull())
        return {};
    const QString text = date.toString();
    const QDate parsed = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return parsed.isValid() ? dateText(parsed) : text;
}

// Keeps the first two parts around the colons, so 08:15:42 becomes 08:15. Text without a colon
// comes back as it was, null gives an empty string, and digits are not padded.
QString StudentAttendance::formatTime(const QVariant &time)
{
    if (time.isNull())
        return {};
    const QStringList parts = time.toString().split(QLatin1Char(':'));
    return parts.size() >= 2 ? parts.at(0) + QLatin1Char(':') + parts.at(1) : time.toString();
}

// Loads synchronously, calling showRows before and after. If the query throws a std::exception,
// the assignment does not happen and m_rows keeps its earlier contents; on a first load that means
// empty, which leads to the page with the retry button. The name comes from the first row, so an
// empty result leaves m_name untouched.
void StudentAttendance::getData()
{
    m_loading = true;
    showRows();
    try {
        m_rows = DatabaseManager::instance().getStudentAttendanceAll(m_studentId);
        if (!m_rows.isEmpty())
            m_name = m_rows.first().value(QStringLiteral("fullname")).toString();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("e: ") + QString::fromUtf8(error.what());
    }
    // Must be cleared before the second showRows, which would otherwise stop at the progress page.
    m_loading = false;
    showRows();
}

// Picks the page from the current state. Loading is tested first, so rows kept from an earlier
// load are not shown while a new one runs.
void StudentAttendance::showRows()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_rows.isEmpty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    const Stats stats = getAttendanceStats(m_rows);
    m_nameLabel->setText(m_name.isEmpty() ? QStringLiteral("غير محدد") : m_name);
    m_totalCount->setText(QString::number(stats.total));
    m_uniqueCount->setText(QString::number(stats.unique));
    // The numbering goes into a copy, leaving m_rows as the database returned them. Positions
    // start at 1 and follow the order of the loaded rows.
    Rows shown = m_rows;
    for (int i = 0; i < shown.size(); ++i)
        shown[i].insert(QStringLiteral("_position"), i + 1);
    m_list->rowModel()->setRows(std::move(shown));
    // The page is switched after its labels and list are filled, so it does not appear with old
    // values.
    m_stack->setCurrentIndex(2);
}

} // namespace calvetra
