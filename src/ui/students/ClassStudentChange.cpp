/*
 * Builds the page that moves the students of one level to another or merges a level's sections,
 * and runs the chosen operation. The two boxes at the top drive refresh, which shows the cards
 * that fit the choice. A press on an action button goes to transfer or merge, which check the
 * chosen levels and open a confirmation dialog; its callback, changeClassAll or joinClassAll, does
 * the database write. setBusy brackets the write, and the callback accepts the dialog only when
 * the write succeeds.
 */
#include "students/ClassStudentChange.h"

#include "common/AppBar.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/PlainLabel.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "students/StudentIcons.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// Returns a framed card with a bold heading and hands its layout back through body, where the
// caller adds the contents. The object name matters: the style rule selects by it, so the border
// does not spread to the widgets inside. body must not be null.
QFrame *card(const QString &heading, QWidget *parent, QVBoxLayout **body)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("card"));
    frame->setStyleSheet(
        QStringLiteral("#card { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 12, 16, 14);
    auto *title = plainLabel(heading, frame);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    title->setFont(font);
    layout->addWidget(title);
    *body = layout;
    return frame;
}

// Fills a box with the school's levels: the title is what the user sees, while the id travels as
// item data and is what the database calls receive.
QComboBox *levelBox(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumContentsLength(12);
    for (const Level &level : listOffline::dataClassSchool())
        box->addItem(level.class_title, level.class_id);
    // Adding the first item selects it, so that choice is taken back here. Index -1 then means
    // nothing is chosen yet, which transfer and merge test for, and no level is acted on by
    // default.
    box->setCurrentIndex(-1);
    return box;
}

// The action button with a progress indicator standing in for it while busy.
QStackedWidget *actionButton(const QString &name, const QString &text, QWidget *parent, QPushButton **button)
{
    auto *stack = new QStackedWidget(parent);
    *button = new QPushButton(StudentIcons::icon(QStringLiteral("shuffle"), Qt::white), text, stack);
    (*button)->setObjectName(name);
    (*button)->setProperty("raised", true);
    (*button)->setMinimumHeight(40);
    (*button)->setCursor(Qt::PointingHandCursor);
    // The order of the two pages is a rule: the button is page 0 and the indicator page 1, and
    // setBusy picks them by these numbers.
    stack->addWidget(*button);
    auto *busy = new QWidget(stack);
    auto *layout = new QHBoxLayout(busy);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ProgressIndicator(busy, 30), 0, Qt::AlignCenter);
    stack->addWidget(busy);
    stack->setFixedHeight(44);
    return stack;
}

} // namespace

ClassStudentChange::ClassStudentChange(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ClassStudentChange"));
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBar(QStringLiteral("تحويل صفوف الطلاب"), this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto *page = new QWidget(scroll);
    auto *centre = new QHBoxLayout(page);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    column->setContentsMargins(0, 12, 0, 24);
    centre->addStretch(1);
    centre->addLayout(column, 5);
    centre->addStretch(1);

    // Reused for each card in turn: card points it at the new card's layout, so the lines that
    // fill one card must stand before the next call.
    QVBoxLayout *body = nullptr;
    column->addWidget(card(QStringLiteral("ملاحظة"), page, &body));
    m_note = plainLabel(page);
    m_note->setObjectName(QStringLiteral("noteText"));
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::RichText);
    body->addWidget(m_note);
    auto *operationRow = new QHBoxLayout;
    operationRow->addWidget(plainLabel(QStringLiteral("أختر نوع العملية"), page));
    m_operation = new QComboBox(page);
    m_operation->setObjectName(QStringLiteral("operationBox"));
    // Filling the box selects its first entry, so the page opens on a transfer. refresh compares
    // with index 0, so the order of the entries has a meaning.
    m_operation->addItems({QStringLiteral("تحويل"), QStringLiteral("دمج")});
    operationRow->addWidget(m_operation, 1);
    body->addLayout(operationRow);
    // Label and box sit in one widget so that refresh can hide the row as a whole.
    m_kindRow = new QWidget(page);
    auto *kindRow = new QHBoxLayout(m_kindRow);
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->addWidget(plainLabel(QStringLiteral("أختر نوع التحويل"), m_kindRow));
    m_kind = new QComboBox(m_kindRow);
    m_kind->setObjectName(QStringLiteral("kindBox"));
    m_kind->addItems({QStringLiteral("تحويل كلي"), QStringLiteral("تحويل جزئي")});
    kindRow->addWidget(m_kind, 1);
    body->addWidget(m_kindRow);

    // Whole-level transfer.
    m_wholeCard = card(QStringLiteral("تحويل كلي"), page, &body);
    m_current = levelBox(QStringLiteral("currentBox"), m_wholeCard);
    m_target = levelBox(QStringLiteral("targetBox"), m_wholeCard);
    body->addWidget(plainLabel(QStringLiteral("الصف الحالي"), m_wholeCard));
    body->addWidget(m_current);
    body->addWidget(plainLabel(QStringLiteral("الصف المطلوب"), m_wholeCard));
    body->addWidget(m_target);
    QPushButton *transferButton = nullptr;
    m_transferButton =
        actionButton(QStringLiteral("transferButton"), QStringLiteral("تحويل الكل"), m_wholeCard, &transferButton);
    body->addWidget(m_transferButton);
    connect(transferButton, &QPushButton::clicked, this, &ClassStudentChange::transfer);
    column->addWidget(m_wholeCard);

    // Partial transfer is not offered yet.
    m_partCard = card(QStringLiteral("تحويل جزئي"), page, &body);
    body->addWidget(plainLabel(QStringLiteral("غير متوفرة حالياً"), m_partCard));
    auto *partButton = new QPushButton(QStringLiteral("تحويل الان"), m_partCard);
    partButton->setObjectName(QStringLiteral("partButton"));
    partButton->setEnabled(false);
    body->addWidget(partButton);
    column->addWidget(m_partCard);

    m_orderCard = card(QStringLiteral("ملاحظة"), page, &body);
    auto *order = plainLabel(QStringLiteral("قم بتحويل الصفوف من اعلى صف الى اقل صف لمنع حدوث مشاكل"), m_orderCard);
    order->setWordWrap(true);
    body->addWidget(order);
    body->addWidget(plainLabel(QStringLiteral("- بشكل تنازلي -"), m_orderCard), 0, Qt::AlignHCenter);
    column->addWidget(m_orderCard);

    // Merge.
    m_mergeCard = card(QStringLiteral("أختر المرحلة المطلوب دمج كلاساتها"), page, &body);
    auto *mergeLine = plainLabel(QStringLiteral("سيتم جعل كل الكلاسات الطلاب في هذا الصف هو A"), m_mergeCard);
    mergeLine->setWordWrap(true);
    body->addWidget(mergeLine);
    body->addWidget(plainLabel(QStringLiteral("الصف المطلوبة"), m_mergeCard));
    m_mergeLevel = levelBox(QStringLiteral("mergeBox"), m_mergeCard);
    body->addWidget(m_mergeLevel);
    QPushButton *mergeButton = nullptr;
    m_mergeButton = actionButton(QStringLiteral("mergeButton"), QStringLiteral("دمج الكل"), m_mergeCard, &mergeButton);
    body->addWidget(m_mergeButton);
    connect(mergeButton, &QPushButton::clicked, this, &ClassStudentChange::merge);
    column->addWidget(m_mergeCard);
    column->addStretch(1);
    scroll->setWidget(page);

    // Connected only now: filling the boxes also changes their index, and refresh would then use
    // cards that did not exist yet. The explicit call below sets the first view instead.
    connect(m_operation, &QComboBox::currentIndexChanged, this, &ClassStudentChange::refresh);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &ClassStudentChange::refresh);
    refresh();
}

void ClassStudentChange::refresh()
{
    const bool transferring = m_operation->currentIndex() == 0;
    const bool whole = m_kind->currentIndex() == 0;
    if (transferring) {
        m_note->setText(QStringLiteral("<b>تحويل كلي</b><br>يمكنك تحويل كل طلاب في صف معين الى صف اخر<br>"
                                       "<b>تحويل جزئي</b><br>يمكنك تحويل عدد معين من طلاب في صف معين الى صف اخر"));
    } else {
        m_note->setText(QStringLiteral("<b>دمج الكلاسات</b><br>أحياناً تحتاج الى دمج الكلاسات لتسجيل حضور اكثر من كلاس"
                                       " في نفس الوقت<hr><b> تذكر !! (تنبية)</b><br>"
                                       "بمجرد تحويل الكلاس لن تستيطع التراجع عن ذلك !!"));
    }
    // With a transfer of the partial kind chosen, the kind row, the partial card and the order
    // note show. With a merge chosen, only the merge card joins the note at the top, whatever
    // index m_kind still holds.
    m_kindRow->setVisible(transferring);
    m_wholeCard->setVisible(transferring && whole);
    m_partCard->setVisible(transferring && !whole);
    m_orderCard->setVisible(transferring);
    m_mergeCard->setVisible(!transferring);
}

// Both stacks switch together, whichever operation runs; m_busy is what the two database methods
// test on entry.
void ClassStudentChange::setBusy(bool busy)
{
    m_busy = busy;
    m_transferButton->setCurrentIndex(busy ? 1 : 0);
    m_mergeButton->setCurrentIndex(busy ? 1 : 0);
}

void ClassStudentChange::transfer()
{
    // Tested before the comparison below: with nothing chosen, both boxes give an empty value, and
    // the two would count as the same level.
    if (m_current->currentIndex() < 0 || m_target->currentIndex() < 0)
        return showMessage(QStringLiteral("أختر الصفوف اولاً"), this);
    if (m_current->currentData() == m_target->currentData())
        return showMessage(QStringLiteral("لايجوز اختيار نفس الصف"), this);
    ConfirmationDialog dialog(
        QStringLiteral("تحويل صفوف الطلاب"), QStringLiteral("هل انت متاكد من عملية التحويل ؟"), QStringLiteral("تحويل"),
        [this](QDialog *d) { changeClassAll(d); }, this);
    execDialog(&dialog);
}

void ClassStudentChange::changeClassAll(QDialog *dialog)
{
    // A second confirmation during a running write returns here, so the change is not started
    // twice.
    if (m_busy)
        return;
    setBusy(true);
    try {
        // The target goes first and the current level second; swapped, the students of the wrong
        // level would be moved.
        DatabaseManager::instance().changeStudentClass(m_target->currentData().toInt(),
                                                       m_current->currentData().toInt());
        showMessage(QStringLiteral("تم التحويل بنجاح"), this);
        dialog->accept();
    } catch (const std::exception &) {
        showMessage(QStringLiteral("لم يتم حفظ التعديلات"), this);
    }
    // Reached after success and after a caught error alike, so the button comes back in both
    // cases.
    setBusy(false);
}

void ClassStudentChange::merge()
{
    if (m_mergeLevel->currentIndex() < 0)
        return showMessage(QStringLiteral("أختر الصفوف اولاً"), this);
    ConfirmationDialog dialog(
        QStringLiteral("دمج صفوف الطلاب"), QStringLiteral("هل انت متاكد من عملية الدمج ؟"), QStringLiteral("دمج"),
        [this](QDialog *d) { joinClassAll(d); }, this);
    execDialog(&dialog);
}

// Runs from merge's dialog by the same steps as changeClassAll: guard, busy state, write, message,
// and accept on success.
void ClassStudentChange::joinClassAll(QDialog *dialog)
{
    if (m_busy)
        return;
    setBusy(true);
    try {
        // The level id goes over as text here, unlike the integers passed to changeStudentClass.
        DatabaseManager::instance().mergeStudentClass(m_mergeLevel->currentData().toString());
        showMessage(QStringLiteral("تم الدمج بنجاح"), this);
        dialog->accept();
    } catch (const std::exception &) {
        showMessage(QStringLiteral("لم يتم حفظ التعديلات"), this);
    }
    setBusy(false);
}

} // namespace calvetra
