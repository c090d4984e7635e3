#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace calvetra {

// The body shared by TeacherAdd and TeacherEdit: five fields, the gender drop-down and the action
// button. While saving, the body is replaced by a centred progress indicator.
class TeacherForm : public QWidget
{
    Q_OBJECT

public:
    TeacherForm(const QString &buttonText, QWidget *parent);

    QLineEdit *name() const { return m_name; }

    QLineEdit *phone() const { return m_phone; }

    QLineEdit *address() const { return m_address; }

    QLineEdit *specialty() const { return m_specialty; }

    QLineEdit *qualifications() const { return m_qualifications; }

    QPushButton *button() const { return m_button; }

    QString gender() const;
    void setGender(const QString &gender);

    void setSaving(bool saving);

private:
    QLineEdit *addField(const QString &objectName, const QString &hint, const QString &icon);

    QStackedWidget *m_stack;
    QWidget *m_fields;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_address;
    QLineEdit *m_specialty;
    QLineEdit *m_qualifications;
    QComboBox *m_gender;
    QPushButton *m_button;
};

} // namespace calvetra
