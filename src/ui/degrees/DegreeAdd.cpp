/*
 * A form for a new degree, in which a title is typed and a study time, sections, class and course
 * are chosen. Apart from the title, the choices live in the shared Degree_Provider and not in the
 * widgets: the controls write to it, its changed signal runs redraw, and redraw copies its state
 * back into the controls and the course panel. The sections dialog and the course sheet write to
 * the same provider. add checks that everything is filled in before handing the title and course
 * over to be saved.
 */
#include "degrees/DegreeAdd.h"

#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "common/Dialogs.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "common/PlainLabel.h"
#include "degrees/DegreeStyle.h"
#include "levels/listOffline.h"
#include "state/Degree_Provider.h"
#include "state/Providers.h"
#include "text/Bidi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

namespace calvetra {

namespace {

// The order here is the order of the tick boxes and also the order in which the chosen sections
// are stored.
const QStringList kSections = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                               QStringLiteral("E")};

// Sections A and C give "[A, C]"; with none chosen the button reads "[]".
QString listForm(const QStringList &sections)
{
    return QLatin1Char('[') + sections.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QLabel *slash(QWidget *parent)
{
    auto *label = plainLabel(QStringLiteral(" / "), parent);
    label->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    return label;
}

// The tile's four lines are subject, teacher, period, and then class, date type and section value
// joined with slashes.
QString courseText(const Row &course)
{
    auto value = [&course](const char *key) { return course.value(QLatin1String(key)).toString(); };
    return value("sub_title") + QLatin1Char('\n') + value("teacher") + QLatin1Char('\n') +
           lecturePeriod(value("date_start"), value("date_end")) + QLatin1Char('\n') + value("class_title") +
           QStringLiteral(" / ") + value("date_type") + QStringLiteral(" / ") + value("classT");
}

// The sections dialog: each tick changes the holder's sections at once.
class SectionsDialog : public QDialog
{
public:
    // onTick is called after each tick or untick, once the provider has been updated, so the
    // caller can react while the dialog is still open.
    SectionsDialog(std::function<void()> onTick, QWidget *parent)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("SectionsDialog"));
        setWindowTitle(QStringLiteral("أختر الكلاسات"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 20, 24, 16);
        auto *title = plainLabel(QStringLiteral("أختر الكلاسات"), this);
        QFont font = title->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.3);
        title->setFont(font);
        layout->addWidget(title);
        Degree_Provider &holder = providers::degree();
        for (const QString &section : kSections) {
            auto *box = new QCheckBox(section, this);
            box->setObjectName(QStringLiteral("section") + section);
            // Set before the toggled signal is connected, so that showing the existing choice does
            // not count as a tick and write to the provider.
            box->setChecked(holder.classTypes().contains(section));
            layout->addWidget(box);
            // section and onTick are captured by value because the loop variable and the parameter
            // are gone by the time a box is toggled.
            connect(box, &QCheckBox::toggled, this, [section, onTick](bool on) {
                Degree_Provider &holder = providers::degree();
                // Works on a copy, so the provider's list stays whole until refreshGet replaces
                // it. The contains check prevents duplicates.
                QStringList chosen = holder.classTypes();
                if (on && !chosen.contains(section))
                    chosen.append(section);
                else if (!on)
                    chosen.removeAll(section);
                // Kept in A to E order whatever order they were ticked in.
                QStringList ordered;
                // With A and D stored, ticking B first gives A, D, B, and this pass turns it into
                // A, B, D. A value that is not in kSections is dropped here.
                for (const QString &s : kSections) {
                    if (chosen.contains(s))
                        ordered.append(s);
                }
                // The order counts: the new sections are stored, checkState runs on them, and
                // onTick comes last so that the reload it starts finds the provider already
                // updated.
                holder.refreshGet(QStringLiteral("ClassTypesSave"), ordered);
                holder.checkState();
                onTick();
            });
        }
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto *cancel = new QPushButton(QStringLiteral("ألغاء"), this);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setFlat(true);
        auto *confirm = new QPushButton(QStringLiteral("تأكيد"), this);
        confirm->setObjectName(QStringLiteral("confirmButton"));
        confirm->setProperty("raised", true);
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        layout->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // The ticks have been stored as they were made, so this writes the same list once more and
        // closes with the accepted result.
        connect(confirm, &QPushButton::clicked, this, [this] {
            Degree_Provider &holder = providers::degree();
            holder.refreshGet(QStringLiteral("ClassTypesSave"), holder.classTypes());
            accept();
        });
    }
};

} // namespace

// The four labels take m_panel as their parent in the initialiser list. Members are initialised in
// the order the class declares them, so m_panel has to be declared before the labels. m_fade
// starts as null because the effect it animates is created further down in the body.
DegreeAdd::DegreeAdd(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLineEdit(this))
    , m_study(new QComboBox(this))
    , m_sections(new QPushButton(this))
    , m_class(new QComboBox(this))
    , m_pick(new QPushButton(QStringLiteral("أختيار المحاضرة"), this))
    , m_panel(new QWidget(this))
    , m_subject(plainLabel(m_panel))
    , m_teacher(plainLabel(m_panel))
    , m_classLine(plainLabel(m_panel))
    , m_period(plainLabel(m_panel))
    , m_fade(nullptr)
    , m_add(new QPushButton(QStringLiteral("أضافة"), this))
    , m_adding(new ProgressIndicator(this))
{
    setObjectName(QStringLiteral("DegreeAdd"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppBar(QStringLiteral("أضافة درجات"), this));

    auto *scroll = new QScrollArea(this);
    // Lets the body follow the width of the scroll area, so that scrolling is only needed when the
    // form is larger than the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setPlaceholderText(QStringLiteral("عنوان الدرجات"));
    m_title->setMinimumHeight(40);
    layout->addWidget(m_title);

    auto *heading = new QHBoxLayout;
    heading->addWidget(plainLabel(QStringLiteral("ترتيب البيانات الطلاب بحسب الصف الدراسي"), body));
    heading->addWidget(slash(body));
    auto *clear = new QPushButton(QStringLiteral("×"), body);
    clear->setObjectName(QStringLiteral("clearButton"));
    clear->setFlat(true);
    clear->setFixedSize(30, 30);
    clear->setCursor(Qt::PointingHandCursor);
    heading->addWidget(clear);
    heading->addStretch(1);
    layout->addLayout(heading);

    m_study->setObjectName(QStringLiteral("studyBox"));
    m_study->addItems({QStringLiteral("صباحي"), QStringLiteral("مسائي")});
    m_sections->setObjectName(QStringLiteral("sectionsButton"));
    m_class->setObjectName(QStringLiteral("classBox"));
    m_class->setPlaceholderText(QStringLiteral("الصف"));
    m_class->setMinimumWidth(160);
    // The title is what the user sees and the id travels as item data; the id is what goes to the
    // provider and what redraw searches for.
    for (const Level &level : listOffline::dataClassSchool())
        m_class->addItem(level.class_title, level.class_id);
    auto *choosers = new QHBoxLayout;
    choosers->addWidget(m_study);
    choosers->addWidget(slash(body));
    choosers->addWidget(m_sections);
    choosers->addWidget(slash(body));
    choosers->addWidget(m_class);
    choosers->addStretch(1);
    layout->addLayout(choosers);

    m_pick->setObjectName(QStringLiteral("pickCourseButton"));
    m_pick->setProperty("raised", true);
    m_pick->setMinimumHeight(38);
    layout->addWidget(m_pick, 0, Qt::AlignLeft);

    m_panel->setObjectName(QStringLiteral("coursePanel"));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 6, 0, 6);
    auto *top = new QHBoxLayout;
    m_subject->setObjectName(QStringLiteral("courseSubject"));
    QFont big = m_subject->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_subject->setFont(big);
    m_teacher->setObjectName(QStringLiteral("courseTeacher"));
    top->addWidget(m_subject);
    top->addSpacing(12);
    top->addWidget(m_teacher);
    top->addStretch(1);
    panel->addLayout(top);
    auto *second = new QHBoxLayout;
    m_classLine->setObjectName(QStringLiteral("courseClass"));
    m_period->setObjectName(QStringLiteral("coursePeriod"));
    m_period->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(degreeStyle::pinkAccent().name()));
    second->addWidget(m_classLine);
    second->addSpacing(12);
    second->addWidget(m_period);
    second->addStretch(1);
    panel->addLayout(second);
    // A child widget has no opacity of its own to animate, so the fade runs on this effect, which
    // covers the panel with all its labels. The panel owns the effect once it is set.
    auto *opacity = new QGraphicsOpacityEffect(m_panel);
    m_panel->setGraphicsEffect(opacity);
    m_fade = new QPropertyAnimation(opacity, "opacity", this);
    m_fade->setDuration(500);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    layout->addWidget(m_panel);

    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    layout->addWidget(divider);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setProperty("raised", true);
    m_add->setMinimumSize(160, 42);
    m_adding->setObjectName(QStringLiteral("addingProgress"));
    // The button and the progress sign follow each other in the layout, but redraw shows only one,
    // so the sign appears where the button was.
    layout->addWidget(m_add, 0, Qt::AlignHCenter);
    layout->addWidget(m_adding, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(clear, &QPushButton::clicked, this, &DegreeAdd::clearSelection);
    // activated fires only for a choice made by the user. redraw sets the current index from code,
    // and with currentIndexChanged that would write back to the provider.
    connect(m_study, &QComboBox::activated, this,
            [this](int index) { providers::degree().refreshGet(QStringLiteral("Study"), m_study->itemText(index)); });
    connect(m_class, &QComboBox::activated, this,
            [this](int index) { providers::degree().refreshGet(QStringLiteral("class"), m_class->itemData(index)); });
    connect(m_sections, &QPushButton::clicked, this, &DegreeAdd::chooseSections);
    connect(m_pick, &QPushButton::clicked, this, &DegreeAdd::pickCourse);
    connect(m_add, &QPushButton::clicked, this, &DegreeAdd::add);
    connect(&providers::degree(), &Degree_Provider::changed, this, &DegreeAdd::redraw);
    // Fills the form from the provider, which is shared and may already hold a choice, before the
    // leave guard is given the form.
    redraw();
    watchForLeaving(this);
}

// Copies the provider's state into the widgets and is the only place that sets them after
// construction. The title field is left out, since the provider does not hold it.
void DegreeAdd::redraw()
{
    const Degree_Provider &holder = providers::degree();
    // findText gives -1 for a study time that is not in the box, and the box then keeps its
    // present entry.
    const int study = m_study->findText(holder.study());
    if (study >= 0)
        m_study->setCurrentIndex(study);
    m_sections->setText(listForm(holder.classTypes()));
    // An index of -1 selects nothing and brings up the placeholder. An id missing from the list
    // ends the same way, since findData returns -1 for it.
    m_class->setCurrentIndex(holder.classId().isEmpty() ? -1 : m_class->findData(holder.classId()));
    m_pick->setEnabled(holder.isCoursePickerEnabled());

    m_subject->setText(holder.subject());
    m_teacher->setText(holder.teacher());
    m_classLine->setText(holder.classTitle() + QStringLiteral(" / ") + holder.study());
    m_period->setText(holder.period());
    const bool chosen = holder.isCourseChosen();
    // Fades in only on the step from not chosen to chosen. m_panelShown remembers the last state,
    // so further redraws with a course still chosen change the texts without restarting the
    // animation.
    if (chosen && !m_panelShown)
        m_fade->start();
    m_panelShown = chosen;
    m_panel->setVisible(chosen);

    m_add->setVisible(!holder.isAdding());
    m_adding->setVisible(holder.isAdding());
}

// Works on the provider and not on the widgets, so its effect reaches the form through redraw. The
// typed title stays as it is.
void DegreeAdd::clearSelection()
{
    providers::degree().checkState();
    reloadDegrees();
}

// Runs from button and tick handlers, so a failed load is logged here and does not escape into
// Qt's signal delivery.
void DegreeAdd::reloadDegrees()
{
    try {
        providers::degree().getDataDegree();
    } catch (const std::exception &error) {
        qDebug().noquote() << QString::fromUtf8(error.what());
    }
}

// The dialog lives on the stack and goes away when this method returns, so its callback, which
// captures this, cannot outlive the form.
void DegreeAdd::chooseSections()
{
    SectionsDialog dialog([this] { reloadDegrees(); }, this);
    execDialog(&dialog);
}

void DegreeAdd::pickCourse()
{
    // The sheet is created on the heap, and its tiles carry out the choice from their own click
    // handlers; nothing is read back from it after open().
    auto *sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("courseSheet"));
    const Rows &courses = providers::degree().courses();
    if (courses.isEmpty()) {
        sheet->addLine(QStringLiteral("لاتوجد محاضرات"));
    } else {
        auto *grid = new QWidget(sheet);
        auto *tiles = new QGridLayout(grid);
        tiles->setContentsMargins(0, 0, 0, 0);
        tiles->setSpacing(10);
        constexpr int kColumns = 3;
        for (int i = 0; i < courses.size(); ++i) {
            auto *tile = new QPushButton(courseText(courses.at(i)), grid);
            tile->setObjectName(QStringLiteral("courseTile"));
            tile->setCursor(Qt::PointingHandCursor);
            tile->setMinimumHeight(96);
            tile->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #311B92; border: none;"
                                               " border-radius: 10px; padding: 8px 14px; }"
                                               "QPushButton:hover { background: #EDE7F6; }"));
            // Fills three columns row by row: course 4 goes to row 1, column 1.
            tiles->addWidget(tile, i / kColumns, i % kColumns);
            // Only the course's position is captured, so it must still mean the same entry in the
            // provider's list when the tile is clicked. The sheet is the context object, which
            // ends the connection together with it.
            connect(tile, &QPushButton::clicked, sheet, [sheet, i] {
                // The choice goes to the provider before the sheet is dismissed, and redraw then
                // shows the course in the panel.
                providers::degree().refreshGetCourses(i);
                sheet->dismiss();
            });
        }
        sheet->content()->addWidget(grid);
    }
    sheet->open();
}

// Checks run from the top of the form down and stop at the first gap, so the user gets one message
// at a time. Nothing is sent until all of them pass.
void DegreeAdd::add()
{
    const Degree_Provider &holder = providers::degree();
    // Trimmed first, so a title made of spaces counts as empty and the saved title has no blanks
    // at its ends.
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        showMessage(QStringLiteral("أدخل العنوان اولاً"), this);
        return;
    }
    if (holder.courseId().isEmpty()) {
        showMessage(QStringLiteral("اختر المحاضرة اولاً"), this);
        return;
    }
    // A course id alone is not enough: sections and class must be set too, and the provider must
    // report both the course and the selection as chosen.
    if (holder.classTypes().isEmpty() || holder.classId().isEmpty() || !holder.isCourseChosen() ||
        !holder.isSelected()) {
        showMessage(QStringLiteral("حدد البيانات اولاً"), this);
        return;
    }
    if (providers::degree().addDegree(title, holder.courseId())) {
        // Marked as saved only on success. After a failure the entries stay in the form, still
        // unsaved, and the button can be pressed again.
        markSaved(this);
        showMessage(QStringLiteral("تم الاضافة بنجاح"), this);
    } else
        showMessage(QStringLiteral("لم يتم حفظ بنجاح"), this);
}

} // namespace calvetra
