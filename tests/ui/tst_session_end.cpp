#include "RunProgram.h"
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Database.h>

using namespace calvetra;

// The system's request to end the program (a logout, a shutdown) closes it as its own exit does.
class TestSessionEnd : public QObject
{
    Q_OBJECT

private slots:
    void sigtermClosesAsTheProgramsOwnExit()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows ends a session with WM_ENDSESSION, not a signal");
#else
        const QString program = test::builtProgram(QStringLiteral("calvetra"));
        if (program.isEmpty())
            QSKIP("the program is not built next to the tests");
        QTemporaryDir home;
        const QString key = QStringLiteral("calvetra-session-end-%1").arg(QCoreApplication::applicationPid());
        const QProcessEnvironment env = test::programEnvironment(home.path(), key);
        QProcess running;
        running.setProcessEnvironment(env);
        running.start(program, {});
        QVERIFY(running.waitForStarted());
        const QString database = home.path() + "/Documents/Calvetra/database/calvetra.db";
        // Running once its log is beside the file; then another program commits into that log.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(database + "-wal"), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(SingleInstance::isRunning(key), 60000);
        {
            SQLite::Database other(database.toStdString(), SQLite::OPEN_READWRITE);
            other.setBusyTimeout(5000);
            other.exec("INSERT INTO subjects (sub_title) VALUES ('كيمياء')");
        }

        running.terminate();
        QVERIFY(running.waitForFinished(60000));
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
        QVERIFY(running.readAllStandardError().contains("Closing at the system's request (SIGTERM)"));
        // Nothing left behind: the file alone holds every commit, and nobody answers on the name.
        QCOMPARE(QDir(QFileInfo(database).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"calvetra.db"}));
        QVERIFY(!SingleInstance::isRunning(key));
        const QString copy = home.filePath("copy.db");
        QVERIFY(QFile::copy(database, copy));
        SQLite::Database alone(copy.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(alone.execAndGet("SELECT count(*) FROM subjects WHERE sub_title = 'كيمياء'").getInt(), 1);
#endif
    }
};

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "tst_session_end.moc"
