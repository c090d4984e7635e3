#pragma once

#include "db/Rows.h"

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace calvetra {

// One student's record on one scrolling page, from the row the student list passed: a header with
// the name, the number and status badges, then the academic, personal, financial, subscription and
// contact sections, the detailed status and the important dates. It reads nothing from the database.
class StudentDetails : public QWidget
{
    Q_OBJECT

public:
    explicit StudentDetails(const Row &student, QWidget *parent = nullptr);

    struct Status
    {
        QString title;
        QString description;
        QString dateKey; // empty for the active status, which has no date
        QColor color;
    };

    // One entry per flag set (graduated, left, postponed, in that order), or the active status alone.
    static QList<Status> _getStudentStatuses(const Row &student);
    // dd/MM/yyyy; "غير محدد" when missing, "تاريخ غير صحيح" when the text is not a date.
    static QString _formatDate(const QVariant &value);
    static QString _getStudyTypeText(const QVariant &value);

    // The options dialog: the student's payments, cycles, subscriptions and attendance. An option
    // opens its screen; the dialog comes back when that screen closes.
    void showOptionsDialog(const QString &studentId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *section(const QString &title, const QString &icon, QVBoxLayout **rows,
                     const QString &name = QStringLiteral("detailsSection"));
    void addRow(QVBoxLayout *rows, const QString &label, const QString &value, const QColor &color = QColor(),
                bool bold = false);
    void fadeIn();

    Row m_student;
    QWidget *m_content = nullptr;
    bool m_shown = false;
};

} // namespace calvetra
