/*
 * Fills the shared teacher form with the values handed over by the caller and writes them back to
 * the record with the given id. Nothing is read from the database here, so the form shows the
 * record as the caller knew it. Saving checks the name, shows the busy state, updates, and then
 * reports success or failure in a message.
 */
#include "teachers/TeacherEdit.h"

#include "common/AppBar.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "db/DatabaseManager.h"
#include "store/InputRules.h"
#include "teachers/TeacherForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace calvetra {

TeacherEdit::TeacherEdit(const QString &teacherId, const QString &fullname, const QString &gender, const QString &phone,
                         const QString &address, const QString &specialty, const QString &qualifications,
                         QWidget *parent)
    : QWidget(parent)
    , m_teacherId(teacherId)
    , m_form(new TeacherForm(QStringLiteral("تحديث ألأن"), this))
{
    setObjectName(QStringLiteral("TeacherEdit"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(QStringLiteral("تعديل بيانات الاستاذ"), this));
    layout->addWidget(m_form, 1);
    m_form->name()->setText(fullname);
    m_form->phone()->setText(phone);
    m_form->address()->setText(address);
    m_form->specialty()->setText(specialty);
    m_form->qualifications()->setText(qualifications);
    // A gender text the drop-down does not list falls back to its first entry, which the next save
    // would then write.
    m_form->setGender(gender);
    connect(m_form->button(), &QPushButton::clicked, this, &TeacherEdit::save);
    watchForLeaving(this);
}

void TeacherEdit::save()
{
    // Ignores a second click while an update is running.
    if (m_saving)
        return;
    if (storedName(m_form->name()->text()).isEmpty()) {
        showMessage(QStringLiteral("أدخل اسم الاستاذ اولاً"), this);
        return;
    }
    m_saving = true;
    m_form->setSaving(true);
    // Stays false when the update throws and when it changes no row, so both end in the same
    // failure message.
    bool saved = false;
    try {
        // A teacher deleted meanwhile changes no row: that is no save either.
        saved = DatabaseManager::instance().updateTeacher(
                    m_teacherId.toLongLong(), m_form->name()->text(), m_form->gender(), m_form->phone()->text(),
                    m_form->address()->text(), m_form->specialty()->text(), m_form->qualifications()->text()) > 0;
    } catch (const std::exception &) {
    }
    // The exception is swallowed above, so these resets run after a failed update too and the
    // fields come back with their input.
    m_saving = false;
    m_form->setSaving(false);
    // Only a real update marks the screen as saved; after a failure the input still counts as
    // unsaved.
    if (saved)
        markSaved(this);
    showMessage(saved ? QStringLiteral("تم تعديل بنجاح") : QStringLiteral("لم يتم حفظ التعديلات"), this);
}

} // namespace calvetra
