/*
 * Shows an empty teacher form under a title bar and inserts a new record when the button is
 * clicked or Enter is pressed in the name field. Both signals lead to save(), which checks the
 * name, switches the form to its busy state, writes, and then reports the outcome in a message.
 * The screen stays open for the next teacher.
 */
#include "teachers/TeacherAdd.h"

#include "common/AppBar.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "common/SaveGuard.h"
#include "db/DatabaseManager.h"
#include "store/InputRules.h"
#include "teachers/TeacherForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace calvetra {

TeacherAdd::TeacherAdd(QWidget *parent)
    : QWidget(parent)
    , m_form(new TeacherForm(QStringLiteral("أضافة ألأن"), this))
{
    setObjectName(QStringLiteral("TeacherAdd"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(QStringLiteral("أضافة أستاذ جديد"), this));
    layout->addWidget(m_form, 1);
    connect(m_form->button(), &QPushButton::clicked, this, &TeacherAdd::save);
    connect(m_form->name(), &QLineEdit::returnPressed, this, &TeacherAdd::save);
    watchForLeaving(this);
}

void TeacherAdd::save()
{
    // Two locks are asked: the flag covers a save still running here, the guard one held on the
    // button.
    if (m_saving || SaveGuard::isHeld(m_form->button()))
        return;
    // A name of spaces is no name: it would be stored empty.
    if (storedName(m_form->name()->text()).isEmpty()) {
        showMessage(QStringLiteral("أدخل اسم الاستاذ اولاً"), this);
        return;
    }
    // Taken after the name check, so a refused name leaves the button unguarded. It lasts until
    // the method returns, the message included.
    const SaveGuard guard(m_form->button());
    m_saving = true;
    m_form->setSaving(true);
    QString message;
    try {
        DatabaseManager::instance().insertTeacher(m_form->name()->text(), m_form->gender(), m_form->phone()->text(),
                                                  m_form->address()->text(), m_form->specialty()->text(),
                                                  m_form->qualifications()->text());
        // Reached only if the insert did not throw; after a failure the typed name stays for
        // another try.
        m_form->name()->clear();
        message = QStringLiteral("تم اضافة استاذ جديد بنجاح");
        markSaved(this);
    } catch (const std::exception &error) {
        message = QStringLiteral("لم يتم حفظ بنجاح\n ") + QString::fromUtf8(error.what());
    }
    // Runs after success and after a caught exception alike, so the form comes back in both cases.
    m_saving = false;
    m_form->setSaving(false);
    showMessage(message, this);
}

} // namespace calvetra
