#include "db/DatabaseManager.h"
#include "db/FileLayout.h"

#include "app/Paths.h"
#include "audit/AuditTrail.h"
#include "db/OpenProblem.h"
#include "db/ProgramLock.h"
#include "levels/listOffline.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

namespace calvetra {

namespace {

// The tables in the order they are created. Ids are AUTOINCREMENT so they are never reused.
const char *const kCreateTables[] = {
    R"(CREATE TABLE classes (
        class_id INTEGER PRIMARY KEY AUTOINCREMENT,
        class_title TEXT NOT NULL,
        createdate TEXT DEFAULT CURRENT_TIMESTAMP))",
    R"(CREATE TABLE subjects (
        sub_id INTEGER PRIMARY KEY AUTOINCREMENT,
        sub_title TEXT NOT NULL,
        date TEXT DEFAULT CURRENT_TIMESTAMP))",
    R"(CREATE TABLE teachers (
        teach_id INTEGER PRIMARY KEY AUTOINCREMENT,
        fullname TEXT NOT NULL,
        gender TEXT DEFAULT 'ذكر',
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        phone TEXT,
        address TEXT,
        specialty TEXT,
        qualifications TEXT))",
    R"(CREATE TABLE student (
        stud_id INTEGER PRIMARY KEY AUTOINCREMENT,
        fullname TEXT,
        class INTEGER NOT NULL,
        classType TEXT,
        study TEXT NOT NULL,
        phone1 TEXT,
        phone2 TEXT,
        address TEXT,
        gender TEXT NOT NULL,
        code TEXT,
        isFree INTEGER DEFAULT 0,
        isSingle INTEGER DEFAULT 1,
        isDeferred INTEGER DEFAULT 0,
        deferDate TEXT,
        isLeft INTEGER DEFAULT 0,
        leftDate TEXT,
        isGraduate INTEGER DEFAULT 0,
        graduateDate TEXT,
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (class) REFERENCES classes (class_id)))",
    R"(CREATE TABLE cycles (
        cycle_id INTEGER PRIMARY KEY AUTOINCREMENT,
        title TEXT,
        duration TEXT,
        cost REAL NOT NULL,
        currency TEXT NOT NULL,
        percentage INTEGER NOT NULL,
        teacher INTEGER NOT NULL,
        subject INTEGER NOT NULL,
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        startDate TEXT,
        endDate TEXT,
        day TEXT,
        time_start TEXT,
        time_end TEXT,
        FOREIGN KEY (teacher) REFERENCES teachers (teach_id),
        FOREIGN KEY (subject) REFERENCES subjects (sub_id)))",
    R"(CREATE TABLE courses (
        cour_id INTEGER PRIMARY KEY AUTOINCREMENT,
        subject INTEGER NOT NULL,
        day TEXT NOT NULL,
        date_start TEXT,
        date_end TEXT,
        date_type TEXT NOT NULL,
        classT TEXT NOT NULL,
        teacher INTEGER NOT NULL,
        class INTEGER NOT NULL,
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (subject) REFERENCES subjects (sub_id),
        FOREIGN KEY (teacher) REFERENCES teachers (teach_id),
        FOREIGN KEY (class) REFERENCES classes (class_id)))",
    R"(CREATE TABLE subscribe (
        subscribe_id INTEGER PRIMARY KEY AUTOINCREMENT,
        student INTEGER NOT NULL,
        cycles INTEGER NOT NULL,
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (student) REFERENCES student (stud_id),
        FOREIGN KEY (cycles) REFERENCES cycles (cycle_id)))",
    R"(CREATE TABLE pay (
        pay_id INTEGER PRIMARY KEY AUTOINCREMENT,
        student INTEGER NOT NULL,
        cycles INTEGER NOT NULL,
        money REAL NOT NULL,
        currency TEXT NOT NULL,
        payment_method TEXT NOT NULL,
        year TEXT NOT NULL,
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (student) REFERENCES student (stud_id),
        FOREIGN KEY (cycles) REFERENCES cycles (cycle_id)))",
    R"(CREATE TABLE attendance (
        a_id INTEGER PRIMARY KEY AUTOINCREMENT,
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        time TEXT NOT NULL,
        year TEXT NOT NULL,
        user INTEGER NOT NULL,
        course INTEGER NOT NULL,
        type TEXT,
        FOREIGN KEY (user) REFERENCES student (stud_id),
        FOREIGN KEY (course) REFERENCES courses (cour_id)))",
    R"(CREATE TABLE degree (
        degree_id INTEGER PRIMARY KEY AUTOINCREMENT,
        title TEXT NOT NULL,
        course INTEGER NOT NULL,
        state INTEGER DEFAULT 0,
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (course) REFERENCES courses (cour_id)))",
    R"(CREATE TABLE degree_send (
        ds_id INTEGER PRIMARY KEY AUTOINCREMENT,
        student INTEGER NOT NULL,
        degree INTEGER NOT NULL,
        toNumber TEXT NOT NULL,
        date TEXT DEFAULT CURRENT_TIMESTAMP,
        FOREIGN KEY (student) REFERENCES student (stud_id),
        FOREIGN KEY (degree) REFERENCES degree (degree_id)))",
    R"(CREATE TABLE setting (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        infoApp INTEGER NOT NULL,
        titleApp TEXT NOT NULL,
        subTitleApp TEXT NOT NULL,
        descriptionApp TEXT NOT NULL,
        logoApp TEXT NOT NULL,
        theYear TEXT NOT NULL,
        theAddress TEXT NOT NULL,
        thePhone TEXT NOT NULL))",
};

const char *const kCreateExpenses = R"(CREATE TABLE expenses (
        expense_id INTEGER PRIMARY KEY AUTOINCREMENT,
        category TEXT NOT NULL,
        amount REAL NOT NULL,
        description TEXT,
        date TEXT DEFAULT CURRENT_TIMESTAMP))";

// The first rows of a new file; replaced by the language levels right after.
struct SeedClass
{
    int id;
    const char *title;
    const char *createdate;
};

const SeedClass kSeedClasses[] = {
    {1, "متخرج", "2024-03-15 18:25:51"},           {2, "أول ابتدائي", "2024-02-23 18:37:58"},
    {3, "ثاني ابتدائي", "2024-02-23 18:37:58"},     {4, "ثالث ابتدائي", "2024-02-23 18:37:58"},
    {5, "رابع ابتدائي", "2024-02-23 18:37:58"},     {6, "خامس ابتدائي", "2024-02-23 18:37:58"},
    {7, "سادس ابتدائي", "2024-03-02 12:22:02"},     {8, "الاول متوسط", "2024-02-23 18:37:58"},
    {9, "الثاني متوسط", "2024-02-23 18:37:58"},     {10, "الثالث متوسط", "2024-02-23 18:37:58"},
    {11, "الرابع الاعدادي", "2024-02-23 18:37:58"}, {12, "الخامس الاعدادي", "2024-02-23 18:37:58"},
    {13, "السادس الاعدادي", "2024-02-23 18:37:58"},
};

// Lookups that serve a measured target (docs/PERFORMANCE.md lists each with its size and its
// statement); they change no result. Every index costs room in the file and time on every write.
const char *const kCreateIndexes[] = {
    // A lecture's rows of a day and their students: the card read, the present and absent lists,
    // a lecture's statistics and days, today's count.
    "CREATE INDEX IF NOT EXISTS idx_attendance_course_date_user ON attendance (course, date, user)",
    // One student's attendance, and the check before a student is deleted.
    "CREATE INDEX IF NOT EXISTS idx_attendance_user ON attendance (user)",
    // One student's payments and report; the money of every cycle in one walk; the payments list.
    "CREATE INDEX IF NOT EXISTS idx_pay_student_cycles ON pay (student, cycles)",
    "CREATE INDEX IF NOT EXISTS idx_pay_cycles_student_currency_date_money ON pay (cycles, student, currency, date, "
    "money)",
    "CREATE INDEX IF NOT EXISTS idx_pay_day ON pay (date)",
    "CREATE INDEX IF NOT EXISTS idx_subscribe_cycles_student ON subscribe (cycles, student)",
    "CREATE INDEX IF NOT EXISTS idx_subscribe_student ON subscribe (student)",
    "CREATE INDEX IF NOT EXISTS idx_subscribe_date ON subscribe (date)",
    "CREATE INDEX IF NOT EXISTS idx_student_code ON student (code)",
    "CREATE INDEX IF NOT EXISTS idx_student_class_study_type ON student (class, study, classType)",
    "CREATE INDEX IF NOT EXISTS idx_student_fullname ON student (fullname)",
    "CREATE INDEX IF NOT EXISTS idx_degree_send_degree_number ON degree_send (degree, toNumber)",
    "CREATE INDEX IF NOT EXISTS idx_degree_send_degree_student ON degree_send (degree, student)",
    "CREATE INDEX IF NOT EXISTS idx_degree_send_student ON degree_send (student)",
    "CREATE INDEX IF NOT EXISTS idx_degree_course ON degree (course)",
    "CREATE INDEX IF NOT EXISTS idx_courses_class_type_section ON courses (class, date_type, classT)",
};

// Indexes of older files that another index above covers, or that no target needs.
const char *const kDropIndexes[] = {
    "DROP INDEX IF EXISTS idx_attendance_course_date",
    "DROP INDEX IF EXISTS idx_attendance_user_course_date",
    "DROP INDEX IF EXISTS idx_attendance_date_user",
    "DROP INDEX IF EXISTS idx_pay_cycles",
    "DROP INDEX IF EXISTS idx_pay_cycles_student_money",
    "DROP INDEX IF EXISTS idx_pay_cycles_currency_date_money",
    "DROP INDEX IF EXISTS idx_pay_date",
    "DROP INDEX IF EXISTS idx_pay_date_cycles_currency_money",
};

// Figures an earlier version kept in the institute's file, with the triggers that fed them: nothing
// of ours stays in the file but the log of changes.
void dropKeptFigures(SQLite::Database &db)
{
    if (db.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name GLOB 'kept_*'").getInt() == 0)
        return;
    for (const std::string set : {"kept_money", "kept_report"}) {
        for (const char *table : {"pay", "subscribe", "cycles", "student"})
            for (const char *event : {"INSERT", "DELETE", "UPDATE"})
                db.exec("DROP TRIGGER IF EXISTS " + set + "_" + table + "_" + event);
        db.exec("DROP TABLE IF EXISTS " + set + "_cycles");
        db.exec("DROP TABLE IF EXISTS " + set);
    }
}

void log(const QString &line)
{
    qDebug().noquote() << line;
}

// The threads off the window's thread, joined when the pool goes at exit.
struct OffThreads
{
    QThreadPool pool;
};

OffThreads &offThreads()
{
    static OffThreads threads;
    return threads;
}

// Held beside the shared lock while the program holds its file (the manager is the only one).
ProgramLock &programLock()
{
    static ProgramLock lock;
    return lock;
}

// Another program's commits (the command-line tool's import) are folded in too: PRAGMA data_version
// moves only when another connection committed.
struct OthersWatch
{
    std::unique_ptr<QTimer> timer;
    qint64 dataVersion = -1;
};

OthersWatch &othersWatch()
{
    static OthersWatch watch;
    return watch;
}

} // namespace

CachedStatement::~CachedStatement()
{
    if (m_statement) {
        m_statement->tryReset();
        m_statement->clearBindings();
    }
}

DatabaseManager::DatabaseManager()
{
    // Made first, so the threads outlive the manager, whose close() waits for them at exit.
    offThreads();
}
DatabaseManager::~DatabaseManager()
{
    close();
}

DatabaseManager &DatabaseManager::instance()
{
    static DatabaseManager manager;
    return manager;
}

SQLite::Database &DatabaseManager::database()
{
    if (!m_db)
        m_db = initDatabase();
    return *m_db;
}

QString DatabaseManager::databasePath() const
{
    return Paths::databaseFile();
}

bool DatabaseManager::isOpen() const
{
    return m_db != nullptr;
}

std::unique_ptr<SQLite::Database> DatabaseManager::initDatabase()
{
    const QString path = databasePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        throw DatabaseRefused(OpenProblem::NotAFile, QStringLiteral("%1 is a folder, not a file").arg(path));
    // SQLite would open such a file read-only and every save would fail later; say so now.
    QTemporaryFile probe(QFileInfo(path).absolutePath() + QStringLiteral("/.calvetra-XXXXXX"));
    if (!probe.open() || (QFileInfo::exists(path) && !QFileInfo(path).isWritable()))
        throw DatabaseRefused(OpenProblem::ReadOnly,
                              QStringLiteral("cannot write in %1").arg(QFileInfo(path).absolutePath()));
    probe.close();
    if (m_holdsLock)
        lockFile(path);

    auto db = openFile(path);
    // While the program runs, a commit appends to the write-ahead log instead of syncing the journal
    // and the file several times: a card read costs a fraction of a millisecond instead of tens. An
    // application crash loses nothing; a power cut can lose only the last commits, never the file.
    // close() turns the file back into a plain single file, so copies and restores see one file.
    try {
        db->exec("PRAGMA journal_mode = WAL");
        db->exec("PRAGMA synchronous = NORMAL");
        // Years of attendance and payments: keep the pages the lists and reports walk in memory.
        db->exec("PRAGMA cache_size = -65536");
    } catch (const std::exception &error) {
        log(QStringLiteral("Write-ahead log not enabled: ") + QString::fromUtf8(error.what()));
    }
    if (m_checkpointTimer)
        sqlite3_wal_hook(db->getHandle(), &DatabaseManager::onCommit, this);
    return db;
}

void DatabaseManager::lockFile(const QString &path)
{
    if (m_lock.isHeld() && m_lock.file() == path)
        return;
    // An empty file is what SQLite makes of a new database anyway.
    if (!QFileInfo::exists(path)) {
        QFile create(path);
        if (!create.open(QIODevice::WriteOnly))
            throw DatabaseRefused(OpenProblem::ReadOnly, create.errorString());
    }
    QString why;
    // The command-line tool may be in the middle of a restore or an import: wait for it a little.
    if (!m_lock.lock(path, DatabaseLock::Mode::Shared, kBusyTimeoutMs, &why))
        throw DatabaseRefused(OpenProblem::Locked, why);
    if (!programLock().tryLock(path, &why)) {
        m_lock.release();
        throw DatabaseRefused(OpenProblem::OpenElsewhere, why);
    }
}

int DatabaseManager::onCommit(void *self, sqlite3 *, const char *, int)
{
    static_cast<DatabaseManager *>(self)->m_checkpointTimer->start();
    return SQLITE_OK;
}

void DatabaseManager::setCheckpointWhenIdle(int ms)
{
    if (!m_checkpointTimer) {
        m_checkpointTimer = std::make_unique<QTimer>();
        m_checkpointTimer->setSingleShot(true);
        m_checkpointTimer->callOnTimeout([this] {
            // Readers still on an older snapshot keep part of the log: try again later.
            if (m_db && !checkpoint())
                m_checkpointTimer->start();
        });
        if (m_db)
            sqlite3_wal_hook(m_db->getHandle(), &DatabaseManager::onCommit, this);
        OthersWatch &watch = othersWatch();
        watch.timer = std::make_unique<QTimer>();
        watch.timer->callOnTimeout([this] {
            if (!m_db)
                return;
            try {
                const qint64 version = m_db->execAndGet("PRAGMA data_version").getInt64();
                if (version != othersWatch().dataVersion) {
                    othersWatch().dataVersion = version;
                    if (!checkpoint())
                        m_checkpointTimer->start();
                }
            } catch (const std::exception &error) {
                log(QStringLiteral("Cannot look for other programs' changes: ") + QString::fromUtf8(error.what()));
            }
        });
        watch.timer->start();
    }
    m_checkpointTimer->setInterval(ms);
    othersWatch().timer->setInterval(ms);
}

bool DatabaseManager::checkpoint()
{
    if (!m_db)
        return true;
    try {
        SQLite::Statement query(*m_db, "PRAGMA wal_checkpoint(PASSIVE)");
        if (!query.executeStep())
            return true;
        const int busy = query.getColumn(0).getInt();
        const int logged = query.getColumn(1).getInt();
        const int copied = query.getColumn(2).getInt();
        return busy == 0 && copied >= logged;
    } catch (const std::exception &error) {
        log(QStringLiteral("Checkpoint failed: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

std::unique_ptr<SQLite::Database> DatabaseManager::openFile(const QString &path)
{
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db->setBusyTimeout(kBusyTimeoutMs);
    db->exec("PRAGMA foreign_keys = ON");

    // Nothing below is kept unless all of it succeeds: a failure leaves the file as it was.
    SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::IMMEDIATE);
    const int version = db->execAndGet("PRAGMA user_version").getInt();
    if (version > kSchemaVersion) {
        // A newer version of this program keeps the institute's tables; a file without them only
        // carries a number in the same place.
        const bool ours =
            db->execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                           "('student', 'classes', 'courses', 'attendance', 'pay')")
                .getInt() == 5;
        if (!ours)
            throw DatabaseRefused(OpenProblem::Foreign,
                                  QStringLiteral("%1 is a database of another program (schema version %2)")
                                      .arg(path)
                                      .arg(version));
        throw DatabaseRefused(OpenProblem::Newer,
                              QStringLiteral("%1 has schema version %2; this program knows up to %3")
                                  .arg(path)
                                  .arg(version)
                                  .arg(kSchemaVersion));
    }
    if (version == 0) {
        // Only a new (empty) file becomes an institute; tables of another program are never touched.
        if (db->execAndGet("SELECT COUNT(*) FROM sqlite_master").getInt() > 0)
            throw DatabaseRefused(OpenProblem::Foreign,
                                  QStringLiteral("%1 is a database of another program").arg(path));
        _createTables(*db);
        _updateClassTitles(*db);
    } else {
        upgrade(*db, version);
    }
    createIndexes(*db);
    addMissingLevels(*db);
    db->exec(audit::kCreateTable);
    dropKeptFigures(*db);
    if (version < kSchemaVersion)
        db->exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    transaction.commit();
    return db;
}

bool isAtLayout(const QString &path)
{
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        db.setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
        SQLite::Transaction read(db, SQLite::TransactionBehavior::DEFERRED);
        if (db.execAndGet("PRAGMA user_version").getInt() != DatabaseManager::kSchemaVersion)
            return false;
        SQLite::Statement named(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = ?");
        auto exists = [&named](const std::string &name) {
            named.reset();
            named.bind(1, name);
            return named.executeStep() && named.getColumn(0).getInt() > 0;
        };
        // The name of each index statement: after "EXISTS ", before " ON".
        auto indexName = [](const std::string &sql) {
            const size_t from = sql.find("EXISTS ") + 7;
            return sql.substr(from, sql.find(" ON ") - from);
        };
        if (!exists("audit_log") || db.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name GLOB 'kept_*'").getInt())
            return false;
        for (const char *sql : kCreateIndexes)
            if (!exists(indexName(sql)))
                return false;
        for (const char *sql : kDropIndexes)
            if (exists(std::string(sql).substr(std::string("DROP INDEX IF EXISTS ").size())))
                return false;
        SQLite::Statement level(db, "SELECT 1 FROM classes WHERE class_id = ?");
        for (const Level &each : listOffline::dataClassSchool()) {
            level.reset();
            level.bind(1, each.class_id.toInt());
            if (!level.executeStep())
                return false;
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void DatabaseManager::_createTables(SQLite::Database &db)
{
    for (const char *sql : kCreateTables) {
        db.exec(sql);
        if (QByteArrayView(sql).startsWith("CREATE TABLE classes")) {
            SQLite::Statement insert(db, "INSERT INTO classes (class_id, class_title, createdate) VALUES (?, ?, ?)");
            for (const SeedClass &seed : kSeedClasses) {
                insert.bind(1, seed.id);
                insert.bind(2, seed.title);
                insert.bind(3, seed.createdate);
                insert.exec();
                insert.reset();
            }
        }
    }
    db.exec(kCreateExpenses);
}

void DatabaseManager::_updateClassTitles(SQLite::Database &db)
{
    try {
        const LevelList levels = listOffline::dataClassSchoolLanguage();
        db.exec("DELETE FROM classes");
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO classes (class_id, class_title) VALUES (?, ?)");
        for (const Level &level : levels) {
            insert.bind(1, level.class_id.toInt());
            insert.bind(2, level.class_title.toStdString());
            insert.exec();
            insert.reset();
            log(QStringLiteral("Inserted class ") + level.class_id + QStringLiteral(": ") + level.class_title);
        }
        log(QStringLiteral("Successfully updated database with ") + QString::number(levels.size()) +
            QStringLiteral(" classes"));
    } catch (const std::exception &error) {
        // A new file without its levels is no use: start-up reports it and the file stays empty.
        log(QStringLiteral("Error updating database: ") + QString::fromUtf8(error.what()));
        throw;
    }
}

void DatabaseManager::upgrade(SQLite::Database &db, int fromVersion)
{
    if (fromVersion < 2) {
        db.exec("ALTER TABLE teachers ADD COLUMN phone TEXT");
        db.exec("ALTER TABLE teachers ADD COLUMN address TEXT");
        db.exec("ALTER TABLE teachers ADD COLUMN specialty TEXT");
        db.exec("ALTER TABLE teachers ADD COLUMN qualifications TEXT");
        db.exec("ALTER TABLE cycles ADD COLUMN title TEXT");
        db.exec("ALTER TABLE cycles ADD COLUMN duration TEXT");
        db.exec("ALTER TABLE cycles ADD COLUMN startDate TEXT");
        db.exec("ALTER TABLE cycles ADD COLUMN endDate TEXT");
        db.exec("ALTER TABLE student ADD COLUMN isLeft INTEGER");
        db.exec("ALTER TABLE student ADD COLUMN leftDate TEXT");
        db.exec(kCreateExpenses);
        log(QStringLiteral("ALTER TABLE v2 is Done"));
        log(QStringLiteral("Create Expenses is Done"));
    }
    if (fromVersion < 3) {
        db.exec("ALTER TABLE student ADD COLUMN isSingle INTEGER DEFAULT 1");
        db.exec("ALTER TABLE student ADD COLUMN isGraduate INTEGER");
        db.exec("ALTER TABLE student ADD COLUMN graduateDate TEXT");
        log(QStringLiteral("ALTER TABLE v3 is Done"));
    }
    if (fromVersion < 4) {
        db.exec("ALTER TABLE cycles ADD COLUMN day TEXT");
        db.exec("ALTER TABLE cycles ADD COLUMN time_start TEXT");
        db.exec("ALTER TABLE cycles ADD COLUMN time_end TEXT");
        log(QStringLiteral("ALTER TABLE v4 is Done"));
    }
}

void DatabaseManager::createIndexes(SQLite::Database &db)
{
    for (const char *sql : kCreateIndexes)
        db.exec(sql);
    for (const char *sql : kDropIndexes)
        db.exec(sql);
}

void DatabaseManager::addMissingLevels(SQLite::Database &db)
{
    // Students saved in a level the table lacks would be refused by the foreign key.
    SQLite::Statement insert(db, "INSERT OR IGNORE INTO classes (class_id, class_title) VALUES (?, ?)");
    for (const Level &level : listOffline::dataClassSchool()) {
        insert.bind(1, level.class_id.toInt());
        insert.bind(2, level.class_title.toStdString());
        insert.exec();
        insert.reset();
    }
}

QThreadPool &offThreadPool()
{
    return offThreads().pool;
}

void DatabaseManager::close()
{
    offThreads().pool.waitForDone();
    m_statements.clear();
    if (m_db) {
        // Folds the log into the file and removes it; harmless when another connection holds it.
        try {
            m_db->exec("PRAGMA journal_mode = DELETE");
        } catch (const std::exception &error) {
            log(QStringLiteral("Write-ahead log kept: ") + QString::fromUtf8(error.what()));
        }
    }
    m_db.reset();
}

CachedStatement DatabaseManager::cachedStatement(const char *sql)
{
    SQLite::Database &db = database();
    auto &slot = m_statements[sql];
    if (!slot)
        slot = std::make_unique<SQLite::Statement>(db, sql);
    return CachedStatement(*slot);
}

void DatabaseManager::deleteDatabase()
{
    // Windows refuses to delete a file that is still open; the next opening locks the new file.
    m_lock.release();
    programLock().release();
    try {
        const QString path = databasePath();
        if (QFile::exists(path)) {
            if (!QFile::remove(path))
                throw std::runtime_error(QFile(path).errorString().toStdString());
            log(QStringLiteral("تم حذف قاعدة البيانات بنجاح."));
        } else {
            log(QStringLiteral("قاعدة البيانات غير موجودة."));
        }
    } catch (const std::exception &error) {
        log(QStringLiteral("خطأ في حذف قاعدة البيانات: ") + QString::fromUtf8(error.what()));
    }
}

Rows DatabaseManager::_toList(SQLite::Statement &query)
{
    Rows rows;
    const int count = query.getColumnCount();
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(query.getColumnName(i));
    while (query.executeStep()) {
        Row row;
        for (int i = 0; i < count; ++i) {
            const SQLite::Column column = query.getColumn(i);
            switch (column.getType()) {
            case SQLITE_INTEGER:
                row.insert(names.at(i), static_cast<qint64>(column.getInt64()));
                break;
            case SQLITE_FLOAT:
                row.insert(names.at(i), column.getDouble());
                break;
            case SQLITE_TEXT:
                row.insert(names.at(i), QString::fromUtf8(column.getText(), column.getBytes()));
                break;
            case SQLITE_BLOB:
                row.insert(names.at(i),
                           QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes()));
                break;
            default:
                row.insert(names.at(i), QVariant());
                break;
            }
        }
        rows.append(row);
    }
    return rows;
}

int DatabaseManager::_changes(SQLite::Database &db)
{
    return db.execAndGet("SELECT changes() AS c").getInt();
}

} // namespace calvetra
