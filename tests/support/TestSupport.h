#pragma once

#include "db/Rows.h"
#include "print/InstituteHeader.h"
#include "print/PageImages.h"
#include "print/PrintOutcome.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace calvetra::test {

// A documents folder and a preferences file of the test's own; the database lives inside it.
// The shared connection is closed when it goes away.
class TestDocuments
{
public:
    TestDocuments();
    ~TestDocuments();

    QString path() const { return m_dir.path(); }

    QString databaseFile() const;

    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Holds Clock::now() at a given local time for as long as it lives.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &at);
    ~FixedClock();
    void set(const QDateTime &at);
};

// Database files as older versions of the program wrote them.
namespace fixtures {

// Version 1: no teacher details, no cycle titles and dates, no student left/single/graduate
// columns, no expenses table; classes hold the thirteen school classes. One student, teacher,
// subject and cycle are filled in.
void buildVersion1(const QString &file);

// Version 3: the current schema less the cycle's day and times.
void buildVersion3(const QString &file);

} // namespace fixtures

// The bytes of a closed database file with the two counters SQLite bumps whenever it opens the
// file for writing (the change counter and the version-valid-for number) blanked, so "unchanged"
// means the same pages. Empty when the file cannot be read.
QByteArray databaseBytes(const QString &file);

// A list read page by page, `pageSize` rows at a time, until a page comes back short.
Rows readInPages(int pageSize, const std::function<Rows(int offset, int limit)> &read);

// Runs a statement on the shared connection (fixture rows inside a test).
void exec(const QString &sql);

// Rows for every figure of the main dashboard (level 3 of the language list): two teachers, three
// students (one free), a lecture with attendance on 2025-01-15 and 2025-01-10, three cycles in two
// currencies with subscriptions and payments, an expense and a degree list sent to one student twice.
void fillDashboardInstitute();

// The single integer a query returns.
qint64 scalar(const QString &sql);

// Closes the shared connection and overwrites the first bytes of the table's root page, as a failing
// disk would leave them. False when the file could not be changed.
bool damageTable(const QString &file, const char *table);

// A second name of the same file (a hard link), as another folder or a network path would give it.
bool hardLink(const QString &existing, const QString &newName);

// Sets when a file or folder was last changed, as if it had been left there that long ago.
bool setLastModified(const QString &path, const QDateTime &when);

// Sets the computer's zone for the test's process ("Asia/Baghdad", "UTC").
void useZone(const char *zone);

// A text as the eye reads its letters: without the isolates and marks that only steer its direction.
QString shownText(QString text);

// An institute's details as the documents print them: title, subtitle, year, address, phone and the
// program's default logo.
InstituteHeader instituteHeader();

// The number of pages the builder paints on the paper; 0 when painting failed.
int pageCount(const DocumentBuilder &build, PaperSize paper = PaperSize::A4);

// Whether the file is there and starts as a PDF file does.
bool isPdfFile(const QString &path);

// The texts drawn on a page, joined without white space or control characters, so a test finds a
// text whatever pieces it was drawn in.
QString pageText(const PageImages &pages, int page);

} // namespace calvetra::test
