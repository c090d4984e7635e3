/*
 * Lists the teachers as painted cards and leads to adding, editing, deleting, exporting and a
 * sheet of statistics. The card delegate gives the button rectangles and draws from the same ones,
 * and a press comes back as a button id and a row number in cardButton(). From there the row is
 * read from the model and handed to the matching action. Unlike a paged list, load() fetches the
 * teachers in one call.
 */
#include "teachers/TeacherManage.h"

#include "common/BottomSheet.h"
#include "common/DeleteSheet.h"
#include "common/ExcelExport.h"
#include "common/Navigator.h"
#include "db/DatabaseManager.h"
#include "export/Sheets.h"
#include "shell/ScreenLinks.h"
#include "shell/Theme.h"
#include "teachers/TeacherAdd.h"
#include "teachers/TeacherEdit.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace calvetra {

namespace {

const QColor kTeal(0x00, 0x89, 0x7B);
const QColor kGrey(0x75, 0x75, 0x75);

constexpr int kPad = 12;
constexpr int kAvatar = 48;
constexpr int kLine = 24;
constexpr int kLabelWidth = 72;
constexpr int kButtonHeight = 34;
constexpr int kButtonWidth = 104;

// An absent value (older rows) reads "غير محدد"; a saved empty text stays empty.
QString shown(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("غير محدد") : value.toString();
}

// Loaded on the first call and shared by later cards. A QPixmap needs a running QGuiApplication,
// so these cannot be constants at namespace level.
const QPixmap &avatar(bool female)
{
    static const QPixmap images[2] = {QPixmap(QStringLiteral(":/assets/images/avatarm7-min.jpg")),
                                      QPixmap(QStringLiteral(":/assets/images/avatarm4-min.jpg"))};
    return images[female ? 1 : 0];
}

// Paints a teacher's card: picture, name and age of the record on top, two columns of details
// below, three buttons at the bottom.
class TeacherCard : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    // 12 + 48 + 10 + 96 + 10 + 34 + 12 = 222 pixels, the same for each row. The 96 are the four
    // detail lines of the left column.
    int cardHeight(const Row &) const override { return kPad + kAvatar + 10 + 4 * kLine + 10 + kButtonHeight + kPad; }

    // Places the buttons in a row from the left edge. On a card starting at 0 they begin at 12,
    // 126 and 240 and the last one ends at 344, so a narrower card would cut it off.
    QList<Button> buttons(const QRect &rect, const Row &) const override
    {
        const int y = rect.bottom() - kPad - kButtonHeight;
        const int gap = 10;
        int x = rect.left() + kPad;
        QList<Button> list;
        for (const QString &id : {TeacherManage::kStatistics, TeacherManage::kEdit, TeacherManage::kDelete}) {
            list.append({id, QRect(x, y, kButtonWidth, kButtonHeight)});
            x += kButtonWidth + gap;
        }
        return list;
    }

    void paintCard(QPainter *p, const QRect &rect, const Row &row, bool hovered) const override
    {
        paintCardBackground(p, rect, Qt::white, hovered);
        const bool female = row.value(QStringLiteral("gender")).toString() == QStringLiteral("أنثى");

        // Avatar, name and the age of the record.
        const QRect avatarRect(rect.left() + kPad, rect.top() + kPad, kAvatar, kAvatar);
        QPainterPath circle;
        circle.addEllipse(QRectF(avatarRect));
        // The clip to the circle must not outlive the picture; without the restore the rest of the
        // card would be cut to it as well.
        p->save();
        p->setClipPath(circle);
        p->drawPixmap(avatarRect, avatar(female));
        p->restore();

        QFont font = p->font();
        QFont bold = font;
        bold.setBold(true);
        QFont small = font;
        small.setPointSizeF(font.pointSizeF() * 0.85);

        const QString ago = convertToAgoFromDatabase(row.value(QStringLiteral("date")).toString());
        p->setFont(small);
        p->setPen(kGrey);
        // Measured with the small font set just before. The name gets what this text leaves free,
        // so the order of the two blocks matters.
        const int agoWidth = p->fontMetrics().horizontalAdvance(ago) + 4;
        const QRect agoRect(rect.right() - kPad - agoWidth, avatarRect.top(), agoWidth, kAvatar);
        p->drawText(agoRect, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, ago);

        p->setFont(bold);
        p->setPen(Qt::black);
        // Keeps 12 pixels to the picture and 12 to the age text, hence the 24 taken off the width.
        const QRect titleRect(avatarRect.right() + 12, avatarRect.top(), agoRect.left() - avatarRect.right() - 24,
                              kAvatar);
        p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(row.value(QStringLiteral("fullname")).toString(), Qt::ElideRight,
                                                titleRect.width()));

        // Two columns of label and value, a thin line between them.
        const int top = avatarRect.bottom() + 10;
        // The divider stands at 55 percent of the width; multiplying first keeps the integer
        // division exact enough. On a 400 pixel card starting at 0 it is at 220, the left column
        // is 198 wide and the right one runs from 230 over 157 pixels.
        const int middle = rect.left() + rect.width() * 11 / 20;
        const QRect first(rect.left() + kPad, top, middle - rect.left() - kPad - 10, 4 * kLine);
        const QRect second(middle + 10, top, rect.right() - kPad - middle - 10, 4 * kLine);
        p->setPen(QColor(0xE0, 0xE0, 0xE0));
        p->drawLine(middle, top, middle, top + 4 * kLine);
        const std::pair<const char16_t *, const char *> lines[] = {
            {u"الهاتف:", "phone"}, {u"العنوان:", "address"}, {u"الجنس:", "gender"}, {u"التخصص:", "specialty"}};
        int y = top;
        for (const auto &[label, key] : lines) {
            paintLine(p, QRect(first.left(), y, first.width(), kLine), QString::fromUtf16(label),
                      shown(row.value(QLatin1String(key))), bold, font);
            y += kLine;
        }
        // The qualifications stand alone in the right column, level with the first line of the
        // left one.
        paintLine(p, QRect(second.left(), top, second.width(), kLine), QStringLiteral("المؤهلات:"),
                  shown(row.value(QStringLiteral("qualifications"))), bold, font);

        p->setFont(font);
        // Asks buttons() for the rectangles, so a drawn button cannot drift from the area that
        // reacts to a press.
        for (const Button &button : buttons(rect, row)) {
            if (button.id == TeacherManage::kStatistics)
                paintButton(p, button.rect, QStringLiteral("احصائية"), Theme::primary());
            else if (button.id == TeacherManage::kEdit)
                paintButton(p, button.rect, QStringLiteral("تعديل"), kTeal);
            else
                DeleteSheet::paintButton(p, button.rect);
        }
    }

private:
    // Splits the line into a label strip of 72 pixels on the right and the value in the rest, less
    // a gap of 4. In the 198 pixel column the value gets 122. It leaves the painter with the
    // normal font and a black pen.
    static void paintLine(QPainter *p, const QRect &rect, const QString &label, const QString &value, const QFont &bold,
                          const QFont &font)
    {
        p->setFont(bold);
        p->setPen(kGrey);
        // Read from the right: the label, then its value right beside it.
        p->drawText(QRect(rect.right() - kLabelWidth, rect.top(), kLabelWidth, rect.height()),
                    Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, label);
        p->setFont(font);
        p->setPen(Qt::black);
        const QRect valueRect(rect.left(), rect.top(), rect.width() - kLabelWidth - 4, rect.height());
        // Shortened by the metrics of the font set above; a longer value ends in an ellipsis
        // instead of running under the label.
        const QString shown = p->fontMetrics().elidedText(value, Qt::ElideRight, valueRect.width());
        // The alignment is absolute and the reading direction is chosen from the text itself, so a
        // value keeps its place beside the label whichever way it reads.
        p->drawText(valueRect, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | readingDirectionFlag(shown),
                    shown);
    }
};

} // namespace

TeacherManage::TeacherManage(QWidget *parent)
    : ManageScreen(QStringLiteral("أدارة بيانات الاساتذة"), QStringLiteral("لايوجد بيانات اساتذة حالياً"),
                   QStringLiteral("teach_id"), parent)
{
    setObjectName(QStringLiteral("TeacherManage"));
    // The rows are taken from the model at the click, so the export holds what the list has then.
    addExcelButton(appBar(), [this] {
        exportToExcel(this, QStringLiteral("الاساتذة"),
                      {{QStringLiteral("الاساتذة"), xlsx::sheets::teachers(), list()->rowModel()->rows()}});
    });
    list()->setObjectName(QStringLiteral("teacherList"));
    setCardDelegate(new TeacherCard(list()));
    // A new form is made for each click, so it starts with empty fields.
    connect(addFloatingButton(), &QToolButton::clicked, this, [this] { openOnTop(new TeacherAdd); });
}

void TeacherManage::load(RowListModel *model)
{
    // A failed read throws past this; the list shown stays and nothing is reported.
    model->setRows(DatabaseManager::instance().getTeachers());
}

// Dispatches on the ids that TeacherCard::buttons() hands out; any other id does nothing. A new
// card button needs an entry there, a branch here and a branch in the painting loop.
void TeacherManage::cardButton(const QString &id, int row)
{
    const Row teacher = list()->rowModel()->rowAt(row);
    if (id == kStatistics) {
        openStatistics(teacher);
    } else if (id == kEdit) {
        openEdit(teacher);
    } else if (id == kDelete) {
        // Copied as a number into the callback, which may run after the row is gone from this
        // scope. It reports success only if a record was really deleted.
        const qint64 teachId = teacher.value(QStringLiteral("teach_id")).toLongLong();
        confirmDelete(QStringLiteral("أسم الاستاذ : ") + teacher.value(QStringLiteral("fullname")).toString(),
                      [teachId] { return DatabaseManager::instance().deleteTeacher(teachId) > 0; });
    }
}

// Opens a sheet headed by the teacher's name, with a button leading to that teacher's cycles.
void TeacherManage::openStatistics(const Row &teacher)
{
    auto *sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("statisticsSheet"));
    sheet->addLine(teacher.value(QStringLiteral("fullname")).toString());
    sheet->addDivider();
    QPushButton *cycles = sheet->addButton(QStringLiteral("عرض الدورات"));
    cycles->setObjectName(QStringLiteral("showCycles"));
    // A copy for the click handler, because the row reference is no longer valid to rely on after
    // this method returns.
    const QString teacherId = teacher.value(QStringLiteral("teach_id")).toString();
    // The cycles screen covers the sheet, which is still there on return.
    connect(cycles, &QPushButton::clicked, sheet,
            [teacherId] { SlideRightRoute(ScreenLinks::cyclesManagement(teacherId)); });
    sheet->open();
}

// Passes the row's values as seven texts. They all have the same type, so the compiler cannot
// notice two swapped ones; the order must follow the TeacherEdit constructor. An absent value
// arrives as empty text, not as the placeholder painted on the card.
void TeacherManage::openEdit(const Row &teacher)
{
    // Captures the row by reference, which is fine as it is called only within this method.
    auto text = [&teacher](const char *key) { return teacher.value(QLatin1String(key)).toString(); };
    openOnTop(new TeacherEdit(text("teach_id"), text("fullname"), text("gender"), text("phone"), text("address"),
                              text("specialty"), text("qualifications")));
}

} // namespace calvetra
