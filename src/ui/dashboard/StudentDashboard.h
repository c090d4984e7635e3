#pragma once

#include <QList>
#include <QWidget>

namespace calvetra {

class ClipRRectBuilder;

// The figures of the totals column, as texts ready to show.
struct DashboardFigures
{
    QString students = QStringLiteral("0");
    QString attendance = QStringLiteral("0");
    QString teachers = QStringLiteral("0");
    QString money = QStringLiteral("0");
    QString freeStudents = QStringLiteral("0");
    QString owed = QStringLiteral("0");
    QString cycles = QStringLiteral("0");
    QString subscriptions = QStringLiteral("0");
    QString expenses = QStringLiteral("0");
};

// The totals column: "احصائية الطلاب" and its tiles, two to a row.
class StudentDashboard : public QWidget
{
    Q_OBJECT

public:
    explicit StudentDashboard(QWidget *parent = nullptr);

    void setFigures(const DashboardFigures &figures);

    // The tiles in reading order, for tests.
    const QList<ClipRRectBuilder *> &tiles() const { return m_tiles; }

private:
    QList<ClipRRectBuilder *> m_tiles;
};

// A section heading and its rule, shared by the dashboard's columns.
QWidget *dashboardHeading(const QString &text, QWidget *parent);

} // namespace calvetra
