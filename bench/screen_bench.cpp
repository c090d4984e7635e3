// Wall time of the screens a user waits for most, on a generated institute ("stress": 20,000
// students, 200,000 payments, 3,000,000 attendance rows), and the program's start-up.
//
// "First cards" is the first paint event the list's viewport receives while its model holds rows:
// the card delegate paints every visible card inside that event, and the other widgets changed
// with the list (title, counters) are painted in the same pass of the window. Screens are built
// inside a shown window holding a Navigator (animations off), on the offscreen platform.

#include "BenchInstitute.h"
#include "attendance/Attendance_Manage.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/ExcelExport.h"
#include "common/Seams.h"
#include "common/Navigator.h"
#include "dashboard/Dashboard.h"
#include "db/DatabaseManager.h"
#include "payments/Cashier.h"
#include "payments/Pay.h"
#include "payments/Pay_Add.h"
#include "shell/Theme.h"
#include "state/Attendance_Provider.h"
#include "state/Providers.h"
#include "students/Student_Manage.h"
#include "text/NameSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

using namespace calvetra;

namespace {

constexpr int kTimeoutMs = 60000;

// Set by fail(): the run then ends with a non-zero code, so the tiny run under ctest catches it.
bool g_failed = false;

void fail(benchmark::State &state, const QString &why)
{
    g_failed = true;
    state.SkipWithError(qPrintable(why));
}

// Runs the event loop until `done` holds; false after the timeout.
bool spinUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Lets the event loop handle what is pending (posted events, updates, deferred deletes).
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Counts the paint events of a widget (or of every widget inside it) that arrive while `when` holds.
class PaintWatch : public QObject
{
public:
    PaintWatch(
        QWidget *target, bool withChildren, std::function<bool()> when = [] { return true; })
        : m_target(target)
        , m_withChildren(withChildren)
        , m_when(std::move(when))
    {
        qApp->installEventFilter(this);
    }

    ~PaintWatch() override { qApp->removeEventFilter(this); }

    int paints() const { return m_paints; }

    void reset() { m_paints = 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && m_target) {
            auto *widget = static_cast<QWidget *>(watched);
            const bool inside = widget == m_target || (m_withChildren && m_target->isAncestorOf(widget));
            if (inside && m_when())
                ++m_paints;
        }
        return false;
    }

private:
    QPointer<QWidget> m_target;
    bool m_withChildren;
    std::function<bool()> m_when;
    int m_paints = 0;
};

// The program's window as the screens see it: a shown top-level widget holding the navigator.
struct Host
{
    Host()
    {
        window.resize(1280, 800);
        navigator = new Navigator(&window);
        navigator->resize(window.size());
        navigator->replaceAll(new QWidget);
        window.show();
        settle();
    }

    // Closes a screen opened with SlideRightRoute and lets it be deleted.
    void close(QWidget *screen)
    {
        closeScreen(screen);
        settle();
    }

    QWidget window;
    Navigator *navigator;
};

// Made on first use and deleted before the application object.
std::unique_ptr<Host> &hostSlot()
{
    static std::unique_ptr<Host> instance;
    return instance;
}

Host &host()
{
    if (!hostSlot())
        hostSlot() = std::make_unique<Host>();
    return *hostSlot();
}

bool hasRows(CardListView *list)
{
    return list->model() && list->model()->rowCount() > 0;
}

// Opens a list screen on the host and waits for its first cards; answers the milliseconds taken.
template <typename Screen, typename... Args> double openToFirstCards(benchmark::State &state, Args... args)
{
    Host &h = host();
    QElapsedTimer timer;
    timer.start();
    auto *screen = new Screen(args...);
    PaintWatch watch(screen->list()->viewport(), false, [screen] { return hasRows(screen->list()); });
    SlideRightRoute(screen);
    const bool painted = spinUntil([&watch] { return watch.paints() > 0; });
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!painted)
        fail(state, QStringLiteral("the list never painted a card"));
    h.close(screen);
    return ms;
}

void screen_students_open(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(openToFirstCards<Student_Manage>(state) / 1000.0);
}

// The hamza-less first and last name of the student in the middle of the name order, as staff type
// it ("أحمد محمد الجبوري" is typed "احمد الجبوري").
QString typedName()
{
    SQLite::Database &db = DatabaseManager::instance().database();
    const qint64 students = db.execAndGet("SELECT COUNT(*) FROM student").getInt64();
    SQLite::Statement query(db, "SELECT fullname FROM student ORDER BY fullname LIMIT 1 OFFSET ?");
    query.bind(1, static_cast<int64_t>(students / 2));
    if (!query.executeStep())
        return {};
    const QStringList words = searchForm(QString::fromStdString(query.getColumn(0).getString())).split(u' ');
    return words.size() > 1 ? words.first() + u' ' + words.last() : words.first();
}

// Sends one key as the keyboard does and answers the milliseconds until `answered` holds, or -1.
double keystroke(QWidget *field, const QString &letter, const std::function<bool()> &answered)
{
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
    QCoreApplication::sendEvent(field, &release);
    if (!spinUntil(answered))
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

// Types `letters` into a search field one key at a time, each timed until its answer is painted;
// `clear` empties the field between iterations. The iteration's time is the slowest keystroke, the
// one the user feels; each letter's mean goes into a counter.
void typeTimed(benchmark::State &state, QWidget *field, const QString &letters, PaintWatch &watch,
               const std::function<void()> &clear)
{
    std::vector<double> sums(letters.size(), 0.0);
    for (auto _ : state) {
        clear();
        settle();
        double slowest = 0;
        for (qsizetype i = 0; i < letters.size(); ++i) {
            watch.reset();
            const double ms = keystroke(field, letters.mid(i, 1), [&watch] { return watch.paints() > 0; });
            if (ms < 0) {
                fail(state, QStringLiteral("the search answer was never painted"));
                return;
            }
            sums[size_t(i)] += ms;
            slowest = std::max(slowest, ms);
        }
        state.SetIterationTime(slowest / 1000.0);
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    for (size_t i = 0; i < sums.size(); ++i)
        state.counters["letter_" + std::to_string(i + 1) + "_ms"] = sums[i] / n;
}

// Keystrokes in the student list's search field until the list has painted the answer.
void studentListSearch(benchmark::State &state, const std::function<QString(const Rows &shown)> &letters)
{
    Host &h = host();
    auto *screen = new Student_Manage;
    SlideRightRoute(screen);
    settle();
    // The rows read so far: the whole list would be read by Student_Manage::rows().
    const Rows &shown = screen->list()->rowModel()->rows();
    const QString typed = shown.isEmpty() ? QString() : letters(shown);
    if (typed.isEmpty()) {
        fail(state, QStringLiteral("no students"));
        h.close(screen);
        return;
    }
    auto *field = screen->findChild<QLineEdit *>(QStringLiteral("searchField"));
    auto *open = screen->findChild<QToolButton *>(QStringLiteral("searchAction"));
    auto *clear = screen->findChild<QToolButton *>(QStringLiteral("searchClear"));
    open->click();
    spinUntil([field] { return field->isVisible(); });
    PaintWatch watch(screen->list()->viewport(), false, [screen] { return hasRows(screen->list()); });
    typeTimed(state, field, typed, watch, [clear] { clear->click(); });
    state.counters["answer_rows"] = double(screen->total());
    bench::note(QStringLiteral("typed"), typed);
    h.close(screen);
}

// The first two letters of the first listed name, so every size has matches.
void screen_students_search(benchmark::State &state)
{
    studentListSearch(state, [](const Rows &shown) {
        return shown.first().value(QStringLiteral("stud_name")).toString().trimmed().left(2);
    });
}

// A first and last name typed without hamza, letter by letter.
void screen_students_search_name(benchmark::State &state)
{
    studentListSearch(state, [](const Rows &) { return typedName(); });
}

// The same name typed into the payment form's student search, until the student box has painted
// its new choices (every student on the first letters).
void screen_pay_add_search(benchmark::State &state)
{
    Host &h = host();
    auto *form = new Pay_Add;
    SlideRightRoute(form);
    settle();
    auto *field = form->findChild<QLineEdit *>(QStringLiteral("searchField"));
    auto *box = form->findChild<QComboBox *>(QStringLiteral("studentBox"));
    const QString typed = typedName();
    if (typed.isEmpty() || box->count() == 0) {
        fail(state, QStringLiteral("no students"));
        h.close(form);
        return;
    }
    PaintWatch watch(box, false);
    typeTimed(state, field, typed, watch, [field] { field->clear(); });
    state.counters["answer_rows"] = double(box->count());
    h.close(form);
}

void screen_payments_open(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(openToFirstCards<Pay>(state, QString()) / 1000.0);
    state.counters["rows"] =
        double(DatabaseManager::instance().database().execAndGet("SELECT COUNT(*) FROM pay").getInt64());
}

// "تصدير إلى Excel" on the payments list: from the click to the saved file's message, every payment
// read and written off the window's thread. The window's longest wait for its event loop meanwhile
// goes into a counter: the list stays usable while the workbook is made.
void screen_payments_excel(benchmark::State &state)
{
    Host &h = host();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("payments.xlsx"));
    FileDialogs::setScript([path](FileDialogs::Kind, const QString &, const QString &) { return path; });
    bool saved = false;
    setDialogHook([&saved](QDialog *dialog) {
        saved = qobject_cast<ExcelSavedDialog *>(dialog) != nullptr;
        dialog->accept();
    });
    auto *screen = new Pay;
    SlideRightRoute(screen);
    settle();
    double longestStall = 0;
    for (auto _ : state) {
        saved = false;
        QElapsedTimer timer, beat;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, beat.nsecsElapsed() / 1e6);
            beat.restart();
        });
        timer.start();
        beat.start();
        ticks.start(5);
        screen->findChild<QPushButton *>(QStringLiteral("excelButton"))->click();
        if (!spinUntil([&saved] { return saved; }))
            fail(state, QStringLiteral("the workbook was not saved"));
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["megabytes"] = double(QFileInfo(path).size()) / 1e6;
    FileDialogs::setScript({});
    setDialogHook({});
    h.close(screen);
}

// Two lectures of one level and shift that have students present on one recent day: the busiest
// lecture of the last week, then the busiest other lecture of its level and shift that day,
// preferably of the same section.
struct LecturePair
{
    QString day;
    int level = 0;
    QString shift;
    QStringList sections;
    int lectures[2] = {0, 0};
};

bool findLecturePair(LecturePair *pair)
{
    SQLite::Database &db = DatabaseManager::instance().database();
    SQLite::Statement busiest(db, "SELECT a.date, c.class, c.date_type, c.classT, a.course, COUNT(*) AS n "
                                  "FROM attendance a JOIN courses c ON c.cour_id = a.course "
                                  "WHERE a.date >= date((SELECT MAX(date) FROM attendance), '-7 days') "
                                  "GROUP BY a.date, a.course ORDER BY n DESC, a.course LIMIT 1");
    if (!busiest.executeStep())
        return false;
    pair->day = QString::fromStdString(busiest.getColumn(0).getString());
    pair->level = busiest.getColumn(1).getInt();
    pair->shift = QString::fromStdString(busiest.getColumn(2).getString());
    const std::string section = busiest.getColumn(3).getString();
    pair->lectures[0] = busiest.getColumn(4).getInt();
    SQLite::Statement other(db, "SELECT c.cour_id, c.classT, (SELECT COUNT(*) FROM attendance a "
                                "WHERE a.course = c.cour_id AND a.date = ?) AS n FROM courses c "
                                "WHERE c.class = ? AND c.date_type = ? AND c.cour_id <> ? "
                                "ORDER BY c.classT = ? DESC, n DESC, c.cour_id LIMIT 1");
    other.bind(1, pair->day.toStdString());
    other.bind(2, pair->level);
    other.bind(3, pair->shift.toStdString());
    other.bind(4, pair->lectures[0]);
    other.bind(5, section);
    if (!other.executeStep())
        return false;
    pair->lectures[1] = other.getColumn(0).getInt();
    pair->sections = QStringList{QString::fromStdString(section)};
    const QString otherSection = QString::fromStdString(other.getColumn(1).getString());
    if (!pair->sections.contains(otherSection))
        pair->sections << otherSection;
    return true;
}

int courseIndex(const Attendance_Provider &provider, int courseId)
{
    const Rows &courses = provider.courses();
    for (int i = 0; i < courses.size(); ++i) {
        if (courses.at(i).value(QStringLiteral("cour_id")).toInt() == courseId)
            return i;
    }
    return -1;
}

// Choosing the other lecture until its present list and counters are painted.
void screen_attendance_switch(benchmark::State &state)
{
    LecturePair pair;
    if (!findLecturePair(&pair)) {
        fail(state, QStringLiteral("no level with two lectures and attendance"));
        return;
    }
    Attendance_Provider &provider = providers::attendance();
    provider.reset();
    auto *page = new Attendance_Manage;
    Host &h = host();
    h.navigator->replaceAll(page);
    settle();
    provider.refreshGet(QStringLiteral("Study"), pair.shift);
    provider.refreshGet(QStringLiteral("ClassTypesSave"), pair.sections);
    provider.refreshGet(QStringLiteral("class"), QString::number(pair.level));
    provider.selectStartDate(QDate::fromString(pair.day, Qt::ISODate));
    const int indices[2] = {courseIndex(provider, pair.lectures[0]), courseIndex(provider, pair.lectures[1])};
    if (indices[0] < 0 || indices[1] < 0) {
        fail(state, QStringLiteral("the lectures are not offered for the class"));
        h.navigator->replaceAll(new QWidget);
        return;
    }
    provider.refreshGetCourses(indices[1]);
    settle();

    auto *list = page->findChild<CardListView *>(QStringLiteral("presentList"));
    PaintWatch watch(list->parentWidget(), true);
    int turn = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        watch.reset();
        QElapsedTimer timer;
        timer.start();
        provider.refreshGetCourses(indices[turn]);
        if (!spinUntil([&watch] { return watch.paints() > 0; })) {
            fail(state, QStringLiteral("the present list was never painted"));
            break;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        shown += provider.presentRows().size();
        turn = 1 - turn;
    }
    state.counters["present_rows"] = double(shown) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    provider.reset();
    h.navigator->replaceAll(new QWidget);
    settle();
}

// The card codes of the two students with the most subscriptions, so each read paints a full table.
QStringList busiestCards()
{
    SQLite::Statement query(DatabaseManager::instance().database(),
                            "SELECT st.code FROM subscribe s JOIN student st ON st.stud_id = s.student "
                            "WHERE st.code IS NOT NULL AND st.code NOT IN ('', 'null') "
                            "GROUP BY st.stud_id ORDER BY COUNT(*) DESC, st.stud_id LIMIT 2");
    QStringList codes;
    while (query.executeStep())
        codes << QString::fromStdString(query.getColumn(0).getString());
    return codes;
}

// From a card read on the cashier screen to the student's cycle rows painted; two cards in turn.
void screen_cashier_card(benchmark::State &state)
{
    const QStringList codes = busiestCards();
    if (codes.size() < 2) {
        fail(state, QStringLiteral("no two subscribed students with cards"));
        return;
    }
    Host &h = host();
    auto *cashier = new Cashier;
    SlideRightRoute(cashier);
    settle();
    QTableView *view = cashier->cyclesView();
    PaintWatch watch(view->viewport(), false, [view] { return view->model()->rowCount() > 0; });
    int turn = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        watch.reset();
        QElapsedTimer timer;
        timer.start();
        cashier->readCard(codes.at(turn));
        if (!spinUntil([&watch] { return watch.paints() > 0; })) {
            fail(state, QStringLiteral("the cycle rows were never painted"));
            break;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        rows += view->model()->rowCount();
        turn = 1 - turn;
    }
    state.counters["rows"] = double(rows) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    h.close(cashier);
}

// The folder the program is started in: a home whose documents hold (a link to) the institute.
struct StartupHome
{
    QTemporaryDir dir;
    bool ready = false;
    QString error;

    explicit StartupHome(const QString &databaseFile)
    {
        if (!dir.isValid()) {
            error = QStringLiteral("no temporary folder");
            return;
        }
        const QString database = dir.filePath(QStringLiteral("Documents/Calvetra/database"));
        QDir().mkpath(database);
        QDir().mkpath(dir.filePath(QStringLiteral(".config")));
        if (!QFile::link(QFileInfo(databaseFile).absoluteFilePath(), database + QStringLiteral("/calvetra.db"))) {
            error = QStringLiteral("cannot link the institute file");
            return;
        }
        ready = true;
    }
};

QString programPath()
{
    QString dir = qEnvironmentVariable("CALVETRA_BIN_DIR");
    if (dir.isEmpty())
        dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/app"));
    return QDir(dir).filePath(QStringLiteral("calvetra"));
}

QString &instituteFile()
{
    static QString file;
    return file;
}

// From the process start to its "first-frame" line (the splash screen's first paint).
// The home screen's dashboard shown again, until it has painted its figures. Made once, inside the
// host window, and loaded before the first measurement.
Dashboard *dashboardPage()
{
    static QPointer<Dashboard> page;
    if (!page) {
        Host &h = host();
        page = new Dashboard(&h.window);
        page->setGeometry(h.window.rect());
        page->show();
        page->raise();
        spinUntil([] { return !page->isLoading(); });
        settle();
    }
    return page;
}

// Answers the milliseconds from showing the page again until its figures are in place (loading over)
// and, with `painted`, until the page has painted them too; -1 when that never comes.
double showDashboardAgain(Dashboard *page, bool painted)
{
    PaintWatch watch(page, true, [page] { return !page->isLoading(); });
    QElapsedTimer timer;
    timer.start();
    page->show();
    const bool done = spinUntil([&] { return !page->isLoading() && (!painted || watch.paints() > 0); });
    return done ? timer.nsecsElapsed() / 1e6 : -1;
}

void dashboardReturn(benchmark::State &state, bool painted)
{
    Dashboard *page = dashboardPage();
    for (auto _ : state) {
        page->hide();
        settle();
        const double ms = showDashboardAgain(page, painted);
        if (ms < 0)
            fail(state, QStringLiteral("the dashboard never showed its figures"));
        state.SetIterationTime(ms / 1000.0);
    }
}

// Nothing changed: the kept figures, nothing computed.
void screen_dashboard_return(benchmark::State &state)
{
    dashboardReturn(state, false);
}

// The same until the whole page (tiles, earnings list, charts) is painted again.
void screen_dashboard_return_painted(benchmark::State &state)
{
    dashboardReturn(state, true);
}

// A payment recorded elsewhere, then back on the home screen. The payment is taken back afterwards so
// the institute stays as generated.
void screen_dashboard_after_change(benchmark::State &state)
{
    Dashboard *page = dashboardPage();
    SQLite::Database &db = DatabaseManager::instance().database();
    auto takeBack = [&db](int64_t id) {
        SQLite::Statement remove(db, "DELETE FROM pay WHERE pay_id = ?");
        remove.bind(1, id);
        remove.exec();
    };
    int64_t recorded = 0;
    for (auto _ : state) {
        page->hide();
        if (recorded)
            takeBack(recorded);
        db.exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) "
                "SELECT student, cycles, 5000, 'د.ع', 'نقداً', '2025-2026', '2026-07-01 10:00:00' "
                "FROM subscribe ORDER BY subscribe_id LIMIT 1");
        recorded = db.getLastInsertRowid();
        settle();
        const double ms = showDashboardAgain(page, true);
        if (ms < 0)
            fail(state, QStringLiteral("the dashboard never painted"));
        state.SetIterationTime(ms / 1000.0);
    }
    if (recorded)
        takeBack(recorded);
    page->hide();
    showDashboardAgain(page, true);
}

void startup_first_frame(benchmark::State &state)
{
    const QString program = programPath();
    if (!QFileInfo(program).isExecutable()) {
        fail(state, QStringLiteral("no program at ") + program);
        return;
    }
    StartupHome home(instituteFile());
    if (!home.ready) {
        fail(state, home.error);
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CALVETRA_STARTUP_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.dir.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.dir.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.dir.filePath(QStringLiteral(".cache")));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    env.insert(QStringLiteral("CALVETRA_INSTANCE_ID"),
               QStringLiteral("calvetra-bench-%1").arg(QCoreApplication::applicationPid()));

    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(program, {});
        bool seen = false;
        QByteArray out;
        while (!seen && timer.elapsed() < kTimeoutMs) {
            if (!process.waitForReadyRead(kTimeoutMs - int(timer.elapsed())))
                break;
            out += process.readAllStandardOutput();
            seen = out.contains("first-frame\n");
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!seen) {
            process.kill();
            process.waitForFinished();
            fail(state,
                 QStringLiteral("no first-frame line: ") + QString::fromLocal8Bit(process.readAllStandardError()));
            break;
        }
        state.SetIterationTime(seconds);
        if (!process.waitForFinished(kTimeoutMs) || process.exitCode() != 0) {
            process.kill();
            process.waitForFinished();
            fail(state, QStringLiteral("the probe did not quit with code 0: ") +
                            QString::fromLocal8Bit(process.readAllStandardError()));
            break;
        }
    }
}

// The process's peak resident memory once each screen above has been shown on the institute (they
// are shown here too, so the figure holds when this benchmark runs alone). The time is the visit's.
void peak_memory_mb(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        openToFirstCards<Student_Manage>(state);
        openToFirstCards<Pay>(state, QString());
        auto *page = new Attendance_Manage;
        host().navigator->replaceAll(page);
        settle();
        host().navigator->replaceAll(new QWidget);
        settle();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    const double mb = bench::peakMemoryMb();
    state.counters["peak_mb"] = mb;
    bench::note(QStringLiteral("peak memory"), QStringLiteral("%1 MB").arg(mb, 0, 'f', 1));
}

} // namespace

BENCHMARK(screen_students_open)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(screen_students_search)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(screen_students_search_name)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(screen_pay_add_search)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(screen_payments_open)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(screen_payments_excel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(screen_attendance_switch)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(screen_dashboard_return)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(screen_dashboard_return_painted)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(screen_dashboard_after_change)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(screen_cashier_card)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(startup_first_frame)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(peak_memory_mb)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    Navigator::setAnimationsEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    instituteFile() = bench::openInstitute();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    hostSlot().reset();
    providers::attendance().reset();
    return g_failed ? 1 : 0;
}
