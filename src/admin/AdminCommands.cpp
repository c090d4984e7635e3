/*
 * Turns a calvetra-admin command line into one housekeeping action on the database and returns its
 * exit code. run() has parse() read the arguments, sets the database path and the level list the
 * commands rely on, then looks the command up in kCommandHelp and calls its function. The
 * functions share the path in Paths::databaseFile() and write to the two streams they are given.
 * Most reads go through openForReading(), while restore and import-names take a DatabaseLock
 * before they use the program's shared connection, so neither runs into a replacement of the file.
 */
#include "AdminCommands.h"

#include "app/Paths.h"
#include "app/Version.h"
#include "audit/AuditTrail.h"
#include "audit/MoneyCheck.h"
#include "backup/AutoBackup.h"
#include "backup/BackupService.h"
#include "db/DatabaseLock.h"
#include "db/DatabaseManager.h"
#include "db/FileLayout.h"
#include "export/TableExport.h"
#include "generate/InstituteGenerator.h"
#include "levels/listOffline.h"
#include "settings/Preferences.h"
#include "store/StudentSearch.h"
#include "store/InputRules.h"
#include "store/StudentsImport.h"
#include "text/SafeFileName.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <cstdio>
#include <sqlite3.h>

namespace calvetra::admin {

namespace {

// Goes to the output stream for a plain --help and to the error stream when the command is missing
// or unknown. It is a raw string, so its line breaks and columns print exactly as typed here. A
// new command or option has to be added here, in kCommandHelp and in the option tables below,
// since none of them is built from another.
const char *const kToolHelp = R"(calvetra-admin: housekeeping for Calvetra's database.

Usage: calvetra-admin [--db PATH] COMMAND [ARGS]

Commands:
  backup FILE          write a consistent copy of the database to FILE (safe while the program runs)
  restore FILE [--allow-broken-references]
                       replace the database by FILE after checking it; a safety copy is kept
  check                integrity, foreign keys, schema version and rows per table
  export --out DIR [TABLE...] | export --xlsx FILE [TABLE...]
                       write every table (or the named ones) as UTF-8 CSV files, or as the sheets
                       of one Excel workbook
  import-names FILE --level ID --section A..E --shift صباحي|مسائي [--gender ذكر|أنثى]
                       add one student per line of FILE, all or none
  make-institute --size small|large|stress|crowd|decade [--seed N] --out FILE
                       generate an institute for trying the program or measuring it
  find TEXT            the students a search for TEXT finds, as the program's search boxes do
  log [--since DATE] [--kind KIND] [--csv]
                       the record of changes, newest first, as text or as CSV
  backups [--folder DIR]
                       the program's automatic copies, newest first, each with its check

Options:
  --db PATH            work on PATH instead of the program's own database
  --help               this text; COMMAND --help for one command
  --version            the version of this tool

Options take their value as --name VALUE or --name=VALUE, before or after the command.

Exit codes: 0 done, 1 refused or failed, 2 wrong usage.
)";

// One row of the table that both names the commands run() accepts and holds the text each prints
// for its own --help.
struct CommandHelp
{
    // Compared with the typed command letter for letter, case included.
    const char *name;
    const char *text;
};

// The order matters: the command functions pick their usage text by position (backup 0, restore 1,
// check 2, export 3, import-names 4, make-institute 5, find 6, log 7). A row inserted in the
// middle would make the later ones print another command's text, so a new one belongs at the end.
// run() also walks this table to decide whether a command exists.
const CommandHelp kCommandHelp[] = {
    {"backup", "Usage: calvetra-admin [--db PATH] backup FILE\n"
               "Writes a consistent copy of the database to FILE through SQLite's online backup, with every\n"
               "committed change. The copy is checked, then renamed over FILE: a failure leaves FILE as it was.\n"},
    {"restore", "Usage: calvetra-admin [--db PATH] restore FILE [--allow-broken-references]\n"
                "Checks FILE (integrity, schema version, the program's tables, foreign keys) and the free space,\n"
                "keeps a safety copy of the current database in its safety folder, then puts FILE's data in\n"
                "place, upgraded if older, together with its record in the log of changes. FILE itself is never\n"
                "changed. A FILE with rows that refer to missing rows is refused unless\n"
                "--allow-broken-references is given; the log records that choice. Refused while the program\n"
                "has the database open. A refusal changes no file.\n"},
    {"check", "Usage: calvetra-admin [--db PATH] check\n"
              "Runs PRAGMA integrity_check and foreign_key_check, shows the schema version and the rows of\n"
              "every table, and checks the log of changes: every record verifies (none changed, removed or\n"
              "written by hand) up to the last one this computer saw committed, which it keeps with the\n"
              "program's preferences (a file from elsewhere is said so and anchored from now on). Every\n"
              "payment and expense row must equal what the log last recorded for it; rows older than the\n"
              "log are counted. Exit 1 when anything is wrong.\n"},
    {"export", "Usage: calvetra-admin [--db PATH] export --out DIR [TABLE...]\n"
               "       calvetra-admin [--db PATH] export --xlsx FILE [TABLE...]\n"
               "Writes each table as DIR/TABLE.csv: UTF-8 with a byte-order mark, a header row, values\n"
               "quoted when they hold a comma, a quote or a line break.\n"
               "With --xlsx, writes one Excel workbook FILE instead, a sheet per table read in one snapshot:\n"
               "texts (phones, card codes) as text, amounts and other numbers as numbers, the stored times\n"
               "as dates and times of this computer's zone, NULL as an empty cell.\n"},
    {"import-names", "Usage: calvetra-admin [--db PATH] import-names FILE --level ID --section A..E\n"
                     "                      --shift صباحي|مسائي [--gender ذكر|أنثى]\n"
                     "Adds one student per non-empty line of FILE (trimmed) to one level, section and shift,\n"
                     "in one transaction: all lines or none. FILE is UTF-8 (with or without BOM), UTF-16 with\n"
                     "BOM or Windows-1256; a UTF-8 file with lines that are not valid UTF-8 is refused, naming\n"
                     "them. Names are kept up to 100 characters, without bidirectional control characters.\n"
                     "Safe while the program runs: it sees the new students within a few seconds.\n"},
    {"make-institute", "Usage: calvetra-admin make-institute --size small|large|stress|crowd|decade [--seed N] "
                       "--out FILE\n"
                       "Generates a new database file; the same seed gives the same file. \"crowd\" has\n"
                       "100,000 students; \"decade\" is ten years of a large institute (100,000 students,\n"
                       "1,000,000 payments, 15,000,000 attendance rows; a few minutes and some gigabytes).\n"},
    {"find", "Usage: calvetra-admin [--db PATH] find TEXT\n"
             "Lists the students that TEXT finds, one per line: id, name, class and phones, separated by\n"
             "tabs, by name. Hamza, ة/ه, ى/ي and diacritics do not matter; every word of TEXT must occur in\n"
             "the name, anywhere and in any order; digits also find phones and card codes. Exit 1 when none\n"
             "is found.\n"},
    {"log", "Usage: calvetra-admin [--db PATH] log [--since DATE] [--kind KIND] [--csv]\n"
            "Lists the record of changes, newest first: id, time, kind, description, values before and\n"
            "after (JSON), separated by tabs. Times are this computer's, yyyy-MM-dd HH:mm:ss, the times\n"
            "among the values too. --csv writes the records exactly as stored instead (UTF-8 CSV, times in\n"
            "UTC, with their hashes). DATE is yyyy-MM-dd, a day of this computer's calendar. KIND is one of:\n"
            "  payment-added payment-deleted expense-added expense-changed expense-deleted cycle-changed\n"
            "  subscription-added subscription-deleted attendance-deleted student-deleted student-moved\n"
            "  students-moved students-merged student-graduated student-free degree-deleted settings-saved\n"
            "  import restore wipe backup\n"
            "Warns on the error stream when the log does not verify (see `check`).\n"},
    {"backups", "Usage: calvetra-admin backups [--folder DIR]\n"
                "Lists the automatic copies in the folder the program writes them to (or DIR), newest first:\n"
                "file, time, size in bytes, students, payments and the result of its check (integrity,\n"
                "schema version, the program's tables, foreign keys), separated by tabs. A copy this computer\n"
                "did not write is marked \"not ours\": the program never removes it. Reads the copies only.\n"
                "Exit 1 when a copy fails its check or there is none.\n"},
};

// The arguments of one command: positional values and --name value options.
struct Parsed
{
    // Starts with the command itself, which run() takes off; the command functions see only the
    // arguments after it.
    QStringList positional;
    // Keyed by the option's name without dashes. A missing key means the option was not given,
    // which is how the commands tell a default from a value.
    QMap<QString, QString> options;
    bool help = false;
    // The parser's complaint, empty when the line could be read. The other fields are filled even
    // when this is set, so run() can still answer --version or --help.
    QString error;
};

// Options taking a value, and switches (stored as "yes"); every command reads them from one table.
const char *const kValued[] = {"db",   "out",  "xlsx", "level", "section", "shift",
                               "gender", "size", "seed", "since", "kind",    "folder"};
// A switch counts by its presence alone; commands test for the key and do not look at the "yes".
const char *const kSwitches[] = {"csv", "allow-broken-references"};

// The command line as QCommandLineParser reads it: `--opt value` and `--opt=value`, options before or
// after the command, `--` ending the options. The command is the first positional value.
Parsed parse(const QStringList &args)
{
    // parse() only collects: it prints nothing and refuses nothing, and leaves the choice between
    // help, version, an error and a command to run(). Options are not tied to commands here, so
    // the parser takes a known option with whichever command it stands.
    QCommandLineParser parser;
    // Reads "-help" as the option "help". In Qt's default mode the same text would be the four
    // short options h, e, l and p, and three of them do not exist.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    for (const char *name : kValued)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char *name : kSwitches)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    // parse() of QCommandLineParser is used and not process(), because process() would print its
    // own message and end the application on an error. Here the error text is kept and the exit
    // code stays with run().
    Parsed parsed;
    // QCommandLineParser takes the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("calvetra-admin")} + args))
        parsed.error = parser.errorText();
    // Read after a failed parse as well, so "check --help --wrong" still shows the help of check.
    parsed.help = parser.isSet(help);
    if (parser.isSet(version))
        parsed.options.insert(QStringLiteral("version"), QStringLiteral("yes"));
    // Copies the options that were given and no others, so that contains() and value() with a
    // default work in the commands. When an option is repeated, the parser hands back its last
    // value: "--seed 1 --seed 7" gives 7.
    for (const char *name : kValued) {
        const QString key = QString::fromLatin1(name);
        if (parser.isSet(key))
            parsed.options.insert(key, parser.value(key));
    }
    for (const char *name : kSwitches) {
        if (parser.isSet(QString::fromLatin1(name)))
            parsed.options.insert(QString::fromLatin1(name), QStringLiteral("yes"));
    }
    // With "--db x.db find Ali" this is "find", "Ali": the value of --db has been taken out, which
    // is why options may stand before the command.
    parsed.positional = parser.positionalArguments();
    return parsed;
}

// A text cell that a spreadsheet would run as a formula is kept as text.
QString neutralised(const QString &value)
{
    // A spreadsheet takes a cell that begins with one of these for a formula, or drops a leading
    // tab or return and then does so. The apostrophe in front turns "=1+2" into "'=1+2". Callers
    // pass text values only: a number such as -5 would otherwise become the text "'-5".
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!value.isEmpty() && kFormulaStarts.contains(value.front()))
        return QLatin1Char('\'') + value;
    return value;
}

// Quotes a field only when a comma, a quote or a line break would otherwise split or end it, and
// doubles the quotes inside. The value a,"b" becomes "a,""b""", and a plain name passes unchanged.
// neutralised() has to run before this, since afterwards the first character may be the opening
// quote.
QString quoteCsv(const QString &value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) &&
        !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Lists the tables that check counts and export offers, by name. A table left out here cannot be
// exported by naming it either, because export compares the names it is given with this list.
// SQLite's own tables are left out by their prefix.
QStringList tablesOf(SQLite::Database &db)
{
    QStringList tables;
    // The kept sums and figures are the program's own, no data of the institute.
    SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                "AND name NOT GLOB 'kept_*' ORDER BY name");
    // Each row is one table name. An empty database gives an empty list, which is not an error
    // here.
    while (query.executeStep())
        tables << QString::fromUtf8(query.getColumn(0).getText());
    return tables;
}

// A table name is only ever put into SQL after it was found in the file's own list.
std::string quotedName(const QString &table)
{
    // Table names cannot be bound as parameters, so the name is put between double quotes, with
    // quotes inside doubled: a"b becomes "a""b". That also keeps names with spaces or SQL keywords
    // usable.
    QString name = table;
    name.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QString(QLatin1Char('"') + name + QLatin1Char('"')).toStdString();
}

// Called before a command opens the file, so that a mistyped --db gives a plain message with the
// path that was tried. Restore does not call it, because it may also fill a path where no database
// exists yet.
bool databaseExists(QTextStream &err)
{
    if (QFile::exists(Paths::databaseFile()))
        return true;
    err << "No database at " << Paths::databaseFile() << "\n";
    return false;
}

// Holds the database for a command that writes it. A replacement of the whole file (Exclusive)
// is refused while the program has it open, whatever path it or this command used to reach it;
// transactions of rows (Shared) go side by side with the program and wait only for a replacement.
// A missing file is held by nobody.
bool holdDatabase(DatabaseLock &lock, DatabaseLock::Mode mode, QTextStream &err)
{
    // The lock belongs to the caller and has to stay in scope for as long as the caller writes;
    // this function only acquires it. True for a missing file means there was nothing to lock, so
    // a caller that needs the file checks databaseExists() first.
    const QString file = Paths::databaseFile();
    if (!QFileInfo::exists(file) || lock.tryLock(file, mode))
        return true;
    // The two modes are refused for opposite reasons, hence two messages: an exclusive request
    // fails because somebody uses the file, a shared one because somebody is replacing it.
    if (mode == DatabaseLock::Mode::Exclusive)
        err << "Calvetra has " << file << " open; close the program first. Nothing was changed.\n";
    else
        err << file << " is being replaced by a restore; try again when it is done. Nothing was changed.\n";
    return false;
}

// The database for reading. Opened for writing where the file allows, so a journal or log left by
// a crash is applied first; waits for a busy writer like the program does.
std::unique_ptr<SQLite::Database> openForReading(QTextStream &err)
{
    // Returns null after printing the reason, so callers only have to return Refused. The
    // connection is separate from the one DatabaseManager shares.
    const QString file = Paths::databaseFile();
    try {
        // OPEN_READWRITE without OPEN_CREATE: a file that has vanished since the check is an error
        // and not a new empty database.
        auto db = std::make_unique<SQLite::Database>(file.toStdString(), SQLite::OPEN_READWRITE);
        db->setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
        // SQLite opens files lazily, so a damaged file, a leftover journal or a file that is no
        // database shows up only at the first read. This small query forces that read inside the
        // try block, after the busy timeout is set, so the failure gets its message here and not
        // in the middle of a command.
        db->execAndGet("SELECT count(*) FROM sqlite_master");
        return db;
    } catch (const SQLite::Exception &error) {
        // Reading should not need write access, except when a journal or log has to be applied
        // first. This code therefore gets its own advice, while other errors print SQLite's text.
        if (error.getErrorCode() == SQLITE_READONLY)
            err << file << " was left mid-write by a crash and this account cannot write "
                << QFileInfo(file).absolutePath() << " to finish it. Start Calvetra once, or run this command as a "
                << "user who can write that folder.\n";
        else
            err << "Cannot read the database: " << QString::fromUtf8(error.what()) << "\n";
    }
    return nullptr;
}

// Copies the database, then tries to note the copy in the log of changes. The exit code depends on
// the copy alone: when the note is skipped because a restore holds the file or its layout is
// older, the command still ends with Done. The note is written after the copy, so the copy does
// not contain it.
int commandBackup(const Parsed &p, QTextStream &out, QTextStream &err)
{
    if (p.positional.size() != 1) {
        err << kCommandHelp[0].text;
        return Usage;
    }
    if (!databaseExists(err))
        return Refused;
    // Made absolute so that the messages and the log record name the file independently of the
    // directory the command was started in.
    const QString destination = QFileInfo(p.positional.first()).absoluteFilePath();
    // Checked before anything is written, because the finished copy is renamed over its
    // destination and would take the place of the live file or of a journal that belongs to it.
    if (BackupService::isLiveFileOrSidecar(destination)) {
        err << "The backup cannot replace the database itself or SQLite's files beside it.\n";
        return Refused;
    }
    try {
        // Damage is caught apart from other failures because the advice differs: trying again does
        // not help when the source itself is broken.
        BackupService::copyDatabase(Paths::databaseFile(), destination);
    } catch (const DamagedDatabase &error) {
        err << "The database is damaged, so no backup was written (" << QString::fromUtf8(error.what()) << ").\n"
            << "An earlier file at " << destination << " was left as it was. Run `calvetra-admin check` for "
            << "details, and restore the last sound backup with `calvetra-admin restore FILE`.\n";
        return Refused;
    } catch (const std::exception &error) {
        err << "Backup failed: " << QString::fromUtf8(error.what()) << "\n";
        return Refused;
    }
    out << "Backup written: " << destination << "\n";
    // The database's own log tells of the backup, unless a restore is replacing it right now or
    // recording it would first bring an older file to this version's layout: a backup changes
    // nothing else in the file it copies.
    DatabaseLock lock;
    // The order of the tests counts: the layout is looked at only once the shared lock is held, so
    // a restore cannot swap the file between the test and the record. The lock stays in scope
    // until the function returns, past the closing of the connection.
    if (lock.tryLock(Paths::databaseFile(), DatabaseLock::Mode::Shared) &&
        isAtLayout(Paths::databaseFile())) {
        BackupService::recordBackup(destination);
        DatabaseManager::instance().close();
    }
    return Done;
}

// "pay (2), attendance (1)" for the terminal.
QString brokenTables(const QList<BrokenReference> &broken)
{
    QStringList parts;
    for (const BrokenReference &each : broken)
        parts << QStringLiteral("%1 (%2)").arg(each.table).arg(each.rows);
    return parts.join(QStringLiteral(", "));
}

// Binary megabytes with one decimal: 1572864 bytes are 1572864 / 1048576 = "1.5 MB".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// Takes the exclusive lock, leaves the checking and swapping to BackupService::restore() and turns
// its outcome into a message. Only the status Done gives exit code 0; the other cases break out of
// the switch to the Refused at the end, including a restore that was rolled back.
int commandRestore(const Parsed &p, QTextStream &out, QTextStream &err)
{
    if (p.positional.size() != 1) {
        err << kCommandHelp[1].text;
        return Usage;
    }
    // Declared before the service, so it is destroyed after it: the exclusive hold covers the
    // whole restore and the closing of the shared connection.
    DatabaseLock lock;
    if (!holdDatabase(lock, DatabaseLock::Mode::Exclusive, err))
        return Refused;
    const bool allowBroken = p.options.contains(QStringLiteral("allow-broken-references"));
    BackupService service;
    const BackupOutcome outcome = service.restore(QFileInfo(p.positional.first()).absoluteFilePath(), allowBroken);
    // Closed whatever the outcome was, and before the lock goes, so this process does not keep the
    // database open once others may use it.
    DatabaseManager::instance().close();
    switch (outcome.status) {
    case BackupStatus::Done:
        if (!outcome.broken.isEmpty())
            out << "Restored with " << brokenRows(outcome.broken) << " rows that refer to missing rows ("
                << brokenTables(outcome.broken) << "), as asked; the log of changes records it.\n";
        // An empty path means no safety copy was made, so the message names the database that was
        // filled instead.
        if (outcome.path.isEmpty())
            out << "Restored into " << Paths::databaseFile() << ".\n";
        else
            out << "Restored. The previous database was kept as " << outcome.path << "\n";
        return Done;
    case BackupStatus::InvalidFile:
        err << "Not a valid Calvetra backup: " << outcome.detail << "\nNothing was changed.\n";
        break;
    case BackupStatus::BrokenReferences:
        err << "The backup has " << brokenRows(outcome.broken) << " rows that refer to rows that do not exist: "
            << brokenTables(outcome.broken) << ".\nNothing was changed. To restore it anyway, run the command "
            << "again with --allow-broken-references.\n";
        break;
    case BackupStatus::NoSpace:
        err << "Not enough free space: the restore needs " << megabytes(outcome.neededBytes) << " and "
            << megabytes(outcome.freeBytes) << " are free (" << outcome.detail
            << ").\nNothing was changed; the current database is as it was.\n";
        break;
    case BackupStatus::SameAsLive:
        err << "That file is the database itself; nothing changed.\n";
        break;
    case BackupStatus::RolledBack:
        err << "Restore failed, the previous data is back in place: " << outcome.detail << "\n";
        break;
    // The one case in which the live database may not be usable afterwards. The message therefore
    // gives the path of the kept data and the exact command that brings it back.
    case BackupStatus::Failed:
        err << "Restore failed and the previous data could not be put back: " << outcome.detail << "\n"
            << "The previous data is kept in " << outcome.path << "; restore it with `calvetra-admin restore "
            << outcome.path << "`.\n";
        break;
    // Statuses without a case of their own come here, so a new status that leaves changed data
    // behind needs its own case: this text says that nothing was changed.
    default:
        err << "Restore refused, nothing was changed; the current database is as it was: " << outcome.detail
            << "\n";
        break;
    }
    return Refused;
}

// The log of changes holds every record as it was written, none changed, none removed, up to the last
// one this computer saw committed; and the money rows are what the log last recorded for them.
bool checkLogChain(SQLite::Database &db, QTextStream &out)
{
    // Prints both reports whatever the first one says, and returns true only when the chain is
    // intact and the money rows agree. The anchor line is information and does not change the
    // result by itself.
    const audit::ChainReport report = audit::verifyChain(db);
    out << "log of changes: " << report.english() << "\n";
    const QString anchor = report.anchorEnglish();
    if (!anchor.isEmpty())
        out << "log anchor: " << anchor << "\n";
    const audit::MoneyReport money = audit::compareMoney(db);
    for (const audit::MoneyDifference &difference : money.differences)
        out << "money against the log: " << difference.english() << "\n";
    out << "money against the log: " << (money.sound() ? QStringLiteral("ok") : QStringLiteral("PROBLEMS"))
        << " (" << money.compared << " rows compared, " << money.differences.size() << " differ";
    // Rows older than the log have nothing to be compared with, so they are counted for the reader
    // but do not make the result a problem.
    if (money.older > 0)
        out << ", " << money.older << " rows older than the log not compared";
    out << ")\n";
    return report.intact() && money.sound();
}

// Runs its checks one after the other and goes on after a failed one, so a single run shows every
// kind of problem. Findings go to the output stream as the report; the error stream is for a
// database that could not be read to the end. Both ways end with exit code 1.
int commandCheck(const Parsed &p, QTextStream &out, QTextStream &err)
{
    if (!p.positional.isEmpty()) {
        err << kCommandHelp[2].text;
        return Usage;
    }
    if (!databaseExists(err))
        return Refused;
    // Each check may turn this to false and none turns it back.
    bool sound = true;
    const std::unique_ptr<SQLite::Database> opened = openForReading(err);
    if (!opened)
        return Refused;
    SQLite::Database &db = *opened;
    try {
        // SQLite answers with the single row "ok" or with one row per problem, so the rows that
        // are not "ok" are the problems.
        SQLite::Statement integrity(db, "PRAGMA integrity_check");
        QStringList problems;
        while (integrity.executeStep()) {
            const QString line = QString::fromUtf8(integrity.getColumn(0).getText());
            if (line != QLatin1String("ok"))
                problems << line;
        }
        out << "integrity_check: " << (problems.isEmpty() ? QStringLiteral("ok") : problems.join(QStringLiteral("; ")))
            << "\n";
        sound = sound && problems.isEmpty();

        // Each row is one broken reference: the table, the row's id and the table it points to, in
        // columns 0 to 2. The fourth column, the number of the foreign key, is not printed.
        SQLite::Statement keys(db, "PRAGMA foreign_key_check");
        int broken = 0;
        while (keys.executeStep()) {
            ++broken;
            out << "foreign key: " << keys.getColumn(0).getText() << " row " << keys.getColumn(1).getInt64()
                << " refers to a missing " << keys.getColumn(2).getText() << "\n";
        }
        out << "foreign_key_check: " << (broken == 0 ? QStringLiteral("ok") : QString::number(broken) + " broken")
            << "\n";
        sound = sound && broken == 0;

        const int version = db.execAndGet("PRAGMA user_version").getInt();
        out << "schema version: " << version << "\n";
        // Version 0 is what SQLite reports for a file in which no version was ever set, and a
        // number above kSchemaVersion comes from a newer program. Older versions from 1 up are
        // accepted.
        if (version < 1 || version > DatabaseManager::kSchemaVersion) {
            out << "unexpected schema version\n";
            sound = false;
        }
        for (const QString &table : tablesOf(db)) {
            const qint64 rows = db.execAndGet("SELECT COUNT(*) FROM " + quotedName(table)).getInt64();
            out << table << ": " << rows << "\n";
        }
        // The call stands on the left of && on purpose: with "sound && checkLogChain(...)" an
        // earlier problem would skip the log check and its lines would be missing from the report.
        sound = checkLogChain(db, out) && sound;
    } catch (const std::exception &error) {
        err << "Cannot read the database: " << QString::fromUtf8(error.what()) << "\n";
        return Refused;
    }
    out << (sound ? "OK\n" : "PROBLEMS FOUND\n");
    return sound ? Done : Refused;
}

// Writes the tables either as one workbook or as a CSV file each, after every requested name was
// found in the database. The CSV files are committed one by one: if the third table fails, the
// files of the first two are already in place and the command still returns Refused.
int commandExport(const Parsed &p, QTextStream &out, QTextStream &err)
{
    const QString dir = p.options.value(QStringLiteral("out"));
    const QString workbook = p.options.value(QStringLiteral("xlsx"));
    // True when both options are missing or both are given; exactly one of --out and --xlsx is
    // wanted.
    if (dir.isEmpty() == workbook.isEmpty()) {
        err << kCommandHelp[3].text;
        return Usage;
    }
    if (!databaseExists(err))
        return Refused;
    const std::unique_ptr<SQLite::Database> opened = openForReading(err);
    if (!opened)
        return Refused;
    SQLite::Database &db = *opened;
    try {
        const QStringList tables = tablesOf(db);
        // The names are checked in full before the first file is written, so one misspelt table
        // leaves nothing behind. The check is also what allows the names to go into the SQL text
        // below.
        QStringList wanted = p.positional.isEmpty() ? tables : p.positional;
        for (const QString &table : wanted) {
            if (!tables.contains(table)) {
                err << "No table named " << table << "\n";
                return Refused;
            }
        }
        if (!workbook.isEmpty()) {
            QString error;
            // The counts come back in the order of wanted, which is why the loop below pairs them
            // by index.
            const std::optional<QList<qint64>> counts = xlsx::exportTables(db, wanted, workbook, &error);
            if (!counts) {
                err << "Cannot write " << workbook << ": " << error << "\n";
                return Refused;
            }
            for (int i = 0; i < wanted.size(); ++i)
                out << wanted.at(i) << ": " << counts->at(i) << " rows\n";
            return Done;
        }
        QDir().mkpath(dir);
        for (const QString &table : wanted) {
            SQLite::Statement query(db, "SELECT * FROM " + quotedName(table));
            // QSaveFile writes to a temporary file and replaces the target at commit(). Leaving
            // this block early, by a return or an exception, keeps an older CSV of the same name
            // as it was.
            QSaveFile file(QDir(dir).filePath(safeFileName(table + QStringLiteral(".csv"))));
            if (!file.open(QIODevice::WriteOnly)) {
                err << "Cannot write " << file.fileName() << "\n";
                return Refused;
            }
            QByteArray data("\xEF\xBB\xBF"); // so spreadsheets read the Arabic as UTF-8
            QStringList header;
            // Taken from the statement before the first step, so an empty table still gets a file
            // with its header row.
            for (int i = 0; i < query.getColumnCount(); ++i)
                header << quoteCsv(QString::fromUtf8(query.getColumnName(i)));
            data += header.join(QLatin1Char(',')).toUtf8() + "\r\n";
            qint64 rows = 0;
            while (query.executeStep()) {
                QStringList fields;
                for (int i = 0; i < query.getColumnCount(); ++i) {
                    // Only stored text is neutralised; numbers keep their minus sign. Text is read
                    // with its byte count, so a zero byte inside does not cut it short. NULL
                    // leaves the value empty, and in the CSV it looks the same as an empty text.
                    const SQLite::Column column = query.getColumn(i);
                    QString value;
                    if (column.isText())
                        value = neutralised(QString::fromUtf8(column.getText(), column.getBytes()));
                    else if (!column.isNull())
                        value = QString::fromUtf8(column.getText());
                    fields << quoteCsv(value);
                }
                data += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
                ++rows;
            }
            file.write(data);
            // A failed write is remembered by QSaveFile and makes commit() return false, so
            // testing here covers the write above as well.
            if (!file.commit()) {
                err << "Cannot write " << file.fileName() << "\n";
                return Refused;
            }
            out << table << ": " << rows << " rows\n";
        }
    } catch (const std::exception &error) {
        err << "Export failed: " << QString::fromUtf8(error.what()) << "\n";
        return Refused;
    }
    return Done;
}

// Checks the options, then the file, then the database, and writes only when all of them pass. The
// cheap checks come first, so a wrong option or a badly encoded file is refused before the lock is
// taken or a connection opened. All rows go to addExcel() in one call.
int commandImportNames(const Parsed &p, QTextStream &out, QTextStream &err)
{
    const QString level = p.options.value(QStringLiteral("level"));
    const QString section = p.options.value(QStringLiteral("section"));
    const QString shift = p.options.value(QStringLiteral("shift"));
    const QString gender = p.options.value(QStringLiteral("gender"), kImportDefaultGender);
    if (p.positional.size() != 1 || level.isEmpty() || section.isEmpty() || shift.isEmpty()) {
        err << kCommandHelp[4].text;
        return Usage;
    }
    bool isNumber = false;
    // toInt() gives 0 for text that is no number, so the flag has to be tested. Whether the number
    // is an existing level is asked of the database further down.
    const int classId = level.toInt(&isNumber);
    if (!isNumber) {
        err << "The level must be a number.\n";
        return Refused;
    }
    if (!QStringList({"A", "B", "C", "D", "E"}).contains(section)) {
        err << "The section must be one of A, B, C, D, E.\n";
        return Refused;
    }
    if (shift != QStringLiteral("صباحي") && shift != QStringLiteral("مسائي")) {
        err << "The shift must be صباحي or مسائي.\n";
        return Refused;
    }
    if (gender != QStringLiteral("ذكر") && gender != QStringLiteral("أنثى")) {
        err << "The gender must be ذكر or أنثى.\n";
        return Refused;
    }
    QFile file(p.positional.first());
    if (!file.open(QIODevice::ReadOnly)) {
        err << "Cannot read " << file.fileName() << "\n";
        return Refused;
    }
    const DecodedText decoded = decodeImportFile(file.readAll());
    // Lists at most 20 line numbers so that a wrongly encoded file does not flood the terminal: 23
    // bad lines print the first 20 and "and 3 more".
    auto lineList = [](const QList<int> &lines) {
        QStringList numbers;
        for (qsizetype i = 0; i < lines.size() && i < 20; ++i)
            numbers << QString::number(lines.at(i));
        if (lines.size() > 20)
            numbers << QStringLiteral("and %1 more").arg(lines.size() - 20);
        return numbers.join(QStringLiteral(", "));
    };
    // Tested before ok(), so that a file with a few bad lines gets the message that names them and
    // not the general one about the file's format.
    if (!decoded.badLines.isEmpty()) {
        err << file.fileName() << " is UTF-8 text, but " << (decoded.badLines.size() == 1 ? "line " : "lines ")
            << lineList(decoded.badLines) << (decoded.badLines.size() == 1 ? " is" : " are")
            << " not valid UTF-8. Nothing was imported; correct "
            << (decoded.badLines.size() == 1 ? "that line" : "those lines") << " and import again.\n";
        return Refused;
    }
    if (!decoded.ok()) {
        err << file.fileName() << " is not a text file of names (" << decoded.error
            << "). Save it as UTF-8 or Unicode text.\n";
        return Refused;
    }
    // One name over the limit refuses the whole file. Nothing is shortened silently, and the user
    // gets the lines to correct.
    if (const QList<int> longLines = longNameLines(decoded.text); !longLines.isEmpty()) {
        err << "Names are kept up to " << kMaxNameLength << " characters; "
            << (longLines.size() == 1 ? "line " : "lines ") << lineList(longLines)
            << (longLines.size() == 1 ? " is" : " are") << " longer. Nothing was imported.\n";
        return Refused;
    }
    // The file holds names only, so the one gender given for the run is added to each entry here.
    // Level, section and shift apply to the whole call and go to addExcel() as arguments.
    Rows entries = parseImportText(decoded.text);
    for (Row &entry : entries)
        entry.insert(QStringLiteral("gender"), gender);
    if (entries.isEmpty()) {
        err << "The file holds no names.\n";
        return Refused;
    }
    if (!databaseExists(err))
        return Refused;
    // A shared hold: the program may stay open beside the import, but a restore cannot replace the
    // file while the rows are being added.
    DatabaseLock lock;
    if (!holdDatabase(lock, DatabaseLock::Mode::Shared, err))
        return Refused;
    try {
        DatabaseManager &manager = DatabaseManager::instance();
        // The query sits in its own block so that the statement is finalised before the connection
        // is closed or used for the import; only the answer leaves the block.
        bool levelExists = false;
        {
            SQLite::Statement levelQuery(manager.database(), "SELECT COUNT(*) FROM classes WHERE class_id = ?");
            levelQuery.bind(1, classId);
            levelQuery.executeStep();
            levelExists = levelQuery.getColumn(0).getInt() > 0;
        }
        if (!levelExists) {
            manager.close();
            err << "The database has no level " << classId << ".\n";
            return Refused;
        }
        // addExcel() reports a refusal in the returned row, as "error" with a text in "msg", and
        // not only by throwing. Both ways have to be handled before success is printed.
        const Row result = manager.addExcel(classId, section, entries, shift);
        manager.close();
        if (result.value(QStringLiteral("error")).toBool()) {
            err << result.value(QStringLiteral("msg")).toString() << "\n";
            return Refused;
        }
    } catch (const std::exception &error) {
        err << "Import failed: " << QString::fromUtf8(error.what()) << "\n";
        return Refused;
    }
    out << "Imported " << entries.size() << " students.\n";
    return Done;
}

// Needs no existing database and ignores --db: it creates a file at --out and refuses to overwrite
// one.
int commandMakeInstitute(const Parsed &p, QTextStream &out, QTextStream &err)
{
    const QString sizeName = p.options.value(QStringLiteral("size"));
    const QString target = p.options.value(QStringLiteral("out"));
    if (!p.positional.isEmpty() || sizeName.isEmpty() || target.isEmpty()) {
        err << kCommandHelp[5].text;
        return Usage;
    }
    InstituteSize size;
    if (!InstituteGenerator::sizeNamed(sizeName, &size)) {
        err << "Unknown size " << sizeName << " (small, large, stress, crowd or decade).\n";
        return Usage;
    }
    bool isNumber = true;
    // The default seed 1 makes two runs without --seed generate from the same seed. A negative or
    // fractional seed fails the conversion and is refused.
    const quint64 seed = p.options.value(QStringLiteral("seed"), QStringLiteral("1")).toULongLong(&isNumber);
    if (!isNumber) {
        err << "The seed must be a whole number.\n";
        return Usage;
    }
    if (QFile::exists(target)) {
        err << target << " exists already.\n";
        return Refused;
    }
    QElapsedTimer timer;
    timer.start();
    // Written beside the target and renamed at the end: a generation cut short leaves no file
    // under the target's name.
    const QString partial = target + QStringLiteral(".partial");
    try {
        // Removes what an interrupted earlier run may have left, so the generator starts on a
        // fresh file.
        QFile::remove(partial);
        InstituteGenerator(size, seed).generate(partial);
        // The partial file lies in the target's own directory, so the rename stays on one file
        // system and does not turn into a copy. A failure is thrown so that the handler below
        // cleans up as it does for a failed generation.
        if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
            throw std::runtime_error("cannot rename the finished file to " + target.toStdString());
    } catch (const std::exception &error) {
        QFile::remove(partial);
        err << "Generation failed: " << QString::fromUtf8(error.what()) << "\n";
        return Refused;
    }
    out << "Institute written to " << target << " in " << timer.elapsed() << " ms\n";
    return Done;
}

// Builds the search index from the database for this one call, asks it for the ids and then reads
// each student's line. A search without a result counts as Refused, so a script can tell from the
// exit code whether anyone was found.
int commandFind(const Parsed &p, QTextStream &out, QTextStream &err)
{
    // The words are joined again, so find Ali Hassan works without quotes and searches the same
    // text as find "Ali Hassan".
    const QString text = p.positional.join(QLatin1Char(' ')).trimmed();
    if (text.isEmpty()) {
        err << kCommandHelp[6].text;
        return Usage;
    }
    if (!databaseExists(err))
        return Refused;
    try {
        SQLite::Database db(Paths::databaseFile().toStdString(), SQLite::OPEN_READONLY);
        StudentSearchIndex index;
        index.refresh(db);
        const QList<qint64> ids = index.find(text);
        // The LEFT JOIN keeps a student whose class is missing from classes; the class column is
        // then empty. The statement is prepared once and run again for each id, which keeps the
        // order the index returned.
        SQLite::Statement query(db, "SELECT student.stud_id, student.fullname, classes.class_title, student.phone1, "
                                    "student.phone2 FROM student LEFT JOIN classes ON classes.class_id = student.class "
                                    "WHERE student.stud_id = ?");
        auto column = [&query](int i) { return QString::fromUtf8(query.getColumn(i).getText()); };
        for (qint64 id : ids) {
            // A statement that has been stepped must be reset before a new value can be bound to
            // it.
            query.reset();
            query.bind(1, static_cast<int64_t>(id));
            // A student deleted between the building of the index and this read has no row any
            // more and is left out.
            if (!query.executeStep())
                continue;
            QStringList phones;
            // Columns 3 and 4 are the two phones. Blank ones and the literal text "null" count as
            // no phone, so they leave no stray comma in the output.
            for (int i : {3, 4}) {
                const QString phone = column(i).trimmed();
                if (!phone.isEmpty() && phone != QLatin1String("null"))
                    phones << phone;
            }
            out << id << '\t' << column(1) << '\t' << column(2) << '\t' << phones.join(QStringLiteral(", ")) << '\n';
        }
        if (ids.isEmpty()) {
            out << "No student found.\n";
            return Refused;
        }
    } catch (const std::exception &error) {
        err << "Cannot read the database: " << QString::fromUtf8(error.what()) << "\n";
        return Refused;
    }
    return Done;
}

// The stored values of a record with their column stamps (UTC) at this computer's time, as the
// record's own time is listed.
QString localValues(const QString &column, const QString &text)
{
    // Only the two JSON columns can hold stamps; other columns come back untouched.
    if (column != QLatin1String("old_values") && column != QLatin1String("new_values"))
        return text;
    // Text that is not a JSON object gives an empty object, the loop finds nothing and the
    // original text is returned. That also holds for records without stamps, which are not
    // rewritten and so keep their stored key order and spacing.
    QJsonObject values = QJsonDocument::fromJson(text.toUtf8()).object();
    bool moved = false;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString value = it.value().toString();
        // Only "yyyy-MM-dd HH:mm:ss" and its kin: a day alone is a local day already.
        if (it.value().isString() && value.size() > 10 && value.at(4) == QLatin1Char('-') &&
            value.at(10) == QLatin1Char(' ')) {
            it.value() = audit::localStamp(value);
            moved = true;
        }
    }
    return moved ? QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)) : text;
}

// Prints records in one of two forms: for reading, tab-separated with local times, or as CSV with
// UTC times and three more columns. Only the readable form goes through localStamp() and
// localValues(), because a converted time would no longer match the record's hash.
int commandLog(const Parsed &p, QTextStream &out, QTextStream &err)
{
    const CommandHelp &help = kCommandHelp[7];
    if (!p.positional.isEmpty()) {
        err << help.text;
        return Usage;
    }
    audit::Filter filter;
    if (p.options.contains(QStringLiteral("since"))) {
        filter.since = QDate::fromString(p.options.value(QStringLiteral("since")), Qt::ISODate);
        if (!filter.since.isValid()) {
            err << "The date must be written yyyy-MM-dd.\n";
            return Usage;
        }
    }
    filter.kind = p.options.value(QStringLiteral("kind"));
    // labelOf() handing back the text it was given is taken as the sign of an unknown kind. A kind
    // whose label equalled its own name would therefore be refused here.
    if (!filter.kind.isEmpty() && audit::labelOf(filter.kind) == filter.kind) {
        err << "Unknown kind " << filter.kind << ".\n" << help.text;
        return Usage;
    }
    if (!databaseExists(err))
        return Refused;
    const std::unique_ptr<SQLite::Database> opened = openForReading(err);
    if (!opened)
        return Refused;
    try {
        // A log that does not verify is still listed, after a warning. Warning and note go to the
        // error stream, so redirected output holds records only.
        const audit::ChainReport chain = audit::verifyChain(*opened);
        if (!chain.intact())
            err << "Warning: the log does not verify: " << chain.english() << ".\n";
        if (!chain.anchorEnglish().isEmpty())
            err << "Note: " << chain.anchorEnglish() << ".\n";
        const Rows records = audit::read(*opened, filter);
        const bool csv = p.options.contains(QStringLiteral("csv"));
        // These names are used both as CSV headings and as keys into each record, so they have to
        // match what audit::read() returns.
        const QStringList columns = csv ? QStringList{"id",          "time",       "kind",       "table_name", "row_id",
                                                      "description", "old_values", "new_values", "hash"}
                                        : QStringList{"id", "time", "kind", "description", "old_values", "new_values"};
        // The byte-order mark comes once, before the header, so that spreadsheets read the Arabic
        // as UTF-8. The readable form prints no header.
        if (csv)
            out << QChar(0xFEFF) << columns.join(QLatin1Char(',')) << "\r\n";
        for (const Row &record : records) {
            QStringList fields;
            for (const QString &column : columns) {
                const QVariant value = record.value(column);
                const QString text = value.isNull() ? QString() : value.toString();
                if (!csv)
                    fields << (column == QLatin1String("time") ? audit::localStamp(text) : localValues(column, text));
                else
                    fields << quoteCsv(value.typeId() == QMetaType::QString ? neutralised(text) : text);
            }
            out << fields.join(csv ? QStringLiteral(",") : QStringLiteral("\t")) << (csv ? "\r\n" : "\n");
        }
    } catch (const std::exception &error) {
        err << "Cannot read the database: " << QString::fromUtf8(error.what()) << "\n";
        return Refused;
    }
    return Done;
}

// Works on a folder and not on the live database, so it needs neither databaseExists() nor a lock.
// Every copy is checked and listed even after one has failed; the exit code then sums them up.
int commandBackups(const Parsed &p, QTextStream &out, QTextStream &err)
{
    if (!p.positional.isEmpty()) {
        err << "Usage: calvetra-admin backups [--folder DIR]\n";
        return Usage;
    }
    const QString folder = p.options.contains(QStringLiteral("folder"))
                               ? QFileInfo(p.options.value(QStringLiteral("folder"))).absoluteFilePath()
                               : AutoBackup::folder();
    if (!QFileInfo(folder).isDir()) {
        err << "No backups folder at " << folder << "\n";
        return Refused;
    }
    const QList<AutoCopy> copies = AutoBackup::copiesIn(folder);
    if (copies.isEmpty()) {
        err << "No automatic copies in " << folder << "\n";
        return Refused;
    }
    bool allSound = true;
    for (const AutoCopy &copy : copies) {
        // Students and payments are counted only in a copy that passed its check. For a failed one
        // both columns show 0, and the last column gives the reason.
        const BackupOutcome check = BackupService::checkBackupFile(copy.path);
        qint64 students = 0;
        qint64 payments = 0;
        if (check.ok()) {
            try {
                SQLite::Database db(copy.path.toStdString(), SQLite::OPEN_READONLY);
                students = db.execAndGet("SELECT COUNT(*) FROM student").getInt64();
                payments = db.execAndGet("SELECT COUNT(*) FROM pay").getInt64();
            } catch (const std::exception &) {
            }
        }
        allSound = allSound && check.ok();
        QStringList fields{QFileInfo(copy.path).fileName(), copy.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                           QString::number(copy.size), QString::number(students), QString::number(payments),
                           check.ok() ? QStringLiteral("ok") : QStringLiteral("FAILED: ") + check.detail};
        // An additional column for a copy this computer did not write; it does not affect the exit
        // code.
        if (!copy.ours)
            fields << QStringLiteral("not ours");
        out << fields.join(QLatin1Char('\t')) << "\n";
    }
    return allSound ? Done : Refused;
}

} // namespace

// Settles version, missing command, database path and level list in that order, then dispatches.
// The path is set before a command function runs, because they read it from Paths::databaseFile()
// and not from the parsed options.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    Parsed parsed = parse(arguments);
    if (parsed.options.contains(QStringLiteral("version"))) {
        out << "calvetra-admin " << kVersionText << "\n";
        return Done;
    }
    if (parsed.positional.isEmpty()) {
        // Help that was asked for is a success on the output stream; a missing command or a bad
        // option prints the same text as an error with exit code 2.
        if (!parsed.error.isEmpty())
            err << parsed.error << "\n\n";
        (parsed.help && parsed.error.isEmpty() ? out : err) << kToolHelp;
        return parsed.help && parsed.error.isEmpty() ? Done : Usage;
    }
    if (parsed.options.contains(QStringLiteral("db"))) {
        // A relative --db is resolved against the current directory once, here, so that later code
        // and messages use one full path.
        Paths::setDatabaseFile(QFileInfo(parsed.options.value(QStringLiteral("db"))).absoluteFilePath());
        parsed.options.insert(QStringLiteral("db"), Paths::databaseFile());
    }
    // The level list in force decides which levels a database must hold.
    listOffline::setDataClassSchool(
        listOffline::listForPreference(Preferences::value(Preferences::kSelectedLevelType)));

    // Taken off the list, so that the commands can test positional for their own arguments alone.
    const QString command = parsed.positional.takeFirst();
    for (const CommandHelp &help : kCommandHelp) {
        if (command != QLatin1String(help.name))
            continue;
        // Help is answered before a parse error is reported, so asking for a command's help works
        // even when the rest of the line is wrong.
        if (parsed.help) {
            out << help.text;
            return Done;
        }
        if (!parsed.error.isEmpty()) {
            err << parsed.error << "\n" << help.text;
            return Usage;
        }
        if (command == QLatin1String("backup"))
            return commandBackup(parsed, out, err);
        if (command == QLatin1String("restore"))
            return commandRestore(parsed, out, err);
        if (command == QLatin1String("check"))
            return commandCheck(parsed, out, err);
        if (command == QLatin1String("export"))
            return commandExport(parsed, out, err);
        if (command == QLatin1String("import-names"))
            return commandImportNames(parsed, out, err);
        if (command == QLatin1String("find"))
            return commandFind(parsed, out, err);
        if (command == QLatin1String("log"))
            return commandLog(parsed, out, err);
        if (command == QLatin1String("backups"))
            return commandBackups(parsed, out, err);
        // Reached by make-institute, the one name in the table without a test above. A command
        // added to kCommandHelp without its own branch would end up here too.
        return commandMakeInstitute(parsed, out, err);
    }
    // The loop returns for every name in the table, so only an unknown command gets this far.
    err << "unknown command: " << command << "\n\n" << kToolHelp;
    return Usage;
}

} // namespace calvetra::admin
