/*
 * Builds the input widgets for a course and translates between what a drop-down shows and the id
 * behind it. Level, subject and teacher entries carry their id as item data, which the id getters
 * read and the id selectors search; shift, section and day are plain texts. The levels come from
 * an offline list in the constructor, while subjects and teachers stay empty until loadLookups()
 * reads them from the database. Selecting a subject or teacher therefore has to follow that call.
 * The fields share a stack with a busy page, and setSaving() flips between the two.
 */
#include "courses/CourseForm.h"

#include "common/AppBar.h"
#include "common/PlainLabel.h"
#include "courses/TimeField.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

namespace calvetra {

namespace {

QComboBox *comboBox(const QString &objectName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setMinimumHeight(36);
    return box;
}

// A drop-down followed by its label, e.g. [ الرياضيات ] ": المادة".
QHBoxLayout *labelledRow(QComboBox *box, const QString &label, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->addWidget(box, 1);
    auto *text = plainLabel(label, parent);
    text->setMinimumWidth(70);
    row->addWidget(text);
    return row;
}

// Shows the title column and stores the id column as text in the item data, the form in which
// selectSubject() and selectTeacher() look it up. Clearing first makes a repeated load replace the
// entries instead of doubling them. With no rows the index is -1, so the id getters return an
// empty text.
void fill(QComboBox *box, const Rows &rows, const char *id, const char *title)
{
    box->clear();
    for (const Row &row : rows)
        box->addItem(row.value(QLatin1String(title)).toString(), row.value(QLatin1String(id)).toString());
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

// Turns a failed read into an empty list, so an exception from the database does not escape into
// the code that is building the screen.
Rows lookup(const QString &type)
{
    try {
        return DatabaseManager::instance().getData(type);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

CourseForm::CourseForm(const QString &buttonText, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    auto *fields = new QWidget(m_stack);
    auto *layout = new QVBoxLayout(fields);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    m_study = comboBox(QStringLiteral("studyBox"), fields);
    m_study->addItems({QStringLiteral("صباحي"), QStringLiteral("مسائي")});
    m_section = comboBox(QStringLiteral("sectionBox"), fields);
    m_section->addItems(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
    m_level = comboBox(QStringLiteral("levelBox"), fields);
    for (const Level &level : listOffline::dataClassSchool())
        m_level->addItem(level.class_title, level.class_id);
    // A combo box picks its first entry by itself when it is filled. Going back to -1 keeps
    // levelId() empty until a level is really chosen, which is what CourseEdit::save() tests
    // before writing.
    m_level->setCurrentIndex(-1);
    m_level->setMinimumWidth(140);
    auto *classRow = new QHBoxLayout;
    classRow->addStretch();
    classRow->addWidget(m_study);
    classRow->addWidget(plainLabel(QStringLiteral(" / "), fields));
    classRow->addWidget(m_section);
    classRow->addWidget(plainLabel(QStringLiteral(" / "), fields));
    classRow->addWidget(m_level);
    classRow->addStretch();
    layout->addLayout(classRow);

    m_subject = comboBox(QStringLiteral("subjectBox"), fields);
    layout->addLayout(labelledRow(m_subject, QStringLiteral(": المادة"), fields));
    m_teacher = comboBox(QStringLiteral("teacherBox"), fields);
    layout->addLayout(labelledRow(m_teacher, QStringLiteral(": الاستاذ"), fields));
    m_day = comboBox(QStringLiteral("dayBox"), fields);
    m_day->addItems(days());
    layout->addLayout(labelledRow(m_day, QStringLiteral(": اليوم"), fields));

    // The end field is added to the row before the start field, so in a left-to-right layout the
    // start stands on the right, where Arabic reading begins.
    m_end = new TimeField(QStringLiteral("نهاية الوقت"), QStringLiteral("أختر نهايه الوقت"), fields);
    m_end->setObjectName(QStringLiteral("endTime"));
    m_start = new TimeField(QStringLiteral("بداية الوقت"), QStringLiteral("أختر بداية الوقت"), fields);
    m_start->setObjectName(QStringLiteral("startTime"));
    auto *times = new QHBoxLayout;
    times->setSpacing(16);
    times->addWidget(m_end);
    times->addWidget(m_start);
    layout->addLayout(times);

    m_button = new QPushButton(buttonText, fields);
    m_button->setObjectName(QStringLiteral("saveButton"));
    m_button->setProperty("raised", true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(42);
    layout->addSpacing(8);
    layout->addWidget(m_button);
    layout->addStretch();

    auto *busy = new QWidget(m_stack);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new ProgressIndicator(busy), 0, Qt::AlignCenter);
    // The order of these two calls fixes the page numbers setSaving() uses: 0 for the fields, 1
    // for the progress indicator.
    m_stack->addWidget(fields);
    m_stack->addWidget(busy);
}

QStringList CourseForm::days()
{
    return {QStringLiteral("الأحد"),  QStringLiteral("الاثنين"), QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"),
            QStringLiteral("الخميس"), QStringLiteral("الجمعة"),  QStringLiteral("السبت")};
}

void CourseForm::loadLookups()
{
    fill(m_teacher, lookup(QStringLiteral("teacher")), "teach_id", "fullname");
    fill(m_subject, lookup(QStringLiteral("subject")), "sub_id", "sub_title");
}

// With index -1 currentData() is an invalid QVariant, whose text is empty; the other two getters
// work the same way.
QString CourseForm::levelId() const
{
    return m_level->currentData().toString();
}

QString CourseForm::subjectId() const
{
    return m_subject->currentData().toString();
}

QString CourseForm::teacherId() const
{
    return m_teacher->currentData().toString();
}

// findData() gives -1 for an unknown id, and passing that on clears the choice rather than keeping
// the previous one.
void CourseForm::selectLevel(const QString &classId)
{
    m_level->setCurrentIndex(m_level->findData(classId));
}

void CourseForm::selectSubject(const QString &subId)
{
    m_subject->setCurrentIndex(m_subject->findData(subId));
}

void CourseForm::selectTeacher(const QString &teachId)
{
    m_teacher->setCurrentIndex(m_teacher->findData(teachId));
}

// Unlike the id selectors, does not pass -1 on, so an unknown text cannot empty the box.
void CourseForm::selectText(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// Switching pages hides the button along with the fields, so it cannot be clicked again while the
// busy page is up.
void CourseForm::setSaving(bool saving)
{
    m_stack->setCurrentIndex(saving ? 1 : 0);
}

} // namespace calvetra
