/*
 * Gives a test the ground it stands on: a folder and preferences of its own, a held clock, sample
 * databases and rows, and ways to inspect files and printed pages. The shared connection, the
 * paths, the preferences and the clock belong to the whole process, so TestDocuments and
 * FixedClock change them when built and reset them when destroyed. The row helpers go through the
 * shared connection, so a TestDocuments has to exist before them if they are to reach the test's
 * own database. The fixture builders and damageTable instead open a file by its path and close
 * their own connection before they return.
 */
#include "TestSupport.h"

#include "app/Clock.h"
#include "app/Paths.h"
#include "db/DatabaseManager.h"
#include "settings/AppSettings.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <SQLiteCpp/Database.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <ctime>

namespace calvetra::test {

TestDocuments::TestDocuments()
{
    // Closing comes before the paths change, so that a connection left from an earlier test does
    // not stay open on that test's file.
    DatabaseManager::instance().close();
    // A database file set by name earlier is cleared, so that the database is looked for in the
    // documents folder set next.
    Paths::setDatabaseFile(QString());
    Paths::setDocumentsDir(m_dir.path());
    Preferences::useFile(m_dir.filePath(QStringLiteral("preferences.ini")));
}

TestDocuments::~TestDocuments()
{
    // The connection has to go while the folder still exists: m_dir removes its folder only after
    // this body has run, and Windows does not delete a file that is still open.
    DatabaseManager::instance().close();
    Paths::setDocumentsDir(QString());
    Paths::setDatabaseFile(QString());
    Preferences::useFile(QString());
}

QString TestDocuments::databaseFile() const
{
    // Asks Paths at each call instead of keeping the name, so the answer follows a path that the
    // test sets later.
    return Paths::databaseFile();
}

FixedClock::FixedClock(const QDateTime &at)
{
    Clock::setFixed(at);
}

FixedClock::~FixedClock()
{
    // A null time lets the clock run again. The time held before is not remembered, so when one
    // FixedClock lives inside another, the end of the inner one also ends the hold of the outer.
    Clock::setFixed(QDateTime());
}

void FixedClock::set(const QDateTime &at)
{
    Clock::setFixed(at);
}

namespace fixtures {

namespace {

// Both fixture versions share these definitions of classes and subjects, so a change here alters
// both.
const char *const kClassesV1 = R"(CREATE TABLE classes (
    class_id INTEGER PRIMARY KEY AUTOINCREMENT, class_title TEXT NOT NULL,
    createdate TEXT DEFAULT CURRENT_TIMESTAMP))";
const char *const kSubjectsV1 = R"(CREATE TABLE subjects (
    sub_id INTEGER PRIMARY KEY AUTOINCREMENT, sub_title TEXT NOT NULL, date TEXT DEFAULT CURRENT_TIMESTAMP))";

// Gives the classes fixed ids, i + 1 for the title at place i: titles[1] becomes class 2, which is
// the class of fillSample's student. AUTOINCREMENT counts on from the highest id used, so the next
// class added without an id gets 14.
void seedSchoolClasses(SQLite::Database &db)
{
    const char *titles[] = {"متخرج",           "أول ابتدائي",     "ثاني ابتدائي",   "ثالث ابتدائي", "رابع ابتدائي",
                            "خامس ابتدائي",    "سادس ابتدائي",    "الاول متوسط",    "الثاني متوسط", "الثالث متوسط",
                            "الرابع الاعدادي", "الخامس الاعدادي", "السادس الاعدادي"};
    SQLite::Statement insert(db, "INSERT INTO classes (class_id, class_title, createdate) VALUES (?, ?, "
                                 "'2024-02-23 18:37:58')");
    // The bound must equal the number of titles; a title added to the array alone would not be
    // inserted.
    for (int i = 0; i < 13; ++i) {
        insert.bind(1, i + 1);
        insert.bind(2, titles[i]);
        insert.exec();
        // SQLite refuses new bindings on a statement that has run and was not reset, so the next
        // round depends on this.
        insert.reset();
    }
}

// Creates the tables whose columns are the same in both versions. Their foreign keys name student,
// teachers, cycles, classes and subjects, which the callers create first with the columns of their
// own version.
void createCommonTail(SQLite::Database &db)
{
    db.exec(R"(CREATE TABLE courses (
        cour_id INTEGER PRIMARY KEY AUTOINCREMENT, subject INTEGER NOT NULL, day TEXT NOT NULL,
        date_start TEXT, date_end TEXT, date_type TEXT NOT NULL, classT TEXT NOT NULL,
        teacher INTEGER NOT NULL, class INTEGER NOT NULL, date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (subject) REFERENCES subjects (sub_id), FOREIGN KEY (teacher) REFERENCES teachers (teach_id),
        FOREIGN KEY (class) REFERENCES classes (class_id)))");
    db.exec(R"(CREATE TABLE subscribe (
        subscribe_id INTEGER PRIMARY KEY AUTOINCREMENT, student INTEGER NOT NULL, cycles INTEGER NOT NULL,
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (student) REFERENCES student (stud_id), FOREIGN KEY (cycles) REFERENCES cycles (cycle_id)))");
    db.exec(R"(CREATE TABLE pay (
        pay_id INTEGER PRIMARY KEY AUTOINCREMENT, student INTEGER NOT NULL, cycles INTEGER NOT NULL,
        money REAL NOT NULL, currency TEXT NOT NULL, payment_method TEXT NOT NULL, year TEXT NOT NULL,
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (student) REFERENCES student (stud_id), FOREIGN KEY (cycles) REFERENCES cycles (cycle_id)))");
    db.exec(R"(CREATE TABLE attendance (
        a_id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT DEFAULT CURRENT_TIMESTAMP, time TEXT NOT NULL,
        year TEXT NOT NULL, user INTEGER NOT NULL, course INTEGER NOT NULL, type TEXT,
        FOREIGN KEY (user) REFERENCES student (stud_id), FOREIGN KEY (course) REFERENCES courses (cour_id)))");
    db.exec(R"(CREATE TABLE degree (
        degree_id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, course INTEGER NOT NULL,
        state INTEGER DEFAULT 0, date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (course) REFERENCES courses (cour_id)))");
    db.exec(R"(CREATE TABLE degree_send (
        ds_id INTEGER PRIMARY KEY AUTOINCREMENT, student INTEGER NOT NULL, degree INTEGER NOT NULL,
        toNumber TEXT NOT NULL, date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (student) REFERENCES student (stud_id), FOREIGN KEY (degree) REFERENCES degree (degree_id)))");
    db.exec(R"(CREATE TABLE setting (
        id INTEGER PRIMARY KEY AUTOINCREMENT, infoApp INTEGER NOT NULL, titleApp TEXT NOT NULL,
        subTitleApp TEXT NOT NULL, descriptionApp TEXT NOT NULL, logoApp TEXT NOT NULL, theYear TEXT NOT NULL,
        theAddress TEXT NOT NULL, thePhone TEXT NOT NULL))");
}

// Relies on empty tables: the first teacher and subject get id 1, and the cycle refers to both by
// that number. The classes must be seeded before, since the student is put in class 2. Only
// columns that both versions have are named, so the same rows fit either.
void fillSample(SQLite::Database &db)
{
    db.exec("INSERT INTO subjects (sub_title) VALUES ('رياضيات')");
    db.exec("INSERT INTO teachers (fullname) VALUES ('أحمد علي')");
    db.exec("INSERT INTO student (fullname, class, classType, study, gender, code) "
            "VALUES ('سارة محمد', 2, 'A', 'صباحي', 'أنثى', '1001')");
    db.exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES (50000, 'د.ع', 30, 1, 1)");
}

} // namespace

// Expects a file without these tables, since CREATE TABLE throws when the table exists.
void buildVersion1(const QString &file)
{
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(file).absolutePath());
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(kClassesV1);
    seedSchoolClasses(db);
    db.exec(kSubjectsV1);
    db.exec(R"(CREATE TABLE teachers (
        teach_id INTEGER PRIMARY KEY AUTOINCREMENT, fullname TEXT NOT NULL, gender TEXT DEFAULT 'ذكر',
        date TEXT DEFAULT CURRENT_TIMESTAMP))");
    db.exec(R"(CREATE TABLE student (
        stud_id INTEGER PRIMARY KEY AUTOINCREMENT, fullname TEXT, class INTEGER NOT NULL, classType TEXT,
        study TEXT NOT NULL, phone1 TEXT, phone2 TEXT, address TEXT, gender TEXT NOT NULL, code TEXT,
        isFree INTEGER DEFAULT 0, isDeferred INTEGER DEFAULT 0, deferDate TEXT,
        date TEXT DEFAULT CURRENT_TIMESTAMP, FOREIGN KEY (class) REFERENCES classes (class_id)))");
    db.exec(R"(CREATE TABLE cycles (
        cycle_id INTEGER PRIMARY KEY AUTOINCREMENT, cost REAL NOT NULL, currency TEXT NOT NULL,
        percentage INTEGER NOT NULL, teacher INTEGER NOT NULL, subject INTEGER NOT NULL,
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (teacher) REFERENCES teachers (teach_id), FOREIGN KEY (subject) REFERENCES subjects (sub_id)))");
    createCommonTail(db);
    fillSample(db);
    // Written last: there is no transaction around the steps, so a build that throws halfway
    // leaves user_version at its default of 0 instead of claiming a finished version 1.
    db.exec("PRAGMA user_version = 1");
}

// Follows the steps of buildVersion1 with wider tables. The added columns stand after the old
// ones, where ALTER TABLE ADD COLUMN would put them. For the sample student, isSingle takes its
// default of 1, while isLeft, isGraduate and their dates stay NULL.
void buildVersion3(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(kClassesV1);
    seedSchoolClasses(db);
    db.exec(kSubjectsV1);
    db.exec(R"(CREATE TABLE teachers (
        teach_id INTEGER PRIMARY KEY AUTOINCREMENT, fullname TEXT NOT NULL, gender TEXT DEFAULT 'ذكر',
        date TEXT DEFAULT CURRENT_TIMESTAMP, phone TEXT, address TEXT, specialty TEXT, qualifications TEXT))");
    db.exec(R"(CREATE TABLE student (
        stud_id INTEGER PRIMARY KEY AUTOINCREMENT, fullname TEXT, class INTEGER NOT NULL, classType TEXT,
        study TEXT NOT NULL, phone1 TEXT, phone2 TEXT, address TEXT, gender TEXT NOT NULL, code TEXT,
        isFree INTEGER DEFAULT 0, isDeferred INTEGER DEFAULT 0, deferDate TEXT,
        date TEXT DEFAULT CURRENT_TIMESTAMP, isLeft INTEGER, leftDate TEXT, isSingle INTEGER DEFAULT 1,
        isGraduate INTEGER, graduateDate TEXT, FOREIGN KEY (class) REFERENCES classes (class_id)))");
    db.exec(R"(CREATE TABLE cycles (
        cycle_id INTEGER PRIMARY KEY AUTOINCREMENT, cost REAL NOT NULL, currency TEXT NOT NULL,
        percentage INTEGER NOT NULL, teacher INTEGER NOT NULL, subject INTEGER NOT NULL,
        date TEXT DEFAULT CURRENT_TIMESTAMP, title TEXT, duration TEXT, startDate TEXT, endDate TEXT,
        FOREIGN KEY (teacher) REFERENCES teachers (teach_id), FOREIGN KEY (subject) REFERENCES subjects (sub_id)))");
    createCommonTail(db);
    db.exec(R"(CREATE TABLE expenses (
        expense_id INTEGER PRIMARY KEY AUTOINCREMENT, category TEXT NOT NULL, amount REAL NOT NULL,
        description TEXT, date TEXT DEFAULT CURRENT_TIMESTAMP))");
    fillSample(db);
    db.exec("PRAGMA user_version = 3");
}

} // namespace fixtures

// Reads the main file alone, which is why the database must be closed: changes still waiting in a
// write-ahead log would not be seen.
QByteArray databaseBytes(const QString &file)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = source.readAll();
    // In SQLite's file header the change counter takes bytes 24 to 27 and the version-valid-for
    // number bytes 92 to 95. Four bytes replace four, so nothing after them moves, and a file too
    // short to hold a counter skips it.
    for (const int offset : {24, 92}) {
        if (bytes.size() >= offset + 4)
            bytes.replace(offset, 4, QByteArray(4, '\0'));
    }
    return bytes;
}

// With pages of 2, a list of 5 rows is read at offsets 0, 2 and 4. A list of 4 rows also takes
// three reads, the last one empty, because a full page cannot tell that it was the last. The page
// size must be above 0, as an empty page would not count as short otherwise and the loop would not
// end.
Rows readInPages(int pageSize, const std::function<Rows(int offset, int limit)> &read)
{
    Rows all;
    for (int offset = 0;; offset += pageSize) {
        const Rows page = read(offset, pageSize);
        all += page;
        if (page.size() < pageSize)
            return all;
    }
}

// A failing statement throws SQLite::Exception, so a wrong fixture row stops the test where it is
// inserted.
void exec(const QString &sql)
{
    DatabaseManager::instance().database().exec(sql.toStdString());
}

// The rows refer to each other by ids 1, 2 and 3, so the tables filled here must not have held
// rows before, and class 3 must already exist. Parents are inserted before the rows that point to
// them, as enforced foreign keys demand.
void fillDashboardInstitute()
{
    exec("INSERT INTO teachers (fullname) VALUES ('سامي'), ('هدى')");
    exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
    exec("INSERT INTO student (fullname, class, study, gender, isFree) VALUES "
         "('علي', 3, 'صباحي', 'ذكر', 1), ('زينب', 3, 'صباحي', 'أنثى', 0), ('نور', 3, 'مسائي', 'أنثى', 0)");
    exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) "
         "VALUES (1, 'الأحد', 'صباحي', 'A', 1, 3)");
    // The free student 1 attends on the later day and student 2 on the earlier; student 3 has no
    // attendance.
    exec("INSERT INTO attendance (date, time, year, user, course) VALUES "
         "('2025-01-15', '08:00:00', '2025', 1, 1), ('2025-01-10', '08:00:00', '2025', 2, 1)");
    exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES "
         "(50000, 'د.ع', 30, 1, 1), (100, '$', 20, 1, 1), (20000, 'د.ع', 10, 2, 1)");
    // Only cycle 1 has subscribers, students 2 and 3. The payments below for cycles 2 and 3
    // therefore come from students who are not subscribed there.
    exec("INSERT INTO subscribe (student, cycles) VALUES (2, 1), (3, 1)");
    // Student 2 has paid 30000 of the 50000 that cycle 1 costs, and student 3 nothing. The
    // currencies add up to 50000 and 40. The last payment falls in December 2024, so for January
    // 2025 the first currency counts 30000 in both month and year. At 30, 20 and 10 percent the
    // institute's shares are 9000, 8 and 2000.
    exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) VALUES "
         "(2, 1, 30000, 'د.ع', 'نقدي', '2025', '2025-01-03 10:00:00'), "
         "(2, 2, 40, '$', 'نقدي', '2025', '2025-01-04 10:00:00'), "
         "(3, 3, 20000, 'د.ع', 'نقدي', '2025', '2024-12-04 10:00:00')");
    exec("INSERT INTO expenses (category, amount) VALUES ('كهرباء', 1250)");
    exec("INSERT INTO degree (title, course, state) VALUES ('الشهر الاول', 1, 0)");
    // Two sends to student 1 must count as one student: of the three in class 3, one was sent the
    // list and two were not.
    exec("INSERT INTO degree_send (student, degree, toNumber) VALUES (1, 1, '0770'), (1, 1, '0780')");
}

// Takes the first column of the first row. NULL reads as 0, and a query without rows throws.
qint64 scalar(const QString &sql)
{
    return DatabaseManager::instance().database().execAndGet(sql.toStdString()).getInt64();
}

bool damageTable(const QString &file, const char *table)
{
    // A connection left open could go on answering from pages it has cached, and the damage would
    // not show.
    DatabaseManager::instance().close();
    qint64 offset = 0;
    {
        // The inner block ends this connection before the file is written below.
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement root(db, "SELECT rootpage FROM sqlite_master WHERE name = ?");
        root.bind(1, table);
        if (!root.executeStep())
            return false;
        // Pages are numbered from 1, so root page 5 with pages of 4096 bytes starts at 4 * 4096 =
        // 16384.
        offset = (root.getColumn(0).getInt64() - 1) * db.execAndGet("PRAGMA page_size").getInt64();
    }
    QFile bytes(file);
    // ReadWrite keeps the rest of the file, where WriteOnly alone would truncate it. The 64 bytes
    // cover the start of the page, whose first byte tells SQLite the page type, and 0xFF is not a
    // valid type.
    return bytes.open(QIODevice::ReadWrite) && bytes.seek(offset) && bytes.write(QByteArray(64, '\xFF')) == 64;
}

bool hardLink(const QString &existing, const QString &newName)
{
#ifdef Q_OS_WIN
    // Windows takes the new name first, while link() below takes the existing one first. Both fail
    // if the new name is already there or lies on another volume.
    return CreateHardLinkW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(newName).utf16()),
                           reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(existing).utf16()), nullptr);
#else
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(newName).constData()) == 0;
#endif
}

bool setLastModified(const QString &path, const QDateTime &when)
{
#ifdef Q_OS_WIN
    // Only the system call opens a folder for its times; Qt and the C++ library open files alone.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                                FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // 100 ns steps since 1601-01-01 UTC.
    const quint64 ticks = quint64(when.toMSecsSinceEpoch() + 11644473600000LL) * 10000;
    // FILETIME holds the count in two halves of 32 bits, the low one first. 1970-01-01 UTC, for
    // example, is 116444736000000000 ticks.
    FILETIME time{DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32)};
    // The null pointers leave the creation and access times as they are.
    const bool set = SetFileTime(handle, nullptr, nullptr, &time);
    CloseHandle(handle);
    return set;
#else
    // UTIME_OMIT leaves the access time as it is. The change time is set in whole seconds, so
    // milliseconds in `when` are dropped here.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(when.toSecsSinceEpoch()), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
#endif
}

QString shownText(QString text)
{
    // Cf is Unicode's class of format characters. Besides the direction marks it holds the
    // zero-width joiner and non-joiner, so an expected text must not contain those either.
    static const QRegularExpression marks(QStringLiteral("\\p{Cf}"));
    return text.remove(marks);
}

// The zone is not put back afterwards: it stays for the rest of the process until another call
// changes it.
void useZone(const char *zone)
{
#ifdef Q_OS_WIN
    // Windows' C library knows zones only by their offset, west of Greenwich counting positive.
    const QByteArray name(zone);
    // Baghdad becomes three hours ahead of UTC without summer time; names other than these two are
    // passed on unchanged.
    qputenv("TZ", name == "Asia/Baghdad" ? "AST-3" : name == "UTC" ? "UTC0" : name);
    _tzset();
#else
    qputenv("TZ", zone);
    // Makes the C library read TZ again, as setting the variable alone may leave the old zone in
    // use.
    tzset();
#endif
}

// A builder that fails after painting some pages still gives 0, so a partly painted document is
// not taken for a short one.
int pageCount(const DocumentBuilder &build, PaperSize paper)
{
    PageImages pages;
    return build(pages, paper) ? pages.pageCount() : 0;
}

bool isPdfFile(const QString &path)
{
    QFile file(path);
    // A file shorter than five bytes gives a shorter read, which does not match.
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

InstituteHeader instituteHeader()
{
    InstituteHeader header;
    header.title = QStringLiteral("معهد النور للتعليم");
    header.subtitle = QStringLiteral("ن-12");
    header.year = QStringLiteral("2024-2025");
    header.address = QStringLiteral("بغداد - الكرادة");
    header.phone = QStringLiteral("07700000000");
    header.logo = QImage::fromData(AppSettings::defaultLogo());
    return header;
}

QString pageText(const PageImages &pages, int page)
{
    // The class C takes in control and format characters, so direction marks go too. Spaces inside
    // a text are removed as well, so a test must strip them from what it looks for: the title of
    // instituteHeader is found only as one unbroken run of letters.
    static const QRegularExpression blank(QStringLiteral("[\\s\\p{C}]"));
    return pages.texts(page).join(QString()).remove(blank);
}

} // namespace calvetra::test
