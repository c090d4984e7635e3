/*
 * Turns pasted text into student rows and stores them with one database call. Each change of the
 * text is parsed into m_entries, the process button switches between editing the text and
 * reviewing the parsed rows, and a click on a card in the review flips that row's gender. The card
 * list gets copies with a position added, while _insertData sends the entries themselves. Saving
 * needs the confirmation ticked and a class, section and shift set beforehand, through the dialog
 * or setChoices.
 */
#include "students/Import_Excel_Data.h"

#include "common/AppBar.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "store/StudentsImport.h"
#include "students/StudentCardDelegate.h"
#include "students/StudentIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {

const QString kFemale = QStringLiteral("أنثى");

// One pasted name: its position, the name and the gender's avatar.
class EntryDelegate : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    // Fits the 34-pixel avatar, drawn 5 pixels from the top, with the same gap below: 5 + 34 + 5 =
    // 44.
    int cardHeight(const Row &) const override { return 44; }

    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override
    {
        paintCardBackground(painter, rect, Qt::white, hovered);
        painter->setPen(QColor(0x75, 0x75, 0x75));
        painter->drawText(QRect(rect.left() + 12, rect.top(), 50, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          row.value(QStringLiteral("position")).toString());
        painter->setPen(Qt::black);
        // Starts where the number column ends (12 + 50 = 62) and stops about 12 pixels before the
        // avatar, which begins 44 from the right edge. AlignAbsolute keeps the name on the left in
        // a right-to-left layout too.
        painter->drawText(rect.adjusted(62, 0, -56, 0), Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter,
                          row.value(QStringLiteral("name")).toString());
        painter->drawPixmap(QPoint(rect.right() - 44, rect.top() + 5),
                            students::avatar(row.value(QStringLiteral("gender")).toString(), 34));
    }
};

QComboBox *choiceBox(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// Builds the widgets of both modes once. The closing refresh() is needed because the process
// button is created without text and the review's visibility, the field's height and the save
// button get their starting state there.
Import_Excel_Data::Import_Excel_Data(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Import_Excel_Data"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("أستيراد من ملف أكسل"), this);
    m_processButton =
        bar->addAction(StudentIcons::icon(QStringLiteral("saveAs")), QString(), [this] { toggleProcessed(); });
    m_processButton->setObjectName(QStringLiteral("processButton"));
    m_processButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    outer->addWidget(bar);

    auto *body = new QWidget(this);
    auto *centre = new QHBoxLayout(body);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 8, 0, 12);
    centre->addStretch(1);
    centre->addLayout(column, 6);
    centre->addStretch(1);
    outer->addWidget(body, 1);

    auto *instruction = plainLabel(QStringLiteral("انسخ بيانات الطلاب وضعهن في الحقل ثم حدد نوع الجنس"), body);
    instruction->setWordWrap(true);
    column->addWidget(instruction);
    auto *line = new QFrame(body);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(line);

    m_text = new QPlainTextEdit(body);
    m_text->setObjectName(QStringLiteral("namesField"));
    m_text->setPlaceholderText(QStringLiteral("ضع الاسماء كلها هنا"));
    // Tab moves on to the next field, as everywhere else in the form.
    m_text->setTabChangesFocus(true);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #BDBDBD; border-radius: 8px; }"));
    connect(m_text, &QPlainTextEdit::textChanged, this, &Import_Excel_Data::onText);
    column->addWidget(m_text, 1);
    m_count = plainLabel(body);
    m_count->setObjectName(QStringLiteral("countText"));
    column->addWidget(m_count);

    m_review = new QWidget(body);
    auto *review = new QVBoxLayout(m_review);
    review->setContentsMargins(0, 0, 0, 0);
    auto *actions = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("حفظ البيانات المدخلة"), m_review);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("raised", true);
    m_save->setMinimumHeight(36);
    connect(m_save, &QPushButton::clicked, this, &Import_Excel_Data::_insertData);
    m_confirm = new QCheckBox(QStringLiteral("متأكد؟"), m_review);
    m_confirm->setObjectName(QStringLiteral("confirmCheck"));
    // The save button follows the tick from here on; refresh() covers the start, when no toggled
    // signal has been sent yet.
    connect(m_confirm, &QCheckBox::toggled, m_save, &QPushButton::setEnabled);
    auto *choose = new QPushButton(StudentIcons::icon(QStringLiteral("sort")), QStringLiteral("تحديد"), m_review);
    choose->setObjectName(QStringLiteral("chooseButton"));
    choose->setFlat(true);
    connect(choose, &QPushButton::clicked, this, &Import_Excel_Data::openDataDialog);
    actions->addWidget(m_save);
    actions->addWidget(m_confirm);
    actions->addWidget(plainLabel(QStringLiteral("/"), m_review));
    actions->addWidget(choose);
    actions->addStretch(1);
    review->addLayout(actions);
    review->addWidget(plainLabel(QStringLiteral(": الطلاب"), m_review));
    m_list = new CardListView(m_review);
    m_list->setCardDelegate(new EntryDelegate(m_list));
    connect(m_list, &CardListView::cardClicked, this, &Import_Excel_Data::toggleGender);
    review->addWidget(m_list, 1);
    column->addWidget(m_review, 1);

    refresh();
}

void Import_Excel_Data::onText()
{
    // Rebuilt from scratch: genders chosen before a change of the text are lost.
    m_entries = parseImportText(m_text->toPlainText());
    // Updating the label is enough: the field is read-only during the review, so typing happens
    // while the card list is hidden.
    m_count->setText(QStringLiteral("عدد الطلاب: ") + QString::number(m_entries.size()));
}

// Clears the tick in both directions, so each visit to the review needs a new confirmation before
// it can save. The text is not parsed again, so flipped genders survive a trip back to editing as
// long as the text stays unchanged.
void Import_Excel_Data::toggleProcessed()
{
    m_processed = !m_processed;
    m_confirm->setChecked(false);
    refresh();
}

// Brings the widgets in line with m_processed and m_entries. It runs after a mode switch and after
// a gender flip, so it must not change either of them.
void Import_Excel_Data::refresh()
{
    m_processButton->setText(m_processed ? QStringLiteral("تعديل") : QStringLiteral("معالجة"));
    m_text->setReadOnly(m_processed);
    const int lines = m_processed ? 10 : 40;
    // At most that many lines: on a short window the field gives way instead of pushing the rest out.
    const int lineSpacing = QFontMetrics(m_text->font()).lineSpacing();
    // With a line spacing of 20 the field is at least 4 * 20 + 12 = 92 high, and at most 212 in
    // the review or 812 while editing.
    m_text->setMinimumHeight(lineSpacing * 4 + 12);
    m_text->setMaximumHeight(lineSpacing * lines + 12);
    m_review->setVisible(m_processed);
    m_save->setEnabled(m_confirm->isChecked());
    m_count->setText(QStringLiteral("عدد الطلاب: ") + QString::number(m_entries.size()));
    // The list is hidden while editing, so its rows can wait for the next switch to the review.
    if (!m_processed)
        return;
    Rows shown;
    shown.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Row row = m_entries.at(i);
        // Numbered from 1 on a copy, so the position never enters m_entries or the rows that get
        // saved.
        row.insert(QStringLiteral("position"), i + 1);
        shown.append(row);
    }
    // Replacing the rows can move the scroll bar, so its value is taken before and put back after;
    // flipping a gender far down the list keeps that card in view.
    const int scroll = m_list->verticalScrollBar()->value();
    m_list->rowModel()->setRows(shown);
    m_list->verticalScrollBar()->setValue(scroll);
}

// The card index can be used on m_entries directly because refresh() fills the list in the same
// order. Sorting or filtering the shown rows would break this.
void Import_Excel_Data::toggleGender(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    Row &entry = m_entries[row];
    // Any value other than kFemale, a missing one included, becomes kFemale; kFemale goes back to
    // kImportDefaultGender.
    entry.insert(QStringLiteral("gender"),
                 entry.value(QStringLiteral("gender")).toString() == kFemale ? kImportDefaultGender : kFemale);
    refresh();
}

// Stores the values unchecked. The dialog preselects them when it opens next, and an empty one
// makes _insertData stop with a message.
void Import_Excel_Data::setChoices(const QString &classId, const QString &section, const QString &shift)
{
    m_classId = classId;
    m_section = section;
    m_shift = shift;
}

// The dialog lives on the stack and owns its widgets, so they are gone when this returns and no
// pointer to them may be kept. The lambdas below may capture the boxes because each connection
// ends with the box that sends its signal.
void Import_Excel_Data::openDataDialog()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dataDialog"));
    dialog.setWindowTitle(QStringLiteral("حدد البيانات"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *head = new QHBoxLayout;
    auto *icon = plainLabel(&dialog);
    icon->setPixmap(StudentIcons::icon(QStringLiteral("sort")).pixmap(22, 22));
    auto *title = plainLabel(QStringLiteral("حدد البيانات"), &dialog);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    head->addWidget(icon);
    head->addWidget(title, 1);
    layout->addLayout(head);
    auto *note = plainLabel(QStringLiteral("اختر البيانات التي سوف تطبق على كل الطلاب موجودة"), &dialog);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *line = new QFrame(&dialog);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    QComboBox *section = choiceBox(QStringLiteral("sectionBox"), &dialog);
    section->addItems(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
    // findText gives -1 for a section that is not in the list, so an unset choice opens as an
    // empty box. Without this line the box would show A although m_section is still empty.
    section->setCurrentIndex(section->findText(m_section));
    QComboBox *level = choiceBox(QStringLiteral("levelBox"), &dialog);
    level->setMinimumContentsLength(10);
    for (const Level &entry : listOffline::dataClassSchool())
        level->addItem(entry.class_title, entry.class_id);
    // Matched by the class_id stored with each item; the title is for display only.
    level->setCurrentIndex(level->findData(m_classId));
    QComboBox *shift = choiceBox(QStringLiteral("shiftBox"), &dialog);
    shift->addItems({QStringLiteral("صباحي"), QStringLiteral("مسائي")});
    shift->setCurrentIndex(shift->findText(m_shift));
    auto *row = new QHBoxLayout;
    row->addWidget(plainLabel(QStringLiteral(" / "), &dialog));
    row->addWidget(section, 1);
    row->addWidget(plainLabel(QStringLiteral(" / "), &dialog));
    row->addWidget(level, 2);
    layout->addLayout(row);
    layout->addWidget(shift);
    // Each choice counts at once, even when the dialog is closed another way.
    connect(section, &QComboBox::currentIndexChanged, this, [this, section] { m_section = section->currentText(); });
    connect(level, &QComboBox::currentIndexChanged, this,
            [this, level] { m_classId = level->currentData().toString(); });
    connect(shift, &QComboBox::currentIndexChanged, this, [this, shift] { m_shift = shift->currentText(); });
    auto *done = new QPushButton(QStringLiteral("تم"), &dialog);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setProperty("raised", true);
    // Only closes the dialog, since the handlers above have already stored the choices.
    connect(done, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(done);
    execDialog(&dialog);
}

// The screen closes only after a result without an error flag. A refused import and an exception
// both show their reason and leave the screen open, with the entries and choices kept for another
// try.
void Import_Excel_Data::_insertData()
{
    // The tick alone enables the save button, so the three choices have to be checked here.
    if (m_classId.isEmpty() || m_section.isEmpty() || m_shift.isEmpty())
        return showMessage(QStringLiteral("حدد البيانات اولاً"), this);
    try {
        const Row result = DatabaseManager::instance().addExcel(m_classId.toInt(), m_section, m_entries, m_shift);
        if (result.value(QStringLiteral("error")).toBool()) {
            // Nothing was added: say why instead of staying silent.
            showMessage(result.value(QStringLiteral("msg")).toString(), this);
            return;
        }
        showMessage(QStringLiteral("تم اضافة كل الطلاب بنجاح"), this);
        closeScreen(this);
    } catch (const std::exception &error) {
        showMessage(QStringLiteral("لم يتم حفظ بنجاح\n ") + QString::fromUtf8(error.what()), this);
    }
}

} // namespace calvetra
