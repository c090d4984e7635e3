#pragma once

#include "students/StudentForm.h"

namespace calvetra {

// Changes a student: given the student row as the lists hold it.
class StudentEdit : public StudentForm
{
    Q_OBJECT

public:
    explicit StudentEdit(const Row &student, QWidget *parent = nullptr);

protected:
    bool save() override;

    qint64 storedId() const override { return m_id; }

private:
    qint64 m_id;
};

} // namespace calvetra
