#pragma once

#include <QWidget>

namespace calvetra {

class CourseForm;

// Changes one course of the timetable; stays open after saving. The teacher is given by id, so
// two teachers who share a name are told apart.
class CourseEdit : public QWidget
{
    Q_OBJECT

public:
    CourseEdit(const QString &courseId, const QString &subjectId, const QString &day, const QString &dateStart,
               const QString &dateEnd, const QString &dateType, const QString &classT, const QString &teacherId,
               const QString &classId, QWidget *parent = nullptr);

    CourseForm *form() const { return m_form; }

private:
    void save();

    QString m_courseId;
    CourseForm *m_form;
};

} // namespace calvetra
