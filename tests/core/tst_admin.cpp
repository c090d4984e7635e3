#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

struct Result
{
    int code = -1;
    QString out;
    QString err;
};

// Reads CSV as the convention says: quoted fields may hold commas, quotes and line breaks.
QList<QStringList> readCsv(QByteArray data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
        } else if (c == '\r') {
        } else if (c == '\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

} // namespace

class TestAdmin : public QObject
{
    Q_OBJECT

    QString m_tool;
    std::unique_ptr<calvetra::test::TestDocuments> m_docs;

    Result admin(const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_docs->path());
        env.insert("XDG_CONFIG_HOME", m_docs->path() + "/config");
        env.insert("CALVETRA_INSTANCE_ID", "calvetra-admin-test-" + QString::number(QCoreApplication::applicationPid()));
        process.setProcessEnvironment(env);
        process.start(m_tool, args);
        process.waitForFinished(120000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString db() const { return m_docs->filePath("demo.db"); }

private slots:
    void initTestCase()
    {
        m_tool = qEnvironmentVariable("CALVETRA_BIN_DIR") + "/calvetra-admin";
        if (!QFile::exists(m_tool))
            QSKIP("calvetra-admin is not built next to the tests");
    }

    void init()
    {
        m_docs = std::make_unique<calvetra::test::TestDocuments>();
        QCOMPARE(admin({"make-institute", "--size", "tiny", "--seed", "3", "--out", db()}).code, 0);
    }

    void cleanup() { m_docs.reset(); }

    void checkBackupAndExport()
    {
        const Result check = admin({"--db", db(), "check"});
        QCOMPARE(check.code, 0);
        QVERIFY(check.out.contains("integrity_check: ok"));
        QVERIFY(check.out.contains("schema version: 4"));
        QVERIFY(check.out.contains("student: 30"));

        QCOMPARE(admin({"--db", db(), "backup", m_docs->filePath("copy.db")}).code, 0);
        QCOMPARE(admin({"--db", m_docs->filePath("copy.db"), "check"}).code, 0);

        QCOMPARE(admin({"--db", db(), "export", "--out", m_docs->filePath("csv"), "student"}).code, 0);
        QFile file(m_docs->filePath("csv/student.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QVERIFY(data.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> rows = readCsv(data);
        SQLite::Database sqlite(db().toStdString());
        SQLite::Statement query(sqlite, "SELECT * FROM student ORDER BY stud_id");
        QCOMPARE(rows.first().first(), QStringLiteral("stud_id"));
        int index = 1;
        while (query.executeStep()) {
            QStringList expected;
            for (int i = 0; i < query.getColumnCount(); ++i)
                expected << (query.getColumn(i).isNull() ? QString() : QString::fromUtf8(query.getColumn(i).getText()));
            QCOMPARE(rows.at(index++), expected);
        }
        QCOMPARE(index, rows.size());
    }

    void exportQuotesAwkwardValues()
    {
        {
            SQLite::Database sqlite(db().toStdString(), SQLite::OPEN_READWRITE);
            sqlite.exec("INSERT INTO expenses (category, amount, description) VALUES "
                        "('إيجار, شهر \"آذار\"', 5, 'سطر\nثان')");
        }
        QCOMPARE(admin({"--db", db(), "export", "--out", m_docs->filePath("csv"), "expenses"}).code, 0);
        QFile file(m_docs->filePath("csv/expenses.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList last = readCsv(file.readAll()).last();
        QCOMPARE(last.at(1), QStringLiteral("إيجار, شهر \"آذار\""));
        QCOMPARE(last.at(3), QStringLiteral("سطر\nثان"));
        QCOMPARE(admin({"--db", db(), "export", "--out", m_docs->filePath("csv"), "nosuch"}).code, 1);
    }

    void refusals()
    {
        // A restore of something that is not a database changes nothing.
        QFile text(m_docs->filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("علي\nسارة\n");
        text.close();
        const QByteArray bytes = calvetra::test::databaseBytes(db());
        QCOMPARE(admin({"--db", db(), "restore", m_docs->filePath("notes.txt")}).code, 1);
        QCOMPARE(calvetra::test::databaseBytes(db()), bytes);

        // A bad shift is refused before anything is written.
        QCOMPARE(admin({"--db", db(), "import-names", m_docs->filePath("notes.txt"), "--level", "3", "--section",
                        "B", "--shift", "ليلي"})
                     .code,
                 1);
        QCOMPARE(admin({"--db", db(), "import-names", m_docs->filePath("notes.txt"), "--level", "3", "--section",
                        "B", "--shift", "صباحي"})
                     .code,
                 0);
        QVERIFY(admin({"--db", db(), "check"}).out.contains("student: 32"));

        // A broken foreign key is found.
        {
            SQLite::Database sqlite(db().toStdString(), SQLite::OPEN_READWRITE);
            sqlite.exec("PRAGMA foreign_keys = OFF");
            sqlite.exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) "
                        "VALUES (9999, 1, 5, 'د.ع', 'نقداً', '2024')");
        }
        const Result check = admin({"--db", db(), "check"});
        QCOMPARE(check.code, 1);
        QVERIFY(check.out.contains("foreign_key_check: 1 broken"));
    }

    void findListsStudentsWithClassAndPhones()
    {
        {
            SQLite::Database sqlite(db().toStdString(), SQLite::OPEN_READWRITE);
            sqlite.exec("INSERT INTO student (fullname, class, study, gender, phone1, phone2) VALUES "
                        "('إبراهيم محمد الأسدي', 3, 'صباحي', 'ذكر', '07701112222', 'null')");
        }
        const qint64 id = [this] {
            SQLite::Database sqlite(db().toStdString());
            return sqlite.execAndGet("SELECT max(stud_id) FROM student").getInt64();
        }();
        // Unquoted words and a different spelling: the first and last name, no hamza.
        const Result found = admin({"--db", db(), "find", "ابراهيم", "الاسدي"});
        QCOMPARE(found.code, 0);
        QCOMPARE(found.out, QString::number(id) + "\tإبراهيم محمد الأسدي\tA2\t07701112222\n");
        QCOMPARE(admin({"--db", db(), "find", "11122"}).out.split('\t').first(), QString::number(id));

        const Result none = admin({"--db", db(), "find", "لا_أحد"});
        QCOMPARE(none.code, 1);
        QCOMPARE(none.out, QStringLiteral("No student found.\n"));
        QCOMPARE(admin({"--db", db(), "find"}).code, 2);
    }

    void usage()
    {
        QCOMPARE(admin({}).code, 2);
        QCOMPARE(admin({"frobnicate"}).code, 2);
        QCOMPARE(admin({"backup"}).code, 2);
        QCOMPARE(admin({"make-institute", "--size", "huge", "--out", "x.db"}).code, 2);
        const Result help = admin({"export", "--help"});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains("byte-order mark"));
    }
};

QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
