/*
 * Shows the courses as painted cards and opens the add, edit and delete actions for them. load()
 * puts the database rows into the list model, CourseCard paints a row and says where its buttons
 * lie, and cardButton() turns a button id and row number into an editor or a delete question. The
 * card's height, painting and button areas are worked out separately from the same band constants,
 * so a change to one band has to fit all three.
 */
#include "courses/CourseManage.h"

#include "common/DeleteSheet.h"
#include "common/ExcelExport.h"
#include "courses/CourseAdd.h"
#include "courses/CourseEdit.h"
#include "db/DatabaseManager.h"
#include "export/Sheets.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QToolButton>

namespace calvetra {

namespace {

const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kTeal(0x00, 0x89, 0x7B);
const QColor kGrey(0x75, 0x75, 0x75);

constexpr int kPad = 12;
constexpr int kTitle = 26;
constexpr int kSubtitle = 20;
constexpr int kTimes = 28;
constexpr int kTeacher = 24;
constexpr int kButtonHeight = 34;
constexpr int kButtonWidth = 104;

class CourseCard : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    // Sums the bands from top to bottom: 12 + 26 + 20 + 6 + 28 + 24 + 8 + 34 + 12 = 170 pixels.
    // paintCard() steps down through the same bands, so a band added there needs its height here
    // as well.
    int cardHeight(const Row &) const override
    {
        return kPad + kTitle + kSubtitle + 6 + kTimes + kTeacher + 8 + kButtonHeight + kPad;
    }

    // Places the buttons from the bottom edge up, independent of the text above. In a card at 0,0
    // that is 170 high, bottom() is 169, so y is 169 - 12 - 34 = 123; edit starts at x 12 and
    // delete at 12 + 104 + 10 = 126.
    QList<Button> buttons(const QRect &rect, const Row &) const override
    {
        const int y = rect.bottom() - kPad - kButtonHeight;
        return {{CourseManage::kEdit, QRect(rect.left() + kPad, y, kButtonWidth, kButtonHeight)},
                {CourseManage::kDelete, QRect(rect.left() + kPad + kButtonWidth + 10, y, kButtonWidth, kButtonHeight)}};
    }

    // The day, " - " and the lecture period, read from the right and centred: the day, then the
    // start time (teal) to the end time (red).
    static void paintTimes(QPainter *p, const QRect &area, const QString &day, const QString &start, const QString &end,
                           const QFont &font)
    {
        const QString line = day + QStringLiteral(" - ") + lecturePeriod(start, end);
        QTextLayout layout(line, font, p->device());
        QTextOption option(Qt::AlignHCenter);
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        // Colours the first match of piece at or after from and returns the position just behind
        // it. Continuing from there keeps equal texts apart: when a course starts and ends at the
        // same time, the second search finds the end and not the start again. This relies on
        // lecturePeriod() giving start, the joining word and end in that order.
        auto colour = [&formats, &line](const QString &piece, qsizetype from, const QColor &color, bool bold) {
            QTextLayout::FormatRange range;
            range.start = int(line.indexOf(piece, from));
            range.length = int(piece.size());
            range.format.setForeground(color);
            range.format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
            formats << range;
            return range.start + range.length;
        };
        qsizetype at = colour(day + QStringLiteral(" - "), 0, Qt::black, true);
        at = colour(start, at, kTeal, true);
        at = colour(QStringLiteral(" ألى "), at, Qt::black, false);
        colour(end, at, kRed, true);
        // The formats are set before the layout begins because bold text is wider, and the
        // centring has to measure it as it will be drawn.
        layout.setFormats(formats);
        layout.beginLayout();
        QTextLine textLine = layout.createLine();
        textLine.setLineWidth(area.width());
        layout.endLayout();
        layout.draw(p, QPointF(area.left(), area.top() + (area.height() - textLine.height()) / 2.0));
    }

    void paintCard(QPainter *p, const QRect &rect, const Row &row, bool hovered) const override
    {
        paintCardBackground(p, rect, Qt::white, hovered);
        auto text = [&row](const char *key) { return row.value(QLatin1String(key)).toString(); };
        const QFont font = p->font();
        QFont bold = font;
        bold.setBold(true);
        QFont small = font;
        small.setPointSizeF(font.pointSizeF() * 0.85);

        // The age of the entry is measured first, since the title and the class line get the width
        // it leaves over.
        const QString ago = convertToAgoFromDatabase(text("date"));
        p->setFont(small);
        p->setPen(kGrey);
        const int agoWidth = p->fontMetrics().horizontalAdvance(ago) + 4;
        const QRect agoRect(rect.right() - kPad - agoWidth, rect.top() + kPad, agoWidth, kTitle + kSubtitle);
        p->drawText(agoRect, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, ago);

        // Leaves one pad at the card's left edge and one before the age. With a card 400 wide at x
        // 0 and an age 60 wide, agoRect starts at 399 - 12 - 60 = 327 and the text gets 327 - 24 =
        // 303.
        const int textWidth = agoRect.left() - rect.left() - 2 * kPad;
        int y = rect.top() + kPad;
        p->setFont(bold);
        p->setPen(Qt::black);
        // Elided with the painter's current metrics, so the bold font must already be set.
        p->drawText(QRect(rect.left() + kPad, y, textWidth, kTitle), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(text("sub_title"), Qt::ElideRight, textWidth));
        y += kTitle;
        p->setFont(small);
        p->setPen(kGrey);
        p->drawText(QRect(rect.left() + kPad, y, textWidth, kSubtitle), Qt::AlignLeft | Qt::AlignVCenter,
                    text("class_title") + QStringLiteral(" / ") + text("date_type") + QStringLiteral(" / ") +
                        text("classT"));
        y += kSubtitle + 6;

        paintTimes(p, QRect(rect.left() + kPad, y, rect.width() - 2 * kPad, kTimes), text("day"), text("date_start"),
                   text("date_end"), font);
        y += kTimes;

        p->setFont(font);
        p->setPen(Qt::black);
        p->drawText(QRect(rect.left() + kPad, y, rect.width() - 2 * kPad, kTeacher), Qt::AlignCenter, text("teacher"));

        // Takes the areas from buttons() instead of computing them again, so what is painted
        // matches the areas reported for clicks.
        for (const Button &button : buttons(rect, row)) {
            if (button.id == CourseManage::kEdit)
                paintButton(p, button.rect, QStringLiteral("تعديل"), kTeal);
            else
                DeleteSheet::paintButton(p, button.rect);
        }
    }
};

} // namespace

CourseManage::CourseManage(QWidget *parent)
    : ManageScreen(QStringLiteral("أدارة الكورسات (الجدول)"), QStringLiteral("لايوجد جدول حالياً"),
                   QStringLiteral("cour_id"), parent)
{
    setObjectName(QStringLiteral("CourseManage"));
    // The rows are read from the model when the lambda runs, so the export holds what the list has
    // at that moment.
    addExcelButton(appBar(), [this] {
        exportToExcel(this, QStringLiteral("الكورسات"),
                      {{QStringLiteral("الكورسات"), xlsx::sheets::courses(), list()->rowModel()->rows()}});
    });
    addRefreshAction();
    list()->setObjectName(QStringLiteral("courseList"));
    setCardDelegate(new CourseCard(list()));
    connect(addFloatingButton(), &QToolButton::clicked, this, [this] { openOnTop(new CourseAdd); });
}

void CourseManage::load(RowListModel *model)
{
    // Never throws: a failed read gives no rows.
    model->setRows(DatabaseManager::instance().fetchCourses());
}

void CourseManage::cardButton(const QString &id, int row)
{
    const Row course = list()->rowModel()->rowAt(row);
    auto text = [&course](const char *key) { return course.value(QLatin1String(key)).toString(); };
    if (id == kEdit) {
        openOnTop(new CourseEdit(text("cour_id"), text("subject"), text("day"), text("date_start"), text("date_end"),
                                 text("date_type"), text("classT"), text("teacher_id"), text("class")));
    } else if (id == kDelete) {
        // The id is copied into the lambda by value. The text helper refers to the local course,
        // so capturing that helper instead would leave a dangling reference if the lambda ran
        // after this function returned.
        const qint64 courId = course.value(QStringLiteral("cour_id")).toLongLong();
        confirmDelete(QStringLiteral("أسم المادة : ") + text("sub_title"),
                      [courId] { return DatabaseManager::instance().deleteCourse(courId) > 0; });
    }
}

} // namespace calvetra
