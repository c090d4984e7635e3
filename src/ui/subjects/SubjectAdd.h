#pragma once

#include <QWidget>

namespace calvetra {

class SubjectForm;

// Adds subjects one after another; the field is emptied after each save.
class SubjectAdd : public QWidget
{
    Q_OBJECT

public:
    explicit SubjectAdd(QWidget *parent = nullptr);

private:
    void save();

    SubjectForm *m_form;
    bool m_saving = false;
};

} // namespace calvetra
