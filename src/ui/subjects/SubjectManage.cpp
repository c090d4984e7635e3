/*
 * Lists the subjects as painted cards and opens the add, edit and delete steps. ManageScreen
 * supplies the list and calls load() for the rows; SubjectCard sizes and paints each card and
 * names its button areas. A button's id arrives in cardButton(), which reads the row again from
 * the model and either opens the edit screen or asks for confirmation before deleting.
 */
#include "subjects/SubjectManage.h"

#include "common/DeleteSheet.h"
#include "db/DatabaseManager.h"
#include "subjects/SubjectAdd.h"
#include "subjects/SubjectEdit.h"
#include "text/Formats.h"

#include <QDebug>
#include <QPainter>
#include <QToolButton>
#include <exception>

namespace calvetra {

namespace {

const QColor kTeal(0x00, 0x89, 0x7B);
const QColor kGrey(0x75, 0x75, 0x75);

constexpr int kPad = 12;
constexpr int kTitle = 26;
constexpr int kSubtitle = 20;
constexpr int kButtonHeight = 34;
constexpr int kButtonWidth = 104;

class SubjectCard : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    // Adds up to 12 + 26 + 20 + 10 + 34 + 12 = 114, where the 10 separates the subtitle from the
    // buttons. Anything paintCard gains in height must be added here too.
    int cardHeight(const Row &) const override { return kPad + kTitle + kSubtitle + 10 + kButtonHeight + kPad; }

    // paintCard takes its button rectangles from here, so a change of position needs to be made
    // only once. In a card whose top is 0 and height 114, bottom() is 113 and y is 113 - 12 - 34 =
    // 67, below the subtitle's end at 58. Edit starts 12 from the left, delete at 12 + 104 + 10 =
    // 126.
    QList<Button> buttons(const QRect &rect, const Row &) const override
    {
        const int y = rect.bottom() - kPad - kButtonHeight;
        return {
            {SubjectManage::kEdit, QRect(rect.left() + kPad, y, kButtonWidth, kButtonHeight)},
            {SubjectManage::kDelete, QRect(rect.left() + kPad + kButtonWidth + 10, y, kButtonWidth, kButtonHeight)}};
    }

    void paintCard(QPainter *p, const QRect &rect, const Row &row, bool hovered) const override
    {
        paintCardBackground(p, rect, Qt::white, hovered);
        const QFont font = p->font();
        QFont bold = font;
        bold.setBold(true);
        QFont small = font;
        small.setPointSizeF(font.pointSizeF() * 0.85);

        const QString ago = convertToAgoFromDatabase(row.value(QStringLiteral("date")).toString());
        p->setFont(small);
        p->setPen(kGrey);
        // The width depends on the painter's current font, so the small font has to be set before
        // measuring.
        const int agoWidth = p->fontMetrics().horizontalAdvance(ago) + 4;
        const QRect agoRect(rect.right() - kPad - agoWidth, rect.top() + kPad, agoWidth, kTitle + kSubtitle);
        p->drawText(agoRect, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, ago);

        // What the age text leaves free, less a pad on both sides. With left 0, right 399 and an
        // age width of 80, agoRect starts at 307 and the title gets 307 - 24 = 283.
        const int textWidth = agoRect.left() - rect.left() - 2 * kPad;
        // Set before the title is elided, because bold text is wider and fontMetrics() follows the
        // current font.
        p->setFont(bold);
        p->setPen(Qt::black);
        p->drawText(
            QRect(rect.left() + kPad, rect.top() + kPad, textWidth, kTitle), Qt::AlignLeft | Qt::AlignVCenter,
            p->fontMetrics().elidedText(row.value(QStringLiteral("sub_title")).toString(), Qt::ElideRight, textWidth));
        p->setFont(small);
        p->setPen(kGrey);
        p->drawText(QRect(rect.left() + kPad, rect.top() + kPad + kTitle, textWidth, kSubtitle),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("@") + row.value(QStringLiteral("sub_id")).toString());

        p->setFont(font);
        for (const Button &button : buttons(rect, row)) {
            // Whatever is not kEdit is painted as the delete button, so a third button would need
            // its own branch.
            if (button.id == SubjectManage::kEdit)
                paintButton(p, button.rect, QStringLiteral("تعديل"), kTeal);
            else
                DeleteSheet::paintButton(p, button.rect);
        }
    }
};

} // namespace

SubjectManage::SubjectManage(QWidget *parent)
    : ManageScreen(QStringLiteral("أدارة المواد الدراسية"), QStringLiteral("لايوجد بيانات مواد دراسية حالياً"),
                   QStringLiteral("sub_id"), parent)
{
    setObjectName(QStringLiteral("SubjectManage"));
    list()->setObjectName(QStringLiteral("subjectList"));
    setCardDelegate(new SubjectCard(list()));
    connect(addFloatingButton(), &QToolButton::clicked, this, [this] { openOnTop(new SubjectAdd); });
}

void SubjectManage::load(RowListModel *model)
{
    // setRows is reached only if the query returns; after an exception the model is left as it was
    // and the failure is just logged.
    try {
        model->setRows(DatabaseManager::instance().getAllSubjects());
    } catch (const std::exception &) {
        qDebug().noquote() << QStringLiteral("حدث شي خطأ!");
    }
}

void SubjectManage::cardButton(const QString &id, int row)
{
    const Row subject = list()->rowModel()->rowAt(row);
    const QString title = subject.value(QStringLiteral("sub_title")).toString();
    if (id == kEdit) {
        openOnTop(new SubjectEdit(subject.value(QStringLiteral("sub_id")).toString(), title));
    } else if (id == kDelete) {
        const qint64 subId = subject.value(QStringLiteral("sub_id")).toLongLong();
        // The id is captured by value, so the deletion does not depend on the row or its position
        // when it runs. It reports success only for a result above zero.
        confirmDelete(QStringLiteral("أسم الكلية : ") + title,
                      [subId] { return DatabaseManager::instance().deleteSubject(subId) > 0; });
    }
}

} // namespace calvetra
