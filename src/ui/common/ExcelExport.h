#pragma once

#include "export/Workbook.h"

#include <QDialog>
#include <QString>
#include <functional>

class QPushButton;

namespace SQLite {
class Database;
}

namespace calvetra {

class AppBar;

// Fills a workbook with a screen's sheets. Runs off the window's thread, on a read-only connection
// of its own to the database file, inside one read transaction.
using ExcelWriter = std::function<void(SQLite::Database &db, xlsx::Workbook &book)>;

// "تصدير إلى Excel" at the end of a screen's bar.
QPushButton *addExcelButton(AppBar *bar, std::function<void()> onClick);

// Asks where to save (in Documents, a safe file name of `title` and today's date), writes the
// workbook off the window's thread with a busy note over the screen while it takes a while, then
// says where the file went with a button that opens its folder. A screen still exporting refuses
// a second export. Failures are told in Arabic; their reasons go to the debug log.
void exportToExcel(QWidget *screen, const QString &title, ExcelWriter write);

// The same for sheets the screen already holds.
void exportToExcel(QWidget *screen, const QString &title, const QList<xlsx::Table> &tables);

// Whether `screen` has an export running.
bool isExportingToExcel(const QWidget *screen);

// The file name offered first: Documents / "<title> <yyyy-MM-dd>.xlsx", made safe.
QString suggestedExcelPath(const QString &title);

// The message after a saved export: the path, "فتح المجلد" and "موافق".
class ExcelSavedDialog : public QDialog
{
    Q_OBJECT

public:
    ExcelSavedDialog(const QString &path, qint64 rows, QWidget *parent);

    QString path() const { return m_path; }

    QPushButton *openFolderButton() const { return m_openFolder; }

private:
    QString m_path;
    QPushButton *m_openFolder;
};

} // namespace calvetra
