#pragma once

#include <QWidget>

namespace calvetra {

class CourseForm;

// Plans courses one after another: after a save every choice stays for the next course.
class CourseAdd : public QWidget
{
    Q_OBJECT

public:
    explicit CourseAdd(QWidget *parent = nullptr);

    CourseForm *form() const { return m_form; }

private:
    void save();

    CourseForm *m_form;
    bool m_saving = false;
};

} // namespace calvetra
