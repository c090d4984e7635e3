/*
 * Declares the screen that edits an existing teacher, which receives the record's values as texts
 * and keeps only the id beside the form.
 */
#pragma once

#include <QWidget>

namespace calvetra {

class TeacherForm;

// Changes one teacher's record; stays open after saving.
class TeacherEdit : public QWidget
{
    Q_OBJECT

public:
    TeacherEdit(const QString &teacherId, const QString &fullname, const QString &gender, const QString &phone,
                const QString &address, const QString &specialty, const QString &qualifications,
                QWidget *parent = nullptr);

private:
    void save();

    // Kept as text and converted to a number when saving.
    QString m_teacherId;
    TeacherForm *m_form;
    bool m_saving = false;
};

} // namespace calvetra
