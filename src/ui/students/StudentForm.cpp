/*
 * Builds the student entry form and runs it from the first display to a confirmed save, leaving
 * the store call itself to save() in a derived class. fill() turns a database row into widget
 * states, and values() turns the widget states back into one record. A press on the save button
 * passes the required-field checks, then the duplicate question asked from values(), and then
 * reaches save(). Card codes take their own path: toggleWaiting() arms the form and onCode()
 * accepts one code into m_code, which values() reads later. Status dates live in the StatusSection
 * objects, which redraw themselves whenever their tick or date changes.
 */
#include "students/StudentForm.h"

#include "app/Clock.h"
#include "common/AppBar.h"
#include "common/CardReaderListener.h"
#include "common/Dialogs.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "common/Pickers.h"
#include "common/PlainLabel.h"
#include "common/SaveGuard.h"
#include "db/DatabaseManager.h"
#include "store/InputRules.h"
#include "levels/listOffline.h"
#include "students/StudentCardDelegate.h"
#include "students/StudentChoice.h"
#include "students/StudentIcons.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {

const QColor kTeal(0x00, 0x96, 0x88);
const QColor kPink(0xE9, 0x1E, 0x63);

// Style sheets take colours as text, with alpha here on the 0 to 255 scale. Orange (255, 152, 0)
// with alpha 20 gives "rgba(255, 152, 0, 20)", a tint of about 8 percent.
QString rgba(const QColor &color, int alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

// AlignAbsolute keeps the text on the right whatever the layout direction; a plain AlignRight
// would be mirrored in a right-to-left layout. The icon goes to the leading side, which does
// follow the direction.
QLineEdit *field(const QString &name, const QString &hint, const QString &icon, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(38);
    edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    edit->addAction(StudentIcons::icon(icon, QColor(0x67, 0x3A, 0xB7)), QLineEdit::LeadingPosition);
    return edit;
}

// A stored date text ("yyyy-MM-dd HH:mm:ss.zzz", ISO, or the column stamp) to its day; "null",
// empty and NULL are no date.
std::optional<QDate> parseStoredDate(const QVariant &value)
{
    if (isNullText(value))
        return std::nullopt;
    // The first ten characters are the day in each accepted form, so "2024-03-05 14:20:00.000" is
    // cut to "2024-03-05". Text that is no real day, such as "2024-02-31", gives an invalid QDate
    // and ends as no date.
    const QDate date = QDate::fromString(value.toString().trimmed().left(10), Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Selects by the hidden item data, not by the visible text. findData() gives -1 for an unknown
// value, which leaves the box unchosen, and onSave() then refuses to go on until the user picks
// something.
void selectData(QComboBox *box, const QString &value)
{
    box->setCurrentIndex(box->findData(value));
}

// A stored text outside the box's choices (from an import, say) is kept as one more choice; no
// stored text leaves the box unchosen, so saving asks for it instead of writing an empty value.
void selectText(QComboBox *box, const QVariant &value)
{
    if (isNullText(value) || value.toString().trimmed().isEmpty()) {
        box->setCurrentIndex(-1);
        return;
    }
    // The blank test above trims, but the text itself is matched and kept untrimmed. For a box
    // holding A to E, a stored "F" is added as the sixth item and selected at index 5.
    const QString text = value.toString();
    if (box->findText(text) < 0)
        box->addItem(text);
    box->setCurrentIndex(box->findText(text));
}

} // namespace

// The key prefixes the object names: "defer" gives "deferSection", "deferCheck", "deferDateText"
// and "deferDateButton". Keys must therefore differ between the sections of one form.
StatusSection::StatusSection(const QString &key, const QColor &color, const QString &icon, const QString &title,
                             const QString &dateLabel, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_check(new QCheckBox(this))
    , m_title(plainLabel(title, this))
    , m_dateRow(new QWidget(this))
    , m_dateText(plainLabel(m_dateRow))
{
    // Must be set before the first refresh(), which builds its style sheet selector from
    // objectName().
    setObjectName(key + QStringLiteral("Section"));
    // A QWidget subclass without its own paintEvent() does not draw a style sheet background or
    // border unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    m_check->setObjectName(key + QStringLiteral("Check"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    auto *head = new QHBoxLayout;
    auto *iconLabel = plainLabel(this);
    iconLabel->setPixmap(StudentIcons::icon(icon, color).pixmap(22, 22));
    head->addWidget(m_check);
    head->addWidget(iconLabel);
    // Each control stays beside its text at any width: the free space goes after them.
    head->addWidget(m_title);
    head->addStretch(1);
    layout->addLayout(head);

    auto *row = new QHBoxLayout(m_dateRow);
    row->setContentsMargins(28, 0, 0, 0);
    auto *calendar = plainLabel(m_dateRow);
    calendar->setPixmap(StudentIcons::icon(QStringLiteral("calendar"), color).pixmap(20, 20));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *label = plainLabel(dateLabel, m_dateRow);
    label->setStyleSheet(QStringLiteral("color: #757575; font-size: 9pt;"));
    m_dateText->setObjectName(key + QStringLiteral("DateText"));
    // A date has no Arabic letter of its own: both lines are placed on the right, absolutely.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_dateText->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    texts->addWidget(label);
    texts->addWidget(m_dateText);
    auto *pick = new QToolButton(m_dateRow);
    pick->setObjectName(key + QStringLiteral("DateButton"));
    pick->setIcon(StudentIcons::icon(QStringLiteral("calendarEdit"), color));
    pick->setIconSize(QSize(22, 22));
    pick->setAutoRaise(true);
    pick->setToolTip(QStringLiteral("تحديد التاريخ"));
    row->addWidget(calendar);
    row->addLayout(texts);
    row->addWidget(pick);
    row->addStretch(1);
    layout->addWidget(m_dateRow);

    // Clearing the tick throws the date away, so ticking again starts from the prompt and not from
    // the old date. toggled is emitted on a change of state, not on setting the same state twice.
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        // A cleared status has no date.
        if (!on)
            m_date.reset();
        refresh();
    });
    connect(pick, &QToolButton::clicked, this, &StatusSection::pickDate);
    // Nothing is ticked yet, so this first pass hides the date row and gives the section its grey
    // frame.
    refresh();
}

bool StatusSection::isSet() const
{
    return m_check->isChecked();
}

void StatusSection::setSet(bool set)
{
    // A change of state already refreshes through toggled; the explicit refresh() covers the case
    // where the tick stays as it was. Going from ticked to unticked here also drops the date, so a
    // caller that wants to set both must call setDate() after setSet().
    m_check->setChecked(set);
    refresh();
}

void StatusSection::setDate(std::optional<QDate> date)
{
    m_date = date;
    refresh();
}

// No date is written as the four-letter text "null", not as an empty string or an SQL NULL. 5
// March 2024 gives "2024-03-05 00:00:00.000", whose first ten characters parseStoredDate() reads
// back to the same day.
QString StatusSection::dateText() const
{
    if (!m_date)
        return QStringLiteral("null");
    return QDateTime(*m_date, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Derives the whole look from the tick and m_date, so it has to run after either one changes. The
// date can be missing while the tick is set; the row then shows the prompt to choose one.
void StatusSection::refresh()
{
    const bool on = m_check->isChecked();
    m_dateRow->setVisible(on);
    // The #name selector limits the border and background to this widget; a bare declaration would
    // be inherited by the labels and buttons inside it.
    setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 10px; background: %3; }")
                      .arg(objectName(), on ? m_color.name() : QStringLiteral("#E0E0E0"),
                           on ? rgba(m_color, 20) : QStringLiteral("transparent")));
    QFont font = m_title->font();
    font.setBold(on);
    m_title->setFont(font);
    m_title->setStyleSheet(on ? QStringLiteral("color: %1;").arg(m_color.name()) : QString());
    m_dateText->setText(m_date ? formatDateOnly(QDateTime(*m_date, QTime(0, 0)))
                               : QStringLiteral("اضغط لاختيار التاريخ"));
}

void StatusSection::pickDate()
{
    // The calvetra:: prefix is needed because the member of the same name hides the free function.
    // The picker opens on the current date, or on today if there is none, and is bounded by 2020
    // and 2100. An empty result leaves the date as it was.
    if (const std::optional<QDate> picked = calvetra::pickDate(this, m_date.value_or(Clock::today()), QDate(2020, 1, 1),
                                                               QDate(2100, 1, 1), QStringLiteral("تحديد التاريخ")))
        setDate(*picked);
}

// Creates the widgets in dependency order: the refresh methods use member pointers that have no
// value until their widgets are made. m_code starts as noCode, the text the derived form uses for
// a student without a card.
StudentForm::StudentForm(const QString &title, const QString &saveLabel, const QString &noCode, QWidget *parent)
    : QWidget(parent)
    , m_noCode(noCode)
    , m_code(noCode)
    , m_stack(new QStackedWidget(this))
    , m_reader(new CardReaderListener(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBar(title, this));
    outer->addWidget(m_stack, 1);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *centre = new QHBoxLayout(page);
    auto *form = new QVBoxLayout;
    form->setSpacing(8);
    form->setContentsMargins(0, 8, 0, 24);
    // The stretches 1, 6 and 1 give the form about three quarters of the page width and keep it
    // centred.
    centre->addStretch(1);
    centre->addLayout(form, 6);
    centre->addStretch(1);

    form->addWidget(divider(page));
    m_name = field(QStringLiteral("nameField"), QStringLiteral("اسم الطالب"), QStringLiteral("person"), page);
    form->addWidget(m_name);

    auto *studyHeading = plainLabel(QStringLiteral("البيانات الدراسية للطالب"), page);
    QFont bold = studyHeading->font();
    bold.setBold(true);
    studyHeading->setFont(bold);
    form->addWidget(studyHeading);
    auto *study = new QHBoxLayout;
    m_shift = new QComboBox(page);
    m_shift->setObjectName(QStringLiteral("shiftBox"));
    // Filling an empty combo box selects its first item, so a new student starts with the first
    // shift and, likewise, the first section, gender and fee status.
    m_shift->addItems({QStringLiteral("صباحي"), QStringLiteral("مسائي")});
    m_section = new QComboBox(page);
    m_section->setObjectName(QStringLiteral("sectionBox"));
    m_section->addItems(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
    m_level = new QComboBox(page);
    m_level->setObjectName(QStringLiteral("levelBox"));
    m_level->setMinimumContentsLength(10);
    for (const Level &level : listOffline::dataClassSchool())
        m_level->addItem(level.class_title, level.class_id);
    // Undoes the automatic choice of the first level, so that onSave() makes the user choose one
    // instead of storing whichever class happens to be listed first.
    m_level->setCurrentIndex(-1);
    study->addWidget(m_shift, 1);
    study->addWidget(plainLabel(QStringLiteral(" / "), page));
    study->addWidget(m_section, 1);
    study->addWidget(plainLabel(QStringLiteral(" / "), page));
    study->addWidget(m_level, 2);
    form->addLayout(study);

    auto *kinds = new QHBoxLayout;
    m_gender = new QComboBox(page);
    m_gender->setObjectName(QStringLiteral("genderBox"));
    m_gender->addItems({QStringLiteral("ذكر"), QStringLiteral("أنثى")});
    m_fee = new QComboBox(page);
    m_fee->setObjectName(QStringLiteral("feeBox"));
    // The data is the stored isFree code and does not follow the display order: 0 is due, 2 is
    // paid and 1 is free. Reading the box index in place of the data would swap paid and free.
    m_fee->addItem(QStringLiteral("مطلوب"), QStringLiteral("0"));
    m_fee->addItem(QStringLiteral("تم الدفع"), QStringLiteral("2"));
    m_fee->addItem(QStringLiteral("مجاني"), QStringLiteral("1"));
    kinds->addWidget(plainLabel(QStringLiteral("نوع الجنس"), page));
    kinds->addWidget(m_gender, 1);
    kinds->addWidget(plainLabel(QStringLiteral("  |  "), page));
    kinds->addWidget(plainLabel(QStringLiteral("نوع الحالة"), page));
    kinds->addWidget(m_fee, 1);
    form->addLayout(kinds);

    m_phone1 = field(QStringLiteral("phone1Field"), QStringLiteral("رقم الهاتف الاول"), QStringLiteral("phone"), page);
    m_phone2 =
        field(QStringLiteral("phone2Field"), QStringLiteral("رقم الهاتف الثاني"), QStringLiteral("mobile"), page);
    m_address = field(QStringLiteral("addressField"), QStringLiteral("العنوان"), QStringLiteral("location"), page);
    form->addWidget(m_phone1);
    form->addWidget(m_phone2);
    form->addWidget(m_address);

    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("statusCard"));
    card->setStyleSheet(QStringLiteral("#statusCard { background: white; border: 1px solid #E0E0E0;"
                                       " border-radius: 12px; }"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 10, 12, 12);
    auto *cardHead = new QHBoxLayout;
    auto *schoolIcon = plainLabel(card);
    schoolIcon->setPixmap(StudentIcons::icon(QStringLiteral("school"), QColor(0x67, 0x3A, 0xB7)).pixmap(24, 24));
    auto *cardTitle = plainLabel(QStringLiteral("حالة الطالب"), card);
    cardTitle->setFont(bold);
    cardHead->addWidget(schoolIcon);
    cardHead->addWidget(cardTitle);
    cardHead->addStretch(1);
    cardLayout->addLayout(cardHead);
    m_single = new QCheckBox(card);
    m_single->setObjectName(QStringLiteral("singleCheck"));
    // Ticked before the signal is connected, so refreshSingle() does not run here; the call
    // further down writes the first label.
    m_single->setChecked(true);
    connect(m_single, &QCheckBox::toggled, this, &StudentForm::refreshSingle);
    cardLayout->addWidget(m_single);
    m_defer = new StatusSection(QStringLiteral("defer"), QColor(0xFF, 0x98, 0x00), QStringLiteral("pause"),
                                QStringLiteral("التأجيل"), QStringLiteral("تاريخ التأجيل"), card);
    m_left = new StatusSection(QStringLiteral("left"), QColor(0xE5, 0x39, 0x35), QStringLiteral("exit"),
                               QStringLiteral("ترك الدراسة"), QStringLiteral("تاريخ الترك"), card);
    m_graduate = new StatusSection(QStringLiteral("graduate"), QColor(0x1E, 0x88, 0xE5), QStringLiteral("grade"),
                                   QStringLiteral("متخرج"), QStringLiteral("تاريخ التخرج"), card);
    cardLayout->addWidget(m_defer);
    cardLayout->addWidget(m_left);
    cardLayout->addWidget(m_graduate);
    form->addWidget(card);
    refreshSingle();

    m_cardButton = new QPushButton(StudentIcons::icon(QStringLiteral("scanner")), QString(), page);
    m_cardButton->setObjectName(QStringLiteral("cardButton"));
    m_cardButton->setMinimumHeight(40);
    m_cardButton->setCursor(Qt::PointingHandCursor);
    connect(m_cardButton, &QPushButton::clicked, this, &StudentForm::toggleWaiting);
    form->addWidget(m_cardButton);
    m_waitingLine = new QWidget(page);
    m_waitingLine->setObjectName(QStringLiteral("cardWaiting"));
    auto *waiting = new QHBoxLayout(m_waitingLine);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->addStretch(1);
    waiting->addWidget(plainLabel(QStringLiteral("يرجى ادخال بطاقة الطالب"), m_waitingLine));
    waiting->addWidget(new ProgressIndicator(m_waitingLine, 22, kTeal));
    waiting->addStretch(1);
    m_waitingLine->hide();
    form->addWidget(m_waitingLine);
    connect(m_reader, &CardReaderListener::codeRead, this, &StudentForm::onCode);
    // Needs both m_cardButton and m_waitingLine, so it stays below the creation of the two.
    refreshCardButton();

    m_saveButton = new QPushButton(saveLabel, page);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setProperty("raised", true);
    m_saveButton->setMinimumHeight(42);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    connect(m_saveButton, &QPushButton::clicked, this, &StudentForm::onSave);
    form->addSpacing(8);
    form->addWidget(m_saveButton);
    form->addStretch(1);
    scroll->setWidget(page);
    // The order of the two addWidget() calls on m_stack is fixed: setSaving() switches by number,
    // with the form as page 0 and the busy page as page 1.
    m_stack->addWidget(scroll);

    auto *busy = new QWidget(m_stack);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new ProgressIndicator(busy), 0, Qt::AlignCenter);
    m_stack->addWidget(busy);
    watchForLeaving(this);
}

// Meant to run on a built form, and overwrites each field, including the card code. Stored choices
// that match nothing leave their box empty or add an item, as selectData() and selectText()
// decide.
void StudentForm::fill(const Row &row)
{
    m_name->setText(row.value(QStringLiteral("stud_name")).toString());
    selectText(m_shift, row.value(QStringLiteral("study")));
    selectText(m_section, row.value(QStringLiteral("classType")));
    selectData(m_level, row.value(QStringLiteral("class_id")).toString());
    selectText(m_gender, row.value(QStringLiteral("gender")));
    // The item data is text, so the number is turned into text before the lookup. NULL or
    // non-numeric content converts to 0 and selects the due status, while an unknown code such as
    // 5 leaves the box unchosen.
    selectData(m_fee, QString::number(row.value(QStringLiteral("isFree")).toLongLong()));
    m_phone1->setText(students::text(row, "phone1"));
    m_phone2->setText(students::text(row, "phone2"));
    m_address->setText(students::text(row, "address"));
    m_single->setChecked(students::flag(row, "isSingle"));
    // The tick is set before the date because unticking a section clears its date. A date stored
    // with an unset status is still held by the section: it stays hidden, values() reports "null"
    // for it, and it appears if the user ticks the status.
    m_defer->setSet(students::flag(row, "isDeferred"));
    m_defer->setDate(parseStoredDate(row.value(QStringLiteral("deferDate"))));
    m_left->setSet(students::flag(row, "isLeft"));
    m_left->setDate(parseStoredDate(row.value(QStringLiteral("leftDate"))));
    m_graduate->setSet(students::flag(row, "isGraduate"));
    m_graduate->setDate(parseStoredDate(row.value(QStringLiteral("graduateDate"))));
    const QString code = students::cardCode(row);
    // A row without a card gets the form's own no-card text, so m_code has the same meaning here
    // as in a new form.
    m_code = code.isEmpty() ? m_noCode : code;
    refreshCardButton();
}

// Takes a snapshot of the widgets and checks nothing. An unchosen level or fee box has no data and
// reads as 0, so callers depend on onSave() having refused that state first. Texts are handed over
// as typed, without trimming.
StudentForm::Values StudentForm::values() const
{
    Values v;
    v.name = m_name->text();
    v.shift = m_shift->currentText();
    v.section = m_section->currentText();
    v.level = m_level->currentData().toInt();
    v.gender = m_gender->currentText();
    v.isFree = m_fee->currentData().toInt();
    v.phone1 = m_phone1->text();
    v.phone2 = m_phone2->text();
    v.address = m_address->text();
    v.code = m_code;
    v.isSingle = m_single->isChecked() ? 1 : 0;
    // A date belongs to a set status only.
    v.isDeferred = m_defer->isSet() ? 1 : 0;
    v.deferDate = m_defer->isSet() ? m_defer->dateText() : QStringLiteral("null");
    v.isLeft = m_left->isSet() ? 1 : 0;
    v.leftDate = m_left->isSet() ? m_left->dateText() : QStringLiteral("null");
    v.isGraduate = m_graduate->isSet() ? 1 : 0;
    v.graduateDate = m_graduate->isSet() ? m_graduate->dateText() : QStringLiteral("null");
    return v;
}

// Shows the busy page in place of the fields, so they cannot be edited meanwhile, and makes
// onSave() ignore further calls. Each call with true needs one with false afterwards, or the form
// stays hidden.
void StudentForm::setSaving(bool saving)
{
    m_saving = saving;
    m_stack->setCurrentIndex(saving ? 1 : 0);
}

// The checks run from cheap to costly: the fields first, then the database lookup for duplicates,
// then save(). The first one that fails ends the attempt with the entered data still in place.
void StudentForm::onSave()
{
    if (m_saving || SaveGuard::isHeld(m_saveButton))
        return;
    // Tests the name as storedName() returns it and not as typed, so input that comes out empty
    // there is refused even though the field is not empty.
    if (storedName(m_name->text()).isEmpty())
        return showMessage(QStringLiteral("أدخل اسم الطالب اولاً"), this);
    if (m_level->currentIndex() < 0)
        return showMessage(QStringLiteral("أختر الصف اولاً"), this);
    // In a new form these boxes start on their first item, so this concerns rows loaded by fill()
    // whose stored value was blank or unknown. The level is tested separately because it has its
    // own message.
    for (const QComboBox *box : {m_shift, m_section, m_gender, m_fee})
        if (box->currentIndex() < 0)
            return showMessage(QStringLiteral("حدد البيانات اولاً"), this);
    if (!confirmNoTwin())
        return;
    // Placed after the questions, and alive until the end of the function, so it spans both save()
    // and markSaved(). An unnamed temporary would end on this very line.
    const SaveGuard guard(m_saveButton);
    // The form is marked as saved just on success; after a failed save its content still counts as
    // unsaved.
    if (save())
        markSaved(this);
}

bool StudentForm::confirmNoTwin()
{
    const Values v = values();
    Rows twins;
    try {
        // storedId() tells the query which student is being edited, with 0 for a new one, so that
        // a record can be told apart from its own duplicate.
        twins = DatabaseManager::instance().findStudentTwins(v.name, v.level, v.section, v.code, storedId());
    } catch (const std::exception &error) {
        // The save itself reports a database that cannot be read.
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
        return true;
    }
    if (twins.isEmpty())
        return true;
    // Several matches may come back, but the question names the first one only.
    const Row &twin = twins.first();
    // Decides which wording fits. The entered code is compared trimmed and the stored one as it
    // is, so " 123 " matches a stored "123". A form without a card falls to the name, level and
    // section wording, since a null text is not treated as a card.
    const bool sameCard =
        !isNullText(v.code.trimmed()) && twin.value(QStringLiteral("code")).toString() == v.code.trimmed();
    const QString who = students::studentWithClass(twin);
    const QString message = (sameCard ? QStringLiteral("البطاقة نفسها مسجلة للطالب: ")
                                      : QStringLiteral("يوجد طالب بالاسم والصف والشعبة نفسها: ")) +
                            who + QStringLiteral("\nهل تريد الحفظ على أي حال؟");
    return askToGoOn(message, QStringLiteral("حفظ"), QStringLiteral("studentTwinDialog"), this);
}

// A second press cancels the wait. The code already held is not touched here; it is replaced when
// onCode() accepts a new one, so cancelling keeps the old card.
void StudentForm::toggleWaiting()
{
    m_waiting = !m_waiting;
    // The reader types like a keyboard: keep its characters out of the text fields.
    if (m_waiting)
        m_cardButton->setFocus();
    refreshCardButton();
}

// Codes that arrive while the form is not waiting are dropped, and an empty one leaves the wait
// running. The first accepted code ends the wait, so a second scan cannot replace it without
// another press.
void StudentForm::onCode(const QString &code)
{
    if (!m_waiting || code.isEmpty())
        return;
    m_code = code;
    m_waiting = false;
    refreshCardButton();
}

void StudentForm::refreshCardButton()
{
    // m_code is never cleared to a separate state, so the no-card text passed to the constructor
    // has to be one that isNullText() recognises; otherwise an empty form would look as if it held
    // a card.
    const bool held = !isNullText(m_code);
    m_cardButton->setText(held ? QStringLiteral("احذف واعادة قراءة البطاقة") : QStringLiteral("قراءة البطاقة"));
    QString style;
    // Waiting wins over holding: a form that has a card and waits for another is teal, not pink.
    // With neither, the style stays empty and the button keeps its default look.
    if (m_waiting)
        style = QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; }")
                    .arg(kTeal.name());
    else if (held)
        style = QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; }")
                    .arg(kPink.name());
    m_cardButton->setStyleSheet(style);
    // An empty style means the default button background, where the icon is black; both coloured
    // backgrounds take a white one.
    m_cardButton->setIcon(StudentIcons::icon(QStringLiteral("scanner"), style.isEmpty() ? Qt::black : Qt::white));
    m_waitingLine->setVisible(m_waiting);
}

// Label and colour both follow the tick: red text for an individual subscription, the default
// colour for a group one. It is connected to toggled, so ticks set by fill() update the label too.
void StudentForm::refreshSingle()
{
    const bool on = m_single->isChecked();
    m_single->setText(on ? QStringLiteral("اشتراك فردي") : QStringLiteral("اشتراك جماعي"));
    m_single->setStyleSheet(on ? QStringLiteral("QCheckBox { color: #E53935; }") : QString());
}

} // namespace calvetra
