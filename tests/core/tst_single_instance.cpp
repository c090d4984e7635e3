#include "TestSupport.h"

#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace calvetra;

class TestSingleInstance : public QObject
{
    Q_OBJECT

    QString uniqueKey() const
    {
        return QStringLiteral("calvetra-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_counter);
    }

private slots:
    void secondCopyHandsOverItsArguments()
    {
        const QString key = uniqueKey();
        SingleInstance first(key);
        QVERIFY(first.claim({"calvetra"}));
        QSignalSpy activated(&first, &SingleInstance::activated);

        SingleInstance second(key);
        QVERIFY(!second.claim({"calvetra", "--flag", "نص"}));
        QVERIFY(activated.wait(2000));
        QCOMPARE(activated.first().first().toStringList(), QStringList({"calvetra", "--flag", "نص"}));
    }

    void leftoverSocketDoesNotBlock()
    {
        // A crashed copy leaves its socket file behind with nobody listening.
        const QString key = uniqueKey();
        QFile stale(QDir::temp().filePath(key));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance guard(key);
        QVERIFY(guard.claim({}));
        QVERIFY(!SingleInstance(key).claim({}));
    }

    void secondProgramExitsWithoutTouchingTheDatabase()
    {
        const QString program = qEnvironmentVariable("CALVETRA_BIN_DIR") + QStringLiteral("/calvetra");
        if (!QFile::exists(program))
            QSKIP("the program is not built next to the tests");
        const QString key = uniqueKey();
        SingleInstance first(key);
        QVERIFY(first.claim({}));
        QSignalSpy activated(&first, &SingleInstance::activated);

        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CALVETRA_INSTANCE_ID", key);
        env.insert("HOME", home.path());
        env.insert("XDG_DOCUMENTS_DIR", home.path() + "/Documents");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {"--open", "x"});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(activated.wait(2000) || activated.count() == 1);
        QCOMPARE(activated.first().first().toStringList().mid(1), QStringList({"--open", "x"}));
        QVERIFY(!QDir(home.path()).exists(QStringLiteral("Documents/Calvetra")));
    }

private:
    mutable int m_counter = 0;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
