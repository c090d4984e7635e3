#pragma once

#include <QWidget>

class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace calvetra {

class ProgressIndicator;

// Moves every student of one level to another ("تحويل") or puts every student of a level in
// section A ("دمج"). Neither can be undone, so each asks first.
class ClassStudentChange : public QWidget
{
    Q_OBJECT

public:
    explicit ClassStudentChange(QWidget *parent = nullptr);

private:
    void refresh();
    void transfer();
    void merge();
    void changeClassAll(QDialog *dialog);
    void joinClassAll(QDialog *dialog);
    void setBusy(bool busy);

    bool m_busy = false;

    QComboBox *m_operation;
    QComboBox *m_kind;
    QWidget *m_kindRow;
    QLabel *m_note;
    QWidget *m_wholeCard;
    QWidget *m_partCard;
    QWidget *m_orderCard;
    QWidget *m_mergeCard;
    QComboBox *m_current;
    QComboBox *m_target;
    QComboBox *m_mergeLevel;
    QStackedWidget *m_transferButton;
    QStackedWidget *m_mergeButton;
};

} // namespace calvetra
