#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace calvetra {

// The body of SubjectAdd and SubjectEdit: the title field and the action button; a centred
// progress indicator replaces it while saving.
class SubjectForm : public QWidget
{
    Q_OBJECT

public:
    SubjectForm(const QString &hint, const QString &buttonText, QWidget *parent);

    QLineEdit *title() const { return m_title; }

    QPushButton *button() const { return m_button; }

    void setSaving(bool saving);

private:
    QStackedWidget *m_stack;
    QLineEdit *m_title;
    QPushButton *m_button;
};

} // namespace calvetra
