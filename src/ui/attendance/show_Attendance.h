#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>

class QStackedWidget;

namespace calvetra {

class AppBar;
class CardListView;

// The students of the chosen lecture and day in one of three modes: "الطلاب" (all), "الحضور"
// (present: long press deletes, print) or "الغياب" (absent: print).
class show_Attendance : public QWidget
{
    Q_OBJECT

public:
    show_Attendance(int totalStudent, const QString &subTitle, const QDate &day, const QStringList &classTypes,
                    const QString &classLevel, const QString &classTitle, const QString &study, const QString &courseId,
                    const QString &dayText, const QString &mode, const QString &coursePeriod,
                    QWidget *parent = nullptr);

    int rowCount() const;

private:
    void getData();
    void showRows();
    void printList();
    void deleteRow(int row);

    int m_total;
    QString m_subTitle;
    QDate m_day;
    QStringList m_classTypes;
    QString m_classLevel;
    QString m_classTitle;
    QString m_study;
    QString m_courseId;
    QString m_dayText;
    QString m_mode;
    QString m_coursePeriod;

    bool m_loading = true;
    AppBar *m_bar;
    QStackedWidget *m_stack;
    CardListView *m_list;
};

} // namespace calvetra
