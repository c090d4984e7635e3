/*
 * Changes the title of the subject whose id it was given, starting from the current title. save()
 * checks the field, shows the form's busy page, runs the update and then reports one of two
 * results.
 */
#include "subjects/SubjectEdit.h"

#include "common/AppBar.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "db/DatabaseManager.h"
#include "subjects/SubjectForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace calvetra {

SubjectEdit::SubjectEdit(const QString &subjectId, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_subjectId(subjectId)
    , m_form(new SubjectForm(QStringLiteral("اسم الكلية"), QStringLiteral("تحديث ألأن"), this))
{
    setObjectName(QStringLiteral("SubjectEdit"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(QStringLiteral("تعديل بيانات المواد"), this));
    layout->addWidget(m_form, 1);
    m_form->title()->setText(title);
    connect(m_form->button(), &QPushButton::clicked, this, &SubjectEdit::save);
    watchForLeaving(this);
}

void SubjectEdit::save()
{
    if (m_saving)
        return;
    if (m_form->title()->text().isEmpty()) {
        showMessage(QStringLiteral("أدخل اسم المادة اولاً"), this);
        return;
    }
    m_saving = true;
    m_form->setSaving(true);
    // Stays false when updateSubject throws, so an exception and an update that returns zero end
    // in the same failure message.
    bool saved = false;
    try {
        // The id is kept as text and converted only here; the title counts as saved only when the
        // result is above zero.
        saved = DatabaseManager::instance().updateSubject(m_subjectId.toLongLong(), m_form->title()->text()) > 0;
    } catch (const std::exception &) {
    }
    m_saving = false;
    m_form->setSaving(false);
    if (saved)
        markSaved(this);
    showMessage(saved ? QStringLiteral("تم تعديل بنجاح") : QStringLiteral("لم يتم حفظ التعديلات"), this);
}

} // namespace calvetra
