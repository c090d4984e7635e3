/*
 * Checks that one copy of the program holds a key and that a later copy is refused and passes its
 * arguments to the first. The second copy is played in turn by a thread, by another object in the
 * same thread and by the built program itself. The first copy answers from its event loop, so the
 * tests wait on signal spies, which keep that loop running.
 */
#include "RunProgram.h"
#include "TestSupport.h"

#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace calvetra;

class TestSingleInstance : public QObject
{
    Q_OBJECT

    QString uniqueKey() const
    {
        // The process id keeps test runs at the same time apart, and the counter keeps the tests
        // within one run apart.
        return QStringLiteral("calvetra-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_counter);
    }

private slots:
    void secondCopyHandsOverItsArguments()
    {
        const QString key = uniqueKey();
        SingleInstance first(key);
        QVERIFY(first.claim({"calvetra"}));
        // Connected before the second copy starts, so its signal cannot be missed.
        QSignalSpy activated(&first, &SingleInstance::activated);

        // The second copy is another program with a thread of its own: it waits for the first to
        // answer, which it can only do from its event loop.
        bool secondClaimed = true;
        // The lambda writes secondClaimed by reference, so it may be read only after the thread
        // has been waited for.
        std::unique_ptr<QThread> second(
            QThread::create([&] { secondClaimed = SingleInstance(key).claim({"calvetra", "--flag", "نص"}); }));
        second->start();
        QVERIFY(activated.wait(5000));
        QVERIFY(second->wait(5000));
        QVERIFY(!secondClaimed);
        QCOMPARE(activated.first().first().toStringList(), QStringList({"calvetra", "--flag", "نص"}));
    }

    void leftoverSocketDoesNotBlock()
    {
        // A crashed copy leaves its socket file behind with nobody listening.
        const QString key = uniqueKey();
        // An ordinary file in the temporary folder, named after the key, plays the part of the
        // leftover socket.
        QFile stale(QDir::temp().filePath(key));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance guard(key);
        QVERIFY(guard.claim({}));
        // The guard still holds the key, so the same claim that just succeeded over the leftover
        // file is now refused.
        QVERIFY(!SingleInstance(key).claim({}));
    }

    void secondProgramExitsWithoutTouchingTheDatabase()
    {
        const QString program = test::builtProgram(QStringLiteral("calvetra"));
        if (program.isEmpty())
            QSKIP("the program is not built next to the tests");
        const QString key = uniqueKey();
        SingleInstance first(key);
        QVERIFY(first.claim({}));
        QSignalSpy activated(&first, &SingleInstance::activated);

        QTemporaryDir home;
        // The child gets the same key as the first copy and a temporary home, so it finds the
        // first copy and stays away from the user's own documents.
        const QProcessEnvironment env = test::programEnvironment(home.path(), key);
        QProcess second;
        second.setProcessEnvironment(env);
        QSignalSpy finished(&second, &QProcess::finished);
        second.start(program, {"--open", "x"});
        // Not waitForFinished: the first copy answers from its event loop.
        QVERIFY(finished.wait(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The signal may already have come while the test waited for the program to finish. wait()
        // would then see no new one and time out, so the count decides.
        QVERIFY(activated.wait(2000) || activated.count() == 1);
        // The first argument is the program's own path, which varies with the build, so it is left
        // out.
        QCOMPARE(activated.first().first().toStringList().mid(1), QStringList({"--open", "x"}));
        // The missing folder shows that the second copy left before it set up any documents.
        QVERIFY(!QDir(home.path()).exists(QStringLiteral("Documents/Calvetra")));
    }

private:
    // Mutable because uniqueKey() is const and still has to count.
    mutable int m_counter = 0;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
