/*
 * Fills a CourseForm from one stored course and writes the choices back to the row whose id is
 * kept in m_courseId. The constructor fills it in a set order: level, fixed lists and times first,
 * then the lookups, then the subject and teacher picked from them. After that the form's widgets
 * hold the state, and a click on its button makes save() read them back and report the outcome.
 */
#include "courses/CourseEdit.h"

#include "common/AppBar.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "courses/CourseForm.h"
#include "courses/TimeField.h"
#include "db/DatabaseManager.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace calvetra {

CourseEdit::CourseEdit(const QString &courseId, const QString &subjectId, const QString &day, const QString &dateStart,
                       const QString &dateEnd, const QString &dateType, const QString &classT, const QString &teacherId,
                       const QString &classId, QWidget *parent)
    : QWidget(parent)
    , m_courseId(courseId)
    , m_form(new CourseForm(QStringLiteral("تحديث ألأن"), this))
{
    setObjectName(QStringLiteral("CourseEdit"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(QStringLiteral("تعديل بيانات الكورسات"), this));
    layout->addWidget(m_form, 1);

    m_form->selectLevel(classId);
    CourseForm::selectText(m_form->sectionBox(), classT);
    CourseForm::selectText(m_form->studyBox(), dateType);
    CourseForm::selectText(m_form->dayBox(), day);
    // A time text that cannot be read (an older or hand-edited row) opens with no time shown
    // and is written back unchanged unless a time is picked.
    m_form->startField()->setText(dateStart);
    m_form->endField()->setText(dateEnd);
    // Has to run before the two selections below: filling clears both boxes and puts them on their
    // first entry, so a subject or teacher chosen earlier would be lost.
    m_form->loadLookups();
    m_form->selectSubject(subjectId);
    m_form->selectTeacher(teacherId);
    connect(m_form->button(), &QPushButton::clicked, this, &CourseEdit::save);
    watchForLeaving(this);
}

void CourseEdit::save()
{
    if (m_form->levelId().isEmpty()) {
        showMessage(QStringLiteral("اختر المرحلة اولاً"), this);
        return;
    }
    bool saved = false;
    try {
        // A result of zero and a thrown std::exception end alike: saved stays false, the failure
        // message is shown and the choices remain in the form.
        saved = DatabaseManager::instance().updateCourse(
                    m_courseId.toLongLong(), m_form->subjectId().toLongLong(), m_form->dayBox()->currentText(),
                    m_form->startField()->text(), m_form->endField()->text(), m_form->studyBox()->currentText(),
                    m_form->sectionBox()->currentText(), m_form->levelId().toLongLong(),
                    m_form->teacherId().toLongLong()) > 0;
    } catch (const std::exception &) {
    }
    if (saved)
        markSaved(this);
    showMessage(saved ? QStringLiteral("تم تعديل بنجاح") : QStringLiteral("لم يتم حفظ التعديلات"), this);
}

} // namespace calvetra
