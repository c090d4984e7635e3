/*
 * Turns the shared student form into an editor of an existing student: the constructor fills it
 * from the row, and save() writes the fields back under the id taken from that row.
 */
#include "students/StudentEdit.h"

#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "db/DatabaseManager.h"

#include <QDebug>

namespace calvetra {

StudentEdit::StudentEdit(const Row &student, QWidget *parent)
    : StudentForm(QStringLiteral("تعديل بيانات الطالب"), QStringLiteral("تحديث ألأن"), QString(), parent)
    , m_id(student.value(QStringLiteral("stud_id")).toLongLong())
{
    setObjectName(QStringLiteral("StudentEdit"));
    fill(student);
    // Follows fill(), so the loaded values are what counts as saved.
    markSaved(this);
}

bool StudentEdit::save()
{
    const Values v = values();
    setSaving(true);
    // Stays false when the update throws, so an exception and a refused update show the same
    // message.
    bool saved = false;
    try {
        saved = DatabaseManager::instance().updateStudent(
            m_id, v.name, v.level, v.section, v.shift, v.phone1, v.phone2, v.address, v.gender, v.code, v.isFree,
            v.isDeferred, v.deferDate, v.isLeft, v.leftDate, v.isGraduate, v.graduateDate, v.isSingle);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("ex=") + QString::fromUtf8(error.what());
    }
    showMessage(saved ? QStringLiteral("تم تعديل بنجاح") : QStringLiteral("لم يتم حفظ التعديلات"), this);
    setSaving(false);
    return saved;
}

} // namespace calvetra
