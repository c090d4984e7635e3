#pragma once

#include "db/Rows.h"

#include <QColor>
#include <QDate>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace calvetra {

class CardReaderListener;

// One status of the student (postponed, left, graduated): a check box and, while it is ticked,
// the date of that status.
class StatusSection : public QWidget
{
    Q_OBJECT

public:
    StatusSection(const QString &key, const QColor &color, const QString &icon, const QString &title,
                  const QString &dateLabel, QWidget *parent);

    bool isSet() const;
    void setSet(bool set);

    std::optional<QDate> date() const { return m_date; }

    void setDate(std::optional<QDate> date);

    // The stored text of the date: local "yyyy-MM-dd HH:mm:ss.zzz" at midnight, or "null".
    QString dateText() const;

private:
    void pickDate();
    void refresh();

    QColor m_color;
    std::optional<QDate> m_date;
    QCheckBox *m_check;
    QLabel *m_title;
    QWidget *m_dateRow;
    QLabel *m_dateText;
};

// The layout the add and edit forms share: name, study data, gender and fee status, phones,
// address, the status card and the card reading.
class StudentForm : public QWidget
{
    Q_OBJECT

public:
    QString code() const { return m_code; }

    bool isWaitingForCard() const { return m_waiting; }

protected:
    StudentForm(const QString &title, const QString &saveLabel, const QString &noCode, QWidget *parent);

    // Puts a stored row into the fields (NULL and "null" read as empty).
    void fill(const Row &row);

    // Calls the store with values() and reports the outcome; true when the student was stored.
    virtual bool save() = 0;

    // The stored student the form changes; 0 for a new one.
    virtual qint64 storedId() const { return 0; }

    struct Values
    {
        QString name, shift, section, gender, phone1, phone2, address, code;
        int level = 0;
        int isFree = 0;
        int isDeferred = 0, isLeft = 0, isGraduate = 0, isSingle = 0;
        QString deferDate, leftDate, graduateDate;
    };

    Values values() const;

    void setSaving(bool saving);

private:
    void onSave();
    // Asks before storing a student that repeats a stored one (card code, or name, level and
    // section); true to go on.
    bool confirmNoTwin();
    void toggleWaiting();
    void onCode(const QString &code);
    void refreshCardButton();
    void refreshSingle();

    const QString m_noCode;
    QString m_code;
    bool m_waiting = false;
    bool m_saving = false;

    QStackedWidget *m_stack;
    QLineEdit *m_name;
    QComboBox *m_shift;
    QComboBox *m_section;
    QComboBox *m_level;
    QComboBox *m_gender;
    QComboBox *m_fee;
    QLineEdit *m_phone1;
    QLineEdit *m_phone2;
    QLineEdit *m_address;
    QCheckBox *m_single;
    StatusSection *m_defer;
    StatusSection *m_left;
    StatusSection *m_graduate;
    QPushButton *m_cardButton;
    QPushButton *m_saveButton;
    QWidget *m_waitingLine;
    CardReaderListener *m_reader;
};

} // namespace calvetra
