/*
 * Takes a subject title from a SubjectForm and inserts it through DatabaseManager. The button and
 * the Return key both lead to save(), which refuses to run twice at once, shows the busy page
 * during the insert and reports the outcome in a message.
 */
#include "subjects/SubjectAdd.h"

#include "common/AppBar.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "common/SaveGuard.h"
#include "db/DatabaseManager.h"
#include "subjects/SubjectForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace calvetra {

SubjectAdd::SubjectAdd(QWidget *parent)
    : QWidget(parent)
    , m_form(new SubjectForm(QStringLiteral("اسم المادة"), QStringLiteral("أضافة ألأن"), this))
{
    setObjectName(QStringLiteral("SubjectAdd"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(QStringLiteral("أضافة مادة جديدة"), this));
    layout->addWidget(m_form, 1);
    connect(m_form->button(), &QPushButton::clicked, this, &SubjectAdd::save);
    connect(m_form->title(), &QLineEdit::returnPressed, this, &SubjectAdd::save);
    watchForLeaving(this);
}

void SubjectAdd::save()
{
    // Return reaches this slot without going through the button, so the button's guard has to be
    // asked here as well.
    if (m_saving || SaveGuard::isHeld(m_form->button()))
        return;
    if (m_form->title()->text().isEmpty()) {
        showMessage(QStringLiteral("أدخل اسم الكلية اولاً"), this);
        return;
    }
    const SaveGuard guard(m_form->button());
    m_saving = true;
    m_form->setSaving(true);
    QString message;
    try {
        DatabaseManager::instance().addSubject(m_form->title()->text());
        // Clearing follows the insert, so if addSubject throws, the typed title stays for another
        // try.
        m_form->title()->clear();
        message = QStringLiteral("تم اضافة مادة جديدة بنجاح");
        markSaved(this);
    } catch (const std::exception &error) {
        message = QStringLiteral("لم يتم حفظ بنجاح\n ") + QString::fromUtf8(error.what());
    }
    // Both outcomes pass here, which brings the field back before the message appears.
    m_saving = false;
    m_form->setSaving(false);
    showMessage(message, this);
}

} // namespace calvetra
