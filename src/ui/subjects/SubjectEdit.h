#pragma once

#include <QWidget>

namespace calvetra {

class SubjectForm;

// Renames one subject; stays open after saving.
class SubjectEdit : public QWidget
{
    Q_OBJECT

public:
    SubjectEdit(const QString &subjectId, const QString &title, QWidget *parent = nullptr);

private:
    void save();

    QString m_subjectId;
    SubjectForm *m_form;
    bool m_saving = false;
};

} // namespace calvetra
