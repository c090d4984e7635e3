#pragma once

#include <QWidget>

namespace calvetra {

class TeacherForm;

// Registers teachers one after another: after a save only the name is cleared.
class TeacherAdd : public QWidget
{
    Q_OBJECT

public:
    explicit TeacherAdd(QWidget *parent = nullptr);

private:
    void save();

    TeacherForm *m_form;
    bool m_saving = false;
};

} // namespace calvetra
