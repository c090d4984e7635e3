#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QPropertyAnimation;

namespace calvetra {

class ProgressIndicator;

// The form of a new degree: a title and the lecture it is given for, found by shift, sections and
// class level. The choice lives in the degree holder, so it is still set when the form reopens; the
// form stays open after a save for the next degree.
class DegreeAdd : public QWidget
{
    Q_OBJECT

public:
    explicit DegreeAdd(QWidget *parent = nullptr);

private:
    void redraw();
    void clearSelection();
    void chooseSections();
    void pickCourse();
    void add();
    void reloadDegrees();

    QLineEdit *m_title;
    QComboBox *m_study;
    QPushButton *m_sections;
    QComboBox *m_class;
    QPushButton *m_pick;
    QWidget *m_panel;
    QLabel *m_subject;
    QLabel *m_teacher;
    QLabel *m_classLine;
    QLabel *m_period;
    QPropertyAnimation *m_fade;
    QPushButton *m_add;
    ProgressIndicator *m_adding;
    bool m_panelShown = false;
};

} // namespace calvetra
