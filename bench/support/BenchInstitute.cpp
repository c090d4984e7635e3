#include "BenchInstitute.h"

#include "app/Clock.h"
#include "app/Paths.h"
#include "db/DatabaseManager.h"
#include "generate/InstituteGenerator.h"
#include "levels/listOffline.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/resource.h>

namespace calvetra::bench {

namespace {

constexpr quint64 kSeed = 1;
constexpr int kBusyWaitMs = 10 * 60 * 1000;

qint64 studentsIn(const QString &file)
{
    if (!QFileInfo::exists(file))
        return -1;
    try {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        // Another run may hold the file while it builds a new index on open: wait for it. A busy
        // file taken for a wrong one would be deleted and made again under that run.
        db.setBusyTimeout(kBusyWaitMs);
        return db.execAndGet("SELECT COUNT(*) FROM student").getInt64();
    } catch (const SQLite::Exception &error) {
        const int code = error.getErrorCode() & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw;
        return -1;
    }
}

} // namespace

QString sizeName()
{
    const QString name = qEnvironmentVariable("CALVETRA_BENCH_SIZE");
    return name.isEmpty() ? QStringLiteral("stress") : name;
}

QDate lastDay()
{
    return QDate(2026, 6, 30);
}

QDateTime now()
{
    return QDateTime(lastDay().addDays(1), QTime(10, 0));
}

QString openInstitute()
{
    InstituteSize size;
    if (!InstituteGenerator::sizeNamed(sizeName(), &size))
        throw std::runtime_error("unknown CALVETRA_BENCH_SIZE: " + sizeName().toStdString());

    const QString fromEnv = qEnvironmentVariable("CALVETRA_BENCH_DIR");
    const QString dir =
        fromEnv.isEmpty() ? QDir::temp().filePath(QStringLiteral("calvetra_bench/") + sizeName()) : fromEnv;
    QDir().mkpath(dir);
    Paths::setDocumentsDir(dir);
    DatabaseManager::instance().close();
    const QString file = Paths::databaseFile();

    // The generated levels are the language list's A1 to C2.
    listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
    if (studentsIn(file) != size.students) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
        // Made under another name and moved in whole, so an interrupted run is never taken for a file.
        const QString part = file + QStringLiteral(".part");
        QFile::remove(part);
        QElapsedTimer timer;
        timer.start();
        InstituteGenerator(size, kSeed, lastDay()).generate(part);
        if (!QFile::rename(part, file))
            throw std::runtime_error("cannot move the generated institute into place");
        note(QStringLiteral("generated"), QStringLiteral("%1 institute in %2 s, %3 MB")
                                              .arg(sizeName())
                                              .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
                                              .arg(QFileInfo(file).size() / 1e6, 0, 'f', 0));
    }

    Clock::setFixed(now());
    DatabaseManager::instance().database();
    note(QStringLiteral("institute"), QStringLiteral("%1 (%2)").arg(sizeName(), file));
    return file;
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

void note(const QString &key, const QString &value)
{
    std::printf("# %s: %s\n", qPrintable(key), qPrintable(value));
    std::fflush(stdout);
}

} // namespace calvetra::bench
