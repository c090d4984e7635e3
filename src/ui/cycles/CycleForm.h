#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace calvetra {

// The fields, chips, pickers and checks shared by the add and edit forms of a cycle.
class CycleForm : public QWidget
{
    Q_OBJECT

public:
    static const QStringList &weekDays();

    QStringList chosenDays() const { return m_days; }

    QDate startDate() const { return m_startDate; }

    QDate endDate() const { return m_endDate; }

    // A stored date text ("yyyy-MM-dd HH:mm:ss.zzz", ISO with 'T', or a bare date); anything
    // else, "null" included, is no date.
    static QDate readDate(const QString &text);

protected:
    CycleForm(const QString &title, QWidget *parent);

    // The twelve values the store takes, read from the fields.
    struct Values
    {
        QString title;
        QString duration;
        double cost = 0;
        QString currency;
        double percentage = 0;
        qint64 teacher = 0;
        qint64 subject = 0;
        QString startDate;
        QString endDate;
        QString day;
        QString timeStart;
        QString timeEnd;
    };

    // Shows the reason and answers nothing when the cost or percentage cannot be saved.
    std::optional<Values> readValues();

    // Fills the drop-downs and chooses the given teacher and subject (the first ones when empty).
    void _loadLookups(const QString &teacherId, const QString &subjectId);
    void setDays(const QStringList &days);
    void setStartDate(const QDate &date);
    void setEndDate(const QDate &date);

    // Hooks of the add form, which remembers what was picked.
    virtual void timePicked(bool start, const QString &text);
    virtual void datesPicked();

    virtual void save() = 0;

    QLineEdit *m_title;
    QLineEdit *m_cost;
    QLineEdit *m_currency;
    QLineEdit *m_percentage;
    QLineEdit *m_duration;
    QLineEdit *m_startTime;
    QLineEdit *m_endTime;

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void toggleDay(const QString &day, bool chosen);
    void pickTimeFor(QLineEdit *field);
    void pickStartDate();
    void pickEndDate();
    void showDates();

    QStackedWidget *m_body;
    QComboBox *m_teacher;
    QComboBox *m_subject;
    QList<QToolButton *> m_chips;
    QLabel *m_startDateText;
    QLabel *m_endDateText;
    QStringList m_days;
    QDate m_startDate;
    QDate m_endDate;
    bool m_loading = false;
};

} // namespace calvetra
