/*
 * Lets the user add a course: a CourseForm under a title bar, with save bound to the form's
 * button. save turns away a repeated press, then a missing level, and only then holds the button
 * and writes the form's values through addCourse. Success and failure both end in one message, and
 * markSaved is reached only when addCourse has not thrown.
 */
#include "courses/CourseAdd.h"

#include "common/AppBar.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "common/SaveGuard.h"
#include "courses/CourseForm.h"
#include "courses/TimeField.h"
#include "db/DatabaseManager.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace calvetra {

CourseAdd::CourseAdd(QWidget *parent)
    : QWidget(parent)
    , m_form(new CourseForm(QStringLiteral("أضافة ألأن"), this))
{
    setObjectName(QStringLiteral("CourseAdd"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(QStringLiteral("أضافة كورس جديد"), this));
    layout->addWidget(m_form, 1);
    m_form->startField()->setText(QStringLiteral("8:00 AM"));
    m_form->endField()->setText(QStringLiteral("9:00 AM"));
    m_form->loadLookups();
    connect(m_form->button(), &QPushButton::clicked, this, &CourseAdd::save);
    watchForLeaving(this);
}

void CourseAdd::save()
{
    // m_saving stops a call made during a save; isHeld also covers the double-click interval after
    // it, when m_saving is already false.
    if (m_saving || SaveGuard::isHeld(m_form->button()))
        return;
    if (m_form->levelId().isEmpty()) {
        showMessage(QStringLiteral("اختر المرحلة اولاً"), this);
        return;
    }
    // Taken after the level check, so a missing level does not hold the button. It lives to the
    // end of the function, so the interval starts after showMessage returns.
    const SaveGuard guard(m_form->button());
    m_saving = true;
    m_form->setSaving(true);
    QString message;
    try {
        // An empty teacher or subject list leaves id 0, which the database refuses.
        DatabaseManager::instance().addCourse(m_form->subjectId().toLongLong(), m_form->dayBox()->currentText(),
                                              m_form->startField()->text(), m_form->endField()->text(),
                                              m_form->studyBox()->currentText(), m_form->sectionBox()->currentText(),
                                              m_form->levelId().toLongLong(), m_form->teacherId().toLongLong());
        message = QStringLiteral("تم اضافة كورس جديد بنجاح");
        markSaved(this);
    } catch (const std::exception &error) {
        message = QStringLiteral("لم يتم حفظ بنجاح\n ") + QString::fromUtf8(error.what());
    }
    m_saving = false;
    m_form->setSaving(false);
    showMessage(message, this);
}

} // namespace calvetra
