#pragma once

#include "students/StudentForm.h"

namespace calvetra {

// Registers a new student.
class StudentAdd : public StudentForm
{
    Q_OBJECT

public:
    explicit StudentAdd(QWidget *parent = nullptr);

protected:
    bool save() override;
};

} // namespace calvetra
