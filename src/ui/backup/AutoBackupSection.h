#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace calvetra {

// The automatic copies on the backup page: where they go (and the choice of another folder), how
// the last one ended, and the copies in that folder with their figures, each restorable. The list
// is read on a worker thread whenever the section is shown or a copy ends.
class AutoBackupSection : public QWidget
{
    Q_OBJECT

public:
    // `restore` runs the page's restore of a chosen file (its question, safety copy and checks).
    AutoBackupSection(std::function<void(const QString &file)> restore, QWidget *parent = nullptr);

    struct Entry
    {
        QString path;
        QDateTime time;
        qint64 size = 0;
        bool readable = false;
        qint64 students = 0;
        qint64 payments = 0;
    };

    // The copies of the folder, newest first, with what each holds (read without changing them).
    static QList<Entry> readCopies(const QString &folder);

    void reload();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseFolder();
    void showStatus();
    void showCopies(const QList<Entry> &entries);

    std::function<void(const QString &)> m_restore;
    QLabel *m_folder;
    QLabel *m_status;
    QPushButton *m_default;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    int m_generation = 0;
};

} // namespace calvetra
