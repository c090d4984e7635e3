#pragma once

#include "db/Rows.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace calvetra {

class CardListView;

// Adds a pasted column of names as students of one level, section and shift, all at once.
class Import_Excel_Data : public QWidget
{
    Q_OBJECT

public:
    explicit Import_Excel_Data(QWidget *parent = nullptr);

    const Rows &entries() const { return m_entries; }

    bool isProcessed() const { return m_processed; }

    // The choices of the data dialog.
    void setChoices(const QString &classId, const QString &section, const QString &shift);

private:
    void onText();
    void toggleProcessed();
    void toggleGender(int row);
    void openDataDialog();
    void _insertData();
    void refresh();

    Rows m_entries;
    bool m_processed = false;
    QString m_classId;
    QString m_section;
    QString m_shift;

    QToolButton *m_processButton;
    QPlainTextEdit *m_text;
    QLabel *m_count;
    QWidget *m_review;
    QCheckBox *m_confirm;
    QPushButton *m_save;
    CardListView *m_list;
};

} // namespace calvetra
