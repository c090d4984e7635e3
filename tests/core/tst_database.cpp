#include "TestSupport.h"
#include "db/DatabaseLock.h"
#include "db/ProgramLock.h"
#include "db/DatabaseManager.h"
#include "db/FileLayout.h"
#include "db/OpenProblem.h"
#include "levels/listOffline.h"
#include "settings/Preferences.h"

#include <QFile>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace calvetra;

Q_DECLARE_METATYPE(calvetra::OpenProblem)

namespace {

// name, type, notnull, default (as SQLite reports it), primary key
struct Column
{
    const char *name;
    const char *type;
    bool notNull;
    const char *defaultValue;
    bool primaryKey;
};

struct Table
{
    const char *name;
    QList<Column> columns;
};

const char *const kNow = "CURRENT_TIMESTAMP";

QList<Table> expectedSchema()
{
    return {
        {"classes",
         {{"class_id", "INTEGER", false, nullptr, true},
          {"class_title", "TEXT", true, nullptr, false},
          {"createdate", "TEXT", false, kNow, false}}},
        {"subjects",
         {{"sub_id", "INTEGER", false, nullptr, true},
          {"sub_title", "TEXT", true, nullptr, false},
          {"date", "TEXT", false, kNow, false}}},
        {"teachers",
         {{"teach_id", "INTEGER", false, nullptr, true},
          {"fullname", "TEXT", true, nullptr, false},
          {"gender", "TEXT", false, "'ذكر'", false},
          {"date", "TEXT", false, kNow, false},
          {"phone", "TEXT", false, nullptr, false},
          {"address", "TEXT", false, nullptr, false},
          {"specialty", "TEXT", false, nullptr, false},
          {"qualifications", "TEXT", false, nullptr, false}}},
        {"student",
         {{"stud_id", "INTEGER", false, nullptr, true},  {"fullname", "TEXT", false, nullptr, false},
          {"class", "INTEGER", true, nullptr, false},    {"classType", "TEXT", false, nullptr, false},
          {"study", "TEXT", true, nullptr, false},       {"phone1", "TEXT", false, nullptr, false},
          {"phone2", "TEXT", false, nullptr, false},     {"address", "TEXT", false, nullptr, false},
          {"gender", "TEXT", true, nullptr, false},      {"code", "TEXT", false, nullptr, false},
          {"isFree", "INTEGER", false, "0", false},      {"isSingle", "INTEGER", false, "1", false},
          {"isDeferred", "INTEGER", false, "0", false},  {"deferDate", "TEXT", false, nullptr, false},
          {"isLeft", "INTEGER", false, "0", false},      {"leftDate", "TEXT", false, nullptr, false},
          {"isGraduate", "INTEGER", false, "0", false},  {"graduateDate", "TEXT", false, nullptr, false},
          {"date", "TEXT", false, kNow, false}}},
        {"cycles",
         {{"cycle_id", "INTEGER", false, nullptr, true}, {"title", "TEXT", false, nullptr, false},
          {"duration", "TEXT", false, nullptr, false},   {"cost", "REAL", true, nullptr, false},
          {"currency", "TEXT", true, nullptr, false},    {"percentage", "INTEGER", true, nullptr, false},
          {"teacher", "INTEGER", true, nullptr, false},  {"subject", "INTEGER", true, nullptr, false},
          {"date", "TEXT", false, kNow, false},          {"startDate", "TEXT", false, nullptr, false},
          {"endDate", "TEXT", false, nullptr, false},    {"day", "TEXT", false, nullptr, false},
          {"time_start", "TEXT", false, nullptr, false}, {"time_end", "TEXT", false, nullptr, false}}},
        {"courses",
         {{"cour_id", "INTEGER", false, nullptr, true},  {"subject", "INTEGER", true, nullptr, false},
          {"day", "TEXT", true, nullptr, false},         {"date_start", "TEXT", false, nullptr, false},
          {"date_end", "TEXT", false, nullptr, false},   {"date_type", "TEXT", true, nullptr, false},
          {"classT", "TEXT", true, nullptr, false},      {"teacher", "INTEGER", true, nullptr, false},
          {"class", "INTEGER", true, nullptr, false},    {"date", "TEXT", false, kNow, false}}},
        {"subscribe",
         {{"subscribe_id", "INTEGER", false, nullptr, true},
          {"student", "INTEGER", true, nullptr, false},
          {"cycles", "INTEGER", true, nullptr, false},
          {"date", "TEXT", false, kNow, false}}},
        {"pay",
         {{"pay_id", "INTEGER", false, nullptr, true},
          {"student", "INTEGER", true, nullptr, false},
          {"cycles", "INTEGER", true, nullptr, false},
          {"money", "REAL", true, nullptr, false},
          {"currency", "TEXT", true, nullptr, false},
          {"payment_method", "TEXT", true, nullptr, false},
          {"year", "TEXT", true, nullptr, false},
          {"date", "TEXT", false, kNow, false}}},
        {"attendance",
         {{"a_id", "INTEGER", false, nullptr, true},
          {"date", "TEXT", false, kNow, false},
          {"time", "TEXT", true, nullptr, false},
          {"year", "TEXT", true, nullptr, false},
          {"user", "INTEGER", true, nullptr, false},
          {"course", "INTEGER", true, nullptr, false},
          {"type", "TEXT", false, nullptr, false}}},
        {"degree",
         {{"degree_id", "INTEGER", false, nullptr, true},
          {"title", "TEXT", true, nullptr, false},
          {"course", "INTEGER", true, nullptr, false},
          {"state", "INTEGER", false, "0", false},
          {"date", "TEXT", false, kNow, false}}},
        {"degree_send",
         {{"ds_id", "INTEGER", false, nullptr, true},
          {"student", "INTEGER", true, nullptr, false},
          {"degree", "INTEGER", true, nullptr, false},
          {"toNumber", "TEXT", true, nullptr, false},
          {"date", "TEXT", false, kNow, false}}},
        {"setting",
         {{"id", "INTEGER", false, nullptr, true},
          {"infoApp", "INTEGER", true, nullptr, false},
          {"titleApp", "TEXT", true, nullptr, false},
          {"subTitleApp", "TEXT", true, nullptr, false},
          {"descriptionApp", "TEXT", true, nullptr, false},
          {"logoApp", "TEXT", true, nullptr, false},
          {"theYear", "TEXT", true, nullptr, false},
          {"theAddress", "TEXT", true, nullptr, false},
          {"thePhone", "TEXT", true, nullptr, false}}},
        {"expenses",
         {{"expense_id", "INTEGER", false, nullptr, true},
          {"category", "TEXT", true, nullptr, false},
          {"amount", "REAL", true, nullptr, false},
          {"description", "TEXT", false, nullptr, false},
          {"date", "TEXT", false, kNow, false}}},
    };
}

// (from table, column, to table, to column) of every foreign key.
QSet<QString> expectedForeignKeys()
{
    return {
        "student.class>classes.class_id",   "cycles.teacher>teachers.teach_id", "cycles.subject>subjects.sub_id",
        "courses.subject>subjects.sub_id",  "courses.teacher>teachers.teach_id", "courses.class>classes.class_id",
        "subscribe.student>student.stud_id", "subscribe.cycles>cycles.cycle_id", "pay.student>student.stud_id",
        "pay.cycles>cycles.cycle_id",       "attendance.user>student.stud_id",  "attendance.course>courses.cour_id",
        "degree.course>courses.cour_id",    "degree_send.student>student.stud_id",
        "degree_send.degree>degree.degree_id",
    };
}

QStringList columnNames(const QString &table)
{
    QStringList names;
    SQLite::Statement query(DatabaseManager::instance().database(),
                            "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    query.bind(1, table.toStdString());
    while (query.executeStep())
        names << QString::fromUtf8(query.getColumn(0).getText());
    return names;
}

Rows classes()
{
    SQLite::Statement query(DatabaseManager::instance().database(),
                            "SELECT class_id, class_title FROM classes ORDER BY class_id");
    return DatabaseManager::_toList(query);
}

// Refuses every delete from classes on the connections opened while it is installed.
int refuseClassesDelete(void *, int action, const char *table, const char *, const char *, const char *)
{
    return action == SQLITE_DELETE && qstrcmp(table, "classes") == 0 ? SQLITE_DENY : SQLITE_OK;
}

int installRefusal(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    return sqlite3_set_authorizer(db, refuseClassesDelete, nullptr);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
    }

    void cleanup() { m_docs.reset(); }

    void newFileHasTheWholeSchema()
    {
        QTest::ignoreMessage(QtDebugMsg, "Inserted class 1: متخرج");
        QTest::ignoreMessage(QtDebugMsg, "Inserted class 7: C2");
        QTest::ignoreMessage(QtDebugMsg, "Successfully updated database with 7 classes");
        SQLite::Database &db = DatabaseManager::instance().database();
        QVERIFY(QFile::exists(m_docs->path() + QStringLiteral("/Calvetra/database/calvetra.db")));
        QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), 4);
        QCOMPARE(db.execAndGet("PRAGMA foreign_keys").getInt(), 1);

        QStringList tables;
        SQLite::Statement list(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> "
                                   "'sqlite_sequence' ORDER BY rowid");
        while (list.executeStep())
            tables << QString::fromUtf8(list.getColumn(0).getText());
        QStringList expectedTables;
        for (const Table &table : expectedSchema())
            expectedTables << QString::fromUtf8(table.name);
        // The program's own log of changes comes after the institute's tables, and nothing else of ours.
        expectedTables << QStringLiteral("audit_log");
        QCOMPARE(tables, expectedTables);

        for (const Table &table : expectedSchema()) {
            SQLite::Statement info(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) "
                                       "ORDER BY cid");
            info.bind(1, table.name);
            int index = 0;
            while (info.executeStep()) {
                QVERIFY2(index < table.columns.size(), table.name);
                const Column &want = table.columns.at(index++);
                const QString where = QStringLiteral("%1.%2").arg(QString::fromUtf8(table.name),
                                                                  QString::fromUtf8(want.name));
                QCOMPARE(QString::fromUtf8(info.getColumn(0).getText()), QString::fromUtf8(want.name));
                QVERIFY2(QString::fromUtf8(info.getColumn(1).getText()) == QString::fromUtf8(want.type),
                         qPrintable(where));
                QVERIFY2(info.getColumn(2).getInt() == int(want.notNull), qPrintable(where));
                if (want.defaultValue)
                    QVERIFY2(QString::fromUtf8(info.getColumn(3).getText()) == QString::fromUtf8(want.defaultValue),
                             qPrintable(where));
                else
                    QVERIFY2(info.getColumn(3).isNull(), qPrintable(where));
                QVERIFY2(info.getColumn(4).getInt() == int(want.primaryKey), qPrintable(where));
            }
            QCOMPARE(index, table.columns.size());
            // Every id is AUTOINCREMENT so a deleted id is never handed out again.
            SQLite::Statement sql(db, "SELECT sql FROM sqlite_master WHERE name = ?");
            sql.bind(1, table.name);
            QVERIFY(sql.executeStep());
            QVERIFY(QString::fromUtf8(sql.getColumn(0).getText()).contains(QStringLiteral("AUTOINCREMENT")));
        }

        QSet<QString> keys;
        for (const Table &table : expectedSchema()) {
            SQLite::Statement fk(db, "SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?)");
            fk.bind(1, table.name);
            while (fk.executeStep()) {
                keys << QStringLiteral("%1.%2>%3.%4")
                            .arg(QString::fromUtf8(table.name), QString::fromUtf8(fk.getColumn(0).getText()),
                                 QString::fromUtf8(fk.getColumn(1).getText()),
                                 QString::fromUtf8(fk.getColumn(2).getText()));
                QCOMPARE(QString::fromUtf8(fk.getColumn(3).getText()), QStringLiteral("NO ACTION"));
            }
        }
        QCOMPARE(keys, expectedForeignKeys());

        const Rows levels = classes();
        QCOMPARE(levels.size(), 7);
        const QStringList titles{"متخرج", "A1", "A2", "B1", "B2", "C1", "C2"};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(levels.at(i).value("class_id").toLongLong(), i + 1);
            QCOMPARE(levels.at(i).value("class_title").toString(), titles.at(i));
        }
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM setting"), 0);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'"), 16);
    }

    void upgradesVersion1()
    {
        test::fixtures::buildVersion1(m_docs->databaseFile());
        QTest::ignoreMessage(QtDebugMsg, "ALTER TABLE v2 is Done");
        QTest::ignoreMessage(QtDebugMsg, "Create Expenses is Done");
        QTest::ignoreMessage(QtDebugMsg, "ALTER TABLE v3 is Done");
        QTest::ignoreMessage(QtDebugMsg, "ALTER TABLE v4 is Done");
        SQLite::Database &db = DatabaseManager::instance().database();
        QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), 4);

        QCOMPARE(columnNames("teachers").mid(4),
                 QStringList({"phone", "address", "specialty", "qualifications"}));
        QCOMPARE(columnNames("cycles").mid(7), QStringList({"title", "duration", "startDate", "endDate", "day",
                                                            "time_start", "time_end"}));
        QCOMPARE(columnNames("student").mid(14),
                 QStringList({"isLeft", "leftDate", "isSingle", "isGraduate", "graduateDate"}));
        QCOMPARE(columnNames("expenses"), QStringList({"expense_id", "category", "amount", "description", "date"}));

        // The school classes stay as they were.
        const Rows levels = classes();
        QCOMPARE(levels.size(), 13);
        QCOMPARE(levels.at(1).value("class_title").toString(), QStringLiteral("أول ابتدائي"));

        SQLite::Statement student(db, "SELECT isLeft, isGraduate, isSingle FROM student");
        QVERIFY(student.executeStep());
        QVERIFY(student.getColumn(0).isNull());
        QVERIFY(student.getColumn(1).isNull());
        QCOMPARE(student.getColumn(2).getInt(), 1);
    }

    void upgradesVersion3()
    {
        test::fixtures::buildVersion3(m_docs->databaseFile());
        const QStringList before = [&] {
            SQLite::Database db(m_docs->databaseFile().toStdString());
            QStringList names;
            SQLite::Statement q(db, "SELECT name FROM pragma_table_info('cycles') ORDER BY cid");
            while (q.executeStep())
                names << QString::fromUtf8(q.getColumn(0).getText());
            return names;
        }();
        QTest::ignoreMessage(QtDebugMsg, "ALTER TABLE v4 is Done");
        DatabaseManager::instance().database();
        QCOMPARE(columnNames("cycles"), before + QStringList({"day", "time_start", "time_end"}));
        QCOMPARE(columnNames("student").size(), 19);
        QCOMPARE(test::scalar("PRAGMA user_version"), 4);
    }

    void currentFileKeepsItsVersion()
    {
        DatabaseManager::instance().database();
        DatabaseManager::instance().close();
        const QByteArray before = test::databaseBytes(m_docs->databaseFile());
        DatabaseManager::instance().database();
        QCOMPARE(test::scalar("PRAGMA user_version"), 4);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM classes"), 7);
        DatabaseManager::instance().close();
        QCOMPARE(test::databaseBytes(m_docs->databaseFile()), before);
    }

    void olderIndexesAreReplacedOnOpen()
    {
        DatabaseManager::instance().database();
        DatabaseManager::instance().close();
        {
            SQLite::Database db(m_docs->databaseFile().toStdString(), SQLite::OPEN_READWRITE);
            db.exec("DROP INDEX idx_attendance_course_date_user");
            db.exec("CREATE INDEX idx_attendance_course_date ON attendance (course, date)");
            db.exec("DROP INDEX idx_pay_cycles_student_currency_date_money");
            db.exec("CREATE INDEX idx_pay_cycles_currency_date_money ON pay (cycles, currency, date, money)");
        }
        DatabaseManager::instance().database();
        for (const auto &[old, wider] :
             {std::pair{"idx_attendance_course_date", "idx_attendance_course_date_user"},
              std::pair{"idx_pay_cycles_currency_date_money", "idx_pay_cycles_student_currency_date_money"}}) {
            QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(old)), 0);
            QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(wider)),
                     1);
        }
    }

    // An earlier version kept figures in the file, with triggers on the institute's tables: opening
    // the file drops them all, and then opening it changes nothing more.
    void keptFiguresOfAnEarlierVersionAreDroppedOnOpen()
    {
        DatabaseManager::instance().database();
        DatabaseManager::instance().close();
        {
            SQLite::Database db(m_docs->databaseFile().toStdString(), SQLite::OPEN_READWRITE);
            for (const char *set : {"kept_money", "kept_report"}) {
                db.exec(std::string("CREATE TABLE ") + set + " (id INTEGER PRIMARY KEY, sums BLOB NOT NULL)");
                db.exec(std::string("CREATE TABLE ") + set + "_cycles (cycle PRIMARY KEY)");
                for (const char *table : {"pay", "subscribe", "cycles", "student"})
                    db.exec(std::string("CREATE TRIGGER ") + set + "_" + table + "_INSERT AFTER INSERT ON " + table +
                            " BEGIN INSERT OR IGNORE INTO " + set + "_cycles (cycle) VALUES (1); END");
            }
            db.exec("CREATE INDEX idx_pay_cycles ON pay (cycles)");
        }
        QVERIFY(!isAtLayout(m_docs->databaseFile()));
        DatabaseManager::instance().database();
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM sqlite_master WHERE name GLOB 'kept_*' OR type = 'trigger' "
                              "OR name = 'idx_pay_cycles'"),
                 0);
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي')");
        DatabaseManager::instance().close();
        QVERIFY(isAtLayout(m_docs->databaseFile()));
        const QByteArray before = test::databaseBytes(m_docs->databaseFile());
        DatabaseManager::instance().database();
        DatabaseManager::instance().close();
        QCOMPARE(test::databaseBytes(m_docs->databaseFile()), before);
    }

    void filesThatAreNotAnInstituteAreRefusedUntouched_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<OpenProblem>("problem");
        QTest::newRow("newer version of this program")
            << "CREATE TABLE student (x); CREATE TABLE classes (x); CREATE TABLE courses (x); "
               "CREATE TABLE attendance (x); CREATE TABLE pay (x); PRAGMA user_version = 7"
            << OpenProblem::Newer;
        QTest::newRow("another program's file with version 7")
            << "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); PRAGMA user_version = 7"
            << OpenProblem::Foreign;
        QTest::newRow("an empty file with version 7") << "PRAGMA user_version = 7" << OpenProblem::Foreign;
        QTest::newRow("another program's tables")
            << "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)" << OpenProblem::Foreign;
        QTest::newRow("not a database") << "" << OpenProblem::NotADatabase;
        QTest::newRow("a folder in its place") << "folder" << OpenProblem::NotAFile;
        QTest::newRow("another copy of the program holds it") << "program" << OpenProblem::OpenElsewhere;
    }

    void filesThatAreNotAnInstituteAreRefusedUntouched()
    {
        QFETCH(QString, setup);
        QFETCH(OpenProblem, problem);
        QDir().mkpath(QFileInfo(m_docs->databaseFile()).absolutePath());
        ProgramLock otherProgram;
        if (setup.isEmpty()) {
            QFile file(m_docs->databaseFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else if (setup == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(m_docs->databaseFile()));
        } else if (setup == QLatin1String("program")) {
            DatabaseManager::instance().database();
            DatabaseManager::instance().close();
            QVERIFY(otherProgram.tryLock(m_docs->databaseFile()));
            DatabaseManager::instance().setHoldsLock(true);
        } else {
            SQLite::Database(m_docs->databaseFile().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
                .exec(setup.toStdString());
        }
        const QByteArray before = fileBytes(m_docs->databaseFile());
        try {
            DatabaseManager::instance().database();
            DatabaseManager::instance().setHoldsLock(false);
            QFAIL("the file was opened");
        } catch (const std::exception &error) {
            DatabaseManager::instance().setHoldsLock(false);
            QCOMPARE(openProblemOf(error), problem);
            QVERIFY(!openProblemText(problem).isEmpty());
        }
        QVERIFY(!DatabaseManager::instance().isOpen());
        // Each says what happened, not that another program uses the file.
        if (problem != OpenProblem::OpenElsewhere)
            QVERIFY(openProblemText(problem) != openProblemText(OpenProblem::Locked));
        QCOMPARE(fileBytes(m_docs->databaseFile()), before);
    }

    void unwritableFolderIsRefused()
    {
#ifdef Q_OS_WIN
        QSKIP("a Windows folder has no write bit to take away");
#else
        if (::geteuid() == 0)
            QSKIP("root writes everywhere");
#endif
        const QString folder = QFileInfo(m_docs->databaseFile()).absolutePath();
        QDir().mkpath(folder);
        QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        try {
            DatabaseManager::instance().database();
            QFAIL("the folder was taken");
        } catch (const std::exception &error) {
            QCOMPARE(openProblemOf(error), OpenProblem::ReadOnly);
        }
        QFile(folder).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A statement of the cache left in the middle of its rows would keep the connection on an old
    // snapshot: another program's writes would stay invisible and our next write would fail.
    void cachedStatementsLeaveNoReadOpen_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("search list") << 0;
        QTest::newRow("sort list") << 1;
        QTest::newRow("search count") << 2;
        QTest::newRow("sort count") << 3;
        QTest::newRow("card code") << 4;
        QTest::newRow("without card") << 5;
        QTest::newRow("graduating") << 6;
        QTest::newRow("absent list") << 7;
        QTest::newRow("card read") << 8;
    }

    void cachedStatementsLeaveNoReadOpen()
    {
        QFETCH(int, operation);
        DatabaseManager &manager = DatabaseManager::instance();
        manager.database();
        for (int i = 0; i < 3; ++i)
            QVERIFY(manager.addStudent(QStringLiteral("طالب %1").arg(i), 2, "A", "صباحي", "", "", "", "ذكر",
                                       QStringLiteral("c%1").arg(i), 0, 0, "null", 0, "null", 1, "null", 1));
        test::exec("INSERT INTO subjects (sub_title) VALUES ('s')");
        test::exec("INSERT INTO teachers (fullname) VALUES ('t')");
        test::exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) "
                   "VALUES (1, 'الأحد', 'صباحي', 'A', 1, 2)");
        const QVariantMap sort{{"classType", "A"}, {"study", "صباحي"}};
        switch (operation) {
        case 0:
            manager.getStudents("", "search", {}, 1);
            break;
        case 1:
            manager.getStudents("2", "sort", sort, 1);
            break;
        case 2:
            manager.countStudents("", "search");
            break;
        case 3:
            manager.countStudents("2", "sort", sort);
            break;
        case 4:
            manager.getStudentByCode("c1");
            break;
        case 5:
            manager.getStudentByCode("");
            break;
        case 6:
            manager.Student_Graduating("");
            break;
        case 7:
            manager.getStudents("2", "get",
                                {{"classType", "[A]"}, {"study", "صباحي"}, {"date", "2024-03-05"}, {"course", 1}});
            break;
        case 8:
            manager.insertAttendance(1, "card", "c1", "2024");
            break;
        }

        SQLite::Database other(m_docs->databaseFile().toStdString(), SQLite::OPEN_READWRITE);
        other.setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
        other.exec("INSERT INTO student (fullname, class, study, gender) VALUES ('من برنامج آخر', 2, 'صباحي', 'ذكر')");
        QCOMPARE(manager.countStudents("", "search"), 4);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM student"), 4);
        QVERIFY(
            manager.addStudent("بعده", 2, "A", "صباحي", "", "", "", "ذكر", "", 0, 0, "null", 0, "null", 0, "null", 1));
        QCOMPARE(other.execAndGet("SELECT COUNT(*) FROM student").getInt(), 5);
    }

    void checkpointLeavesEveryCommitInTheFileItself()
    {
        DatabaseManager &manager = DatabaseManager::instance();
        manager.database();
        test::exec("INSERT INTO subjects (sub_title) VALUES ('رياضيات')");
        QVERIFY(manager.checkpoint());
        // The file alone, as a copy made by hand would have it.
        const QString copy = m_docs->filePath("hand-copy.db");
        QVERIFY(QFile::copy(m_docs->databaseFile(), copy));
        SQLite::Database reader(copy.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(reader.execAndGet("SELECT COUNT(*) FROM subjects").getInt(), 1);
    }

    void anotherProgramsCommitIsFoldedIntoTheFileWhileIdle()
    {
        DatabaseManager &manager = DatabaseManager::instance();
        manager.database();
        manager.setCheckpointWhenIdle(20);
        // Still open, so that its own close cannot fold the log.
        SQLite::Database other(m_docs->databaseFile().toStdString(), SQLite::OPEN_READWRITE);
        other.exec("PRAGMA wal_autocheckpoint = 0");
        other.exec("INSERT INTO subjects (sub_title) VALUES ('من برنامج آخر')");
        const QString copy = m_docs->filePath("hand-copy.db");
        const auto fileAloneHoldsIt = [&] {
            QFile::remove(copy);
            if (!QFile::copy(m_docs->databaseFile(), copy))
                return false;
            SQLite::Database reader(copy.toStdString(), SQLite::OPEN_READONLY);
            return reader.execAndGet("SELECT COUNT(*) FROM subjects").getInt() == 1;
        };
        QTRY_VERIFY(fileAloneHoldsIt());
        // Later tests run without the idle checkpoint.
        manager.setCheckpointWhenIdle(24 * 3600 * 1000);
    }

    void programLockIsSeenWhateverPathNamesTheFile()
    {
        DatabaseManager &manager = DatabaseManager::instance();
        manager.setHoldsLock(true);
        manager.database();
        const QString otherName = m_docs->filePath("another-name.db");
        QVERIFY(test::hardLink(m_docs->databaseFile(), otherName));
        DatabaseLock writer;
        QVERIFY(!writer.tryLock(otherName, DatabaseLock::Mode::Exclusive));
        QVERIFY(!writer.tryLock(m_docs->databaseFile(), DatabaseLock::Mode::Exclusive));
        // A second program is refused whatever it was started as; a transaction of rows goes beside it.
        ProgramLock secondProgram;
        QVERIFY(!secondProgram.tryLock(otherName));
        QVERIFY(writer.tryLock(otherName, DatabaseLock::Mode::Shared));
        writer.release();
#ifdef Q_OS_WIN
        // Windows names one file in capitals, with backslashes, or as a long path just the same.
        const QString native = QDir::toNativeSeparators(m_docs->databaseFile());
        const QStringList names = {m_docs->databaseFile().toUpper(), native, QStringLiteral("\\\\?\\") + native};
        for (const QString &name : names)
            QVERIFY2(!writer.tryLock(name, DatabaseLock::Mode::Exclusive), qPrintable(name));
#endif
        // Closing the connection for a copy keeps the lock; only deleting the file lets it go.
        manager.close();
        QVERIFY(!writer.tryLock(otherName, DatabaseLock::Mode::Exclusive));
        manager.deleteDatabase();
        manager.setHoldsLock(false);
        QVERIFY(writer.tryLock(otherName, DatabaseLock::Mode::Exclusive));
    }

    void openFileLogsAheadAndClosedFileStandsAlone()
    {
        DatabaseManager::instance().database();
        QCOMPARE(QString::fromStdString(
                     DatabaseManager::instance().database().execAndGet("PRAGMA journal_mode").getString()),
                 QStringLiteral("wal"));
        test::exec(QStringLiteral("INSERT INTO subjects (sub_title) VALUES ('رياضيات')"));
        DatabaseManager::instance().close();
        const QDir folder = QFileInfo(m_docs->databaseFile()).dir();
        QCOMPARE(folder.entryList(QDir::Files), QStringList({"calvetra.db"}));
        // Closed, the file is an ordinary one-file database that holds the last commit.
        SQLite::Database reader(m_docs->databaseFile().toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(QString::fromStdString(reader.execAndGet("PRAGMA journal_mode").getString()),
                 QStringLiteral("delete"));
        QCOMPARE(reader.execAndGet("SELECT COUNT(*) FROM subjects").getInt(), 1);
    }

    void failedUpgradeLeavesTheFileUnchanged()
    {
        // A version 1 file that somehow already holds an expenses table: the upgrade stops
        // after the teacher and cycle columns were added.
        test::fixtures::buildVersion1(m_docs->databaseFile());
        {
            SQLite::Database db(m_docs->databaseFile().toStdString(), SQLite::OPEN_READWRITE);
            db.exec("CREATE TABLE expenses (x TEXT)");
        }
        const QByteArray before = fileBytes(m_docs->databaseFile());
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, DatabaseManager::instance().database());
        QVERIFY(!DatabaseManager::instance().isOpen());
        QCOMPARE(fileBytes(m_docs->databaseFile()), before);
    }

    void unreadableFileIsRefusedAndKept()
    {
        QDir().mkpath(QFileInfo(m_docs->databaseFile()).absolutePath());
        QFile file(m_docs->databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, DatabaseManager::instance().database());
        QCOMPARE(fileBytes(m_docs->databaseFile()), QByteArray(4096, 'x'));
    }

    void levelsThatCannotBeWrittenStopStartUp()
    {
        // The new file's tables are made, then the levels cannot be written.
        const auto install = reinterpret_cast<void (*)()>(installRefusal);
        sqlite3_auto_extension(install);
        auto uninstall = qScopeGuard([install] { sqlite3_cancel_auto_extension(install); });
        QTest::ignoreMessage(QtDebugMsg, "Error updating database: not authorized");
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, DatabaseManager::instance().database());
        QVERIFY(!DatabaseManager::instance().isOpen());
        uninstall.dismiss();
        sqlite3_cancel_auto_extension(install);

        // Nothing of it was kept: the next start makes the whole file.
        {
            SQLite::Database reader(m_docs->databaseFile().toStdString(), SQLite::OPEN_READONLY);
            QCOMPARE(reader.execAndGet("PRAGMA user_version").getInt(), 0);
            QCOMPARE(reader.execAndGet("SELECT COUNT(*) FROM sqlite_master").getInt(), 0);
        }
        QCOMPARE(classes().size(), 7);
    }

    void foreignKeysRefuse()
    {
        DatabaseManager::instance().database();
        // An unknown level.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception,
                                 test::exec("INSERT INTO student (fullname, class, study, gender) "
                                            "VALUES ('x', 99, 'صباحي', 'ذكر')"));
        test::exec("INSERT INTO student (fullname, class, study, gender) VALUES ('x', 2, 'صباحي', 'ذكر')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('s')");
        test::exec("INSERT INTO teachers (fullname) VALUES ('t')");
        test::exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) "
                   "VALUES (1, 'الأحد', 'صباحي', 'A', 1, 2)");
        test::exec("INSERT INTO attendance (time, year, user, course) VALUES ('10:00:00', '2024', 1, 1)");
        // A student with attendance cannot go until the attendance goes.
        try {
            test::exec("DELETE FROM student WHERE stud_id = 1");
            QFAIL("delete was not refused");
        } catch (const SQLite::Exception &error) {
            QCOMPARE(error.getExtendedErrorCode(), SQLITE_CONSTRAINT_FOREIGNKEY);
        }
        test::exec("DELETE FROM attendance");
        test::exec("DELETE FROM student WHERE stud_id = 1");
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM student"), 0);
    }

    void closeAndReopen()
    {
        DatabaseManager &manager = DatabaseManager::instance();
        manager.close();
        QVERIFY(!manager.isOpen());
        manager.database();
        test::exec("INSERT INTO subjects (sub_title) VALUES ('s')");
        manager.close();
        QVERIFY(!manager.isOpen());
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM subjects"), 1);
        QVERIFY(manager.isOpen());
        QCOMPARE(test::scalar("PRAGMA foreign_keys"), 1);
    }

    void changesCountsRows()
    {
        SQLite::Database &db = DatabaseManager::instance().database();
        db.exec("UPDATE classes SET class_title = 'x' WHERE class_id = 999");
        QCOMPARE(DatabaseManager::_changes(db), 0);
        db.exec("UPDATE classes SET class_title = class_title WHERE class_id > 3");
        QCOMPARE(DatabaseManager::_changes(db), 4);
    }

    void rowMapsKeepTypes()
    {
        SQLite::Database &db = DatabaseManager::instance().database();
        SQLite::Statement query(db, "SELECT 1 AS i, 2.5 AS r, 'نص' AS t, NULL AS n");
        const Rows rows = DatabaseManager::_toList(query);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("i").typeId(), QMetaType::LongLong);
        QCOMPARE(rows[0].value("r").toDouble(), 2.5);
        QCOMPARE(rows[0].value("t").toString(), QStringLiteral("نص"));
        QVERIFY(rows[0].contains("n"));
        QVERIFY(rows[0].value("n").isNull());
    }

    void deleteDatabaseLogs()
    {
        DatabaseManager::instance().database();
        DatabaseManager::instance().close();
        QTest::ignoreMessage(QtDebugMsg, "تم حذف قاعدة البيانات بنجاح.");
        DatabaseManager::instance().deleteDatabase();
        QVERIFY(!QFile::exists(m_docs->databaseFile()));
        QTest::ignoreMessage(QtDebugMsg, "قاعدة البيانات غير موجودة.");
        DatabaseManager::instance().deleteDatabase();
    }

    void levelListInForceIsAddedToClasses_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<int>("rows");
        QTest::newRow("school classes") << "original" << 13;
        QTest::newRow("numbered levels") << "numbers" << 16;
    }

    void levelListInForceIsAddedToClasses()
    {
        QFETCH(QString, preference);
        QFETCH(int, rows);
        listOffline::setDataClassSchool(listOffline::listForPreference(preference));
        const Rows levels = (DatabaseManager::instance().database(), classes());
        QCOMPARE(levels.size(), rows);
        // Ids the file had keep their titles; the missing ones take the list's.
        QCOMPARE(levels.at(1).value("class_title").toString(), QStringLiteral("A1"));
        QCOMPARE(levels.last().value("class_title").toString(), listOffline::dataClassSchool().last().class_title);
        test::exec(QStringLiteral("INSERT INTO student (fullname, class, study, gender) VALUES ('x', %1, 'صباحي', "
                                  "'ذكر')")
                       .arg(rows));
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
