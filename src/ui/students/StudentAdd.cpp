/*
 * Implements the form's save step as a database insert: the form's values go to addStudent, and
 * success, refusal or an exception is shown as a message while the result is returned to the
 * caller.
 */
#include "students/StudentAdd.h"

#include "common/MessagePopup.h"
#include "db/DatabaseManager.h"

namespace calvetra {

StudentAdd::StudentAdd(QWidget *parent)
    : StudentForm(QStringLiteral("أضافة طالب جديد"), QStringLiteral("أضافة ألأن"), QStringLiteral("null"), parent)
{
    setObjectName(QStringLiteral("StudentAdd"));
}

bool StudentAdd::save()
{
    const Values v = values();
    // A std::exception from addStudent is caught below, so setSaving(false) is still reached and
    // saved stays false.
    setSaving(true);
    bool saved = false;
    try {
        saved = DatabaseManager::instance().addStudent(v.name, v.level, v.section, v.shift, v.phone1, v.phone2,
                                                       v.address, v.gender, v.code, v.isFree, v.isDeferred, v.deferDate,
                                                       v.isLeft, v.leftDate, v.isGraduate, v.graduateDate, v.isSingle);
        showMessage(saved ? QStringLiteral("تم اضافة طالب جديد بنجاح") : QStringLiteral("لم يتم حفظ بنجاح"), this);
    } catch (const std::exception &error) {
        showMessage(QStringLiteral("لم يتم حفظ بنجاح\n ") + QString::fromUtf8(error.what()), this);
    }
    setSaving(false);
    return saved;
}

} // namespace calvetra
