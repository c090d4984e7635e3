/*
 * Builds a sample institute database in one pass: parents are inserted first, and the ids, groups
 * and costs they leave in local vectors drive the rows that refer to them. Students and courses
 * meet through a group number, which stands for one level, section and shift; attendance and
 * degree sendings follow it from a course to its students. Subscriptions link students to cycles,
 * and payments are drawn from those links. One random engine feeds every draw, so the order of the
 * steps is part of the result. The file is reopened at the end to gather statistics.
 */
#include "generate/InstituteGenerator.h"

#include "db/DatabaseManager.h"
#include "levels/listOffline.h"

#include <QFile>
#include <QLocale>
#include <QTime>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>

namespace calvetra {

namespace {

// This table, kFemaleNames and kFamilies hold 20 entries each, and generate() draws from them with
// a literal pick(20). Shortening one without changing those calls would read past its end.
const char *const kMaleNames[] = {"محمد", "أحمد", "علي", "حسين", "حسن", "عمر", "يوسف", "مصطفى", "كرار", "عباس",
                                  "زيد", "سجاد", "مرتضى", "حيدر", "إبراهيم", "خالد", "سيف", "ياسر", "منتظر", "أمير"};
const char *const kFemaleNames[] = {"فاطمة", "زينب", "مريم", "نور", "سارة", "رقية", "زهراء", "آية", "هدى", "رغد",
                                    "دعاء", "تبارك", "بنين", "غدير", "ريام", "شهد", "أسماء", "سجى", "ملاك", "حوراء"};
const char *const kFamilies[] = {"الجبوري", "العبيدي", "الموسوي", "الحسيني", "التميمي", "الربيعي", "الساعدي",
                                 "الخفاجي", "الزبيدي", "الشمري", "الدليمي", "البياتي", "العزاوي", "الكعبي",
                                 "الجنابي", "السامرائي", "النعيمي", "المالكي", "الأسدي", "الطائي"};
// Teachers take these twelve titles in turn by i % 12; subjects past the twelfth get a numbered
// title instead.
const char *const kSubjects[] = {"الرياضيات", "الفيزياء", "الكيمياء", "الأحياء", "اللغة العربية",
                                 "اللغة الإنكليزية", "الإسلامية", "الحاسوب", "المحادثة", "القواعد",
                                 "الاستماع", "الكتابة"};
// Friday is left out, so no course or cycle falls on it. The pick(6) calls rely on there being six
// entries.
const char *const kDays[] = {"الأحد", "الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "السبت"};
// Index for index with kDays: a course stores the name in its row and keeps this number to compare
// with QDate::dayOfWeek(), so both arrays must change together.
const int kDayNumbers[] = {7, 1, 2, 3, 4, 6}; // Qt::DayOfWeek of each name above
const char *const kSections[] = {"A", "B", "C", "D", "E"};
const char *const kShifts[] = {"صباحي", "مسائي"};
const char *const kCategories[] = {"إيجار", "كهرباء", "رواتب", "قرطاسية", "صيانة", "إنترنت", "ضيافة"};

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The C locale keeps AM and PM in English whatever the computer's language; 17:30 becomes 5:30 PM.
QString twelveHour(const QTime &time)
{
    return QLocale::c().toString(time, QStringLiteral("h:mm AP"));
}

// The year turns in September: 2025-09-01 gives 2025-2026, and so does 2026-06-30, since June
// still belongs to the year begun the autumn before.
QString academicYear(const QDate &day)
{
    const int start = day.month() >= 9 ? day.year() : day.year() - 1;
    return QStringLiteral("%1-%2").arg(start).arg(start + 1);
}

// What later steps need of an inserted course: its row id, the group whose students may attend,
// and the weekday as a Qt number.
struct Course
{
    int64_t id;
    int group;
    int weekday;
};

} // namespace

// The values follow the field order of InstituteSize, so a field inserted in the middle there
// would shift them. Lists of eleven values leave years at its default of 5; decade gives the
// twelfth. An unknown name leaves *size untouched.
bool InstituteGenerator::sizeNamed(const QString &name, InstituteSize *size)
{
    if (name == QLatin1String("tiny"))
        *size = {30, 3, 4, 8, 4, 30, 40, 600, 3, 20, 5};
    else if (name == QLatin1String("small"))
        *size = {100, 6, 6, 24, 10, 150, 300, 8000, 10, 200, 40};
    else if (name == QLatin1String("large"))
        *size = {2000, 60, 12, 200, 300, 6000, 30000, 300000, 100, 10000, 500};
    else if (name == QLatin1String("stress"))
        *size = {20000, 200, 12, 1000, 2000, 60000, 200000, 3000000, 500, 50000, 2000};
    else if (name == QLatin1String("crowd")) // the search on 100,000 students; the history stays small
        *size = {100000, 200, 12, 1000, 2000, 60000, 60000, 300000, 100, 10000, 500};
    else if (name == QLatin1String("decade")) // an institute that kept its file for ten years
        *size = {100000, 1000, 12, 5000, 10000, 300000, 1000000, 15000000, 2500, 250000, 10000, 10};
    else
        return false;
    return true;
}

InstituteGenerator::InstituteGenerator(InstituteSize size, quint64 seed, QDate lastDay)
    : m_size(size)
    , m_seed(seed)
    , m_lastDay(lastDay)
{
}

// The inserts form one transaction, so an exception on the way rolls them back. Nothing here
// removes the file, though, so if it was already created it has to be deleted before another try
// at the same path.
void InstituteGenerator::generate(const QString &file) const
{
    // Later steps take row ids as running from 1, which holds only for tables that start empty.
    if (QFile::exists(file))
        throw std::runtime_error("the file exists already");
    std::unique_ptr<SQLite::Database> db = DatabaseManager::instance().openFile(file);
    // Adding, removing or moving a single draw changes what is generated after it, even with the
    // same seed.
    std::mt19937_64 random(m_seed);
    // At least one year, so that the day ranges given to pick() and the number of meetings that
    // attendance is divided by stay above zero.
    const int years = std::max(1, m_size.years);
    // Gives 0 to count - 1, so count must be at least 1; calls that draw a row id add 1.
    auto pick = [&random](int count) { return int(std::uniform_int_distribution<int>(0, count - 1)(random)); };
    auto chance = [&random](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };

    // Every date is drawn too, so that one seed always gives the same file.
    auto stamp = [&](int withinDays) {
        // Days go back from the last day and the hour runs from 8 to 19: stamp(365) covers the
        // last day and the 364 before it.
        return utf8(m_lastDay.addDays(-pick(withinDays)).toString(Qt::ISODate) +
                    QTime(8 + pick(12), pick(60), pick(60)).toString(QStringLiteral(" HH:mm:ss")));
    };

    // A new file that nobody else uses: a large cache, no syncing, and the lookup indexes built once
    // at the end instead of being kept up to date row by row; opening it again puts them back.
    db->exec("PRAGMA journal_mode = MEMORY");
    // This and the journal mode are set before the transaction begins, as SQLite does not change
    // them inside one. Without syncing, a power failure midway can leave a damaged file, which
    // then has to be generated again.
    db->exec("PRAGMA synchronous = OFF");
    // A negative size counts KiB, so this is 256 MiB.
    db->exec("PRAGMA cache_size = -262144");
    {
        // The names are gathered before anything is dropped, because SQLite refuses to drop an
        // index while a SELECT is still being stepped. The indexes SQLite makes itself for UNIQUE
        // constraints are named sqlite_autoindex, so the pattern leaves them in place.
        QStringList drops;
        SQLite::Statement list(*db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'");
        while (list.executeStep())
            drops << QString::fromUtf8(list.getColumn(0).getText());
        for (const QString &index : drops)
            db->exec(utf8(QStringLiteral("DROP INDEX ") + index));
    }
    // One transaction around all the rows spares a commit for each insert.
    SQLite::Transaction transaction(*db);

    // Levels 2..7 (A1..C2) are taught; level 1 is the graduates'.
    // Students only go to groups that have lectures, so a small institute still fills its lectures.
    const int groups = std::max(1, std::min(6 * 5 * 2, m_size.courses)); // level × section × shift
    // Ten groups make one level: five sections, each in two shifts. Group 37 gives level 2 + 3 =
    // 5, section index 18 % 5 = 3, which is D, and shift index 1, the evening. The full 60 groups
    // end at level 7.
    auto groupLevel = [](int group) { return 2 + group / 10; };
    auto groupSection = [](int group) { return kSections[(group / 2) % 5]; };
    auto groupShift = [](int group) { return kShifts[group % 2]; };

    {
        // The statement is prepared once and run for each row, as in the blocks that follow.
        // SQLite takes new bindings only after reset(), so that call has to follow each exec().
        SQLite::Statement insert(*db, "INSERT INTO teachers (fullname, gender, phone, address, specialty, "
                                      "qualifications, date) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < m_size.teachers; ++i) {
            const bool female = chance(0.4);
            // The given name follows the gender; the second name comes from the male list for
            // everyone.
            const QString name = QString::fromUtf8(female ? kFemaleNames[pick(20)] : kMaleNames[pick(20)]) +
                                 QLatin1Char(' ') + QString::fromUtf8(kMaleNames[pick(20)]) + QLatin1Char(' ') +
                                 QString::fromUtf8(kFamilies[pick(20)]);
            insert.bind(1, utf8(name));
            insert.bind(2, female ? "أنثى" : "ذكر");
            // The drawn part runs from 700000000 to 999999998, so with the leading 07 a number has
            // eleven digits.
            insert.bind(3, utf8(QStringLiteral("07%1").arg(700000000 + pick(299999999))));
            insert.bind(4, "بغداد");
            insert.bind(5, kSubjects[i % 12]);
            insert.bind(6, "بكالوريوس");
            insert.bind(7, stamp(years * 365));
            insert.exec();
            insert.reset();
        }
    }
    {
        SQLite::Statement insert(*db, "INSERT INTO subjects (sub_title, date) VALUES (?, ?)");
        for (int i = 0; i < m_size.subjects; ++i) {
            insert.bind(1, i < 12 ? std::string(kSubjects[i]) : utf8(QStringLiteral("مادة %1").arg(i + 1)));
            insert.bind(2, stamp(years * 365));
            insert.exec();
            insert.reset();
        }
    }

    // Students: a group each, unique card codes, most with phones.
    std::vector<std::vector<int64_t>> studentsOfGroup(groups);
    std::vector<int> groupOfStudent;
    {
        // The literal values make every student single and neither deferred, left nor graduated,
        // with the text null in the dates that belong to those flags.
        SQLite::Statement insert(*db, "INSERT INTO student (fullname, class, classType, study, phone1, phone2, "
                                      "address, gender, code, isFree, isSingle, isDeferred, deferDate, isLeft, "
                                      "leftDate, isGraduate, graduateDate, date) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 'null', 0, 'null', 0, 'null', ?)");
        for (int i = 0; i < m_size.students; ++i) {
            // The first students go round the groups so that none is empty.
            const int group = i < groups ? i : pick(groups);
            const bool female = chance(0.5);
            const QString name = QString::fromUtf8(female ? kFemaleNames[pick(20)] : kMaleNames[pick(20)]) +
                                 QLatin1Char(' ') + QString::fromUtf8(kMaleNames[pick(20)]) + QLatin1Char(' ') +
                                 QString::fromUtf8(kFamilies[pick(20)]);
            insert.bind(1, utf8(name));
            insert.bind(2, groupLevel(group));
            insert.bind(3, groupSection(group));
            insert.bind(4, groupShift(group));
            insert.bind(5, utf8(QStringLiteral("07%1").arg(700000000 + pick(299999999))));
            // The else branch must bind too: reset() keeps old bindings, so without it the
            // previous student's second number would be written again.
            if (chance(0.6))
                insert.bind(6, utf8(QStringLiteral("07%1").arg(700000000 + pick(299999999))));
            else
                insert.bind(6, "null");
            insert.bind(7, "بغداد");
            insert.bind(8, female ? "أنثى" : "ذكر");
            // The running index keeps the codes distinct: the student at i = 7 gets 100007. About
            // one in ten gets the text null instead, which leaves a gap in the codes.
            insert.bind(9, utf8(chance(0.9) ? QString::number(100000 + i) : QStringLiteral("null")));
            insert.bind(10, chance(0.05) ? 1 : 0);
            const QDate joined = m_lastDay.addDays(-pick(years * 365));
            insert.bind(11, utf8(joined.toString(Qt::ISODate) + QStringLiteral(" 09:00:00")));
            insert.exec();
            insert.reset();
            // The row id is kept under its group, so that attendance and sendings can draw a
            // course's students without a query.
            studentsOfGroup[group].push_back(db->getLastInsertRowid());
            groupOfStudent.push_back(group);
        }
    }

    // A week of courses: each a subject, a teacher, a group and a weekday.
    std::vector<Course> courses;
    {
        SQLite::Statement insert(*db, "INSERT INTO courses (subject, day, date_start, date_end, date_type, classT, "
                                      "teacher, class, date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < m_size.courses; ++i) {
            // The remainder gives each group at least one course, as there are no more groups than
            // courses: 8 courses make 8 groups with one each, 200 make 60 groups with three or
            // four.
            const int group = i % groups;
            const int day = pick(6);
            // Starts run from 8:00 to 17:30 on the half hour, so after 90 minutes the latest
            // course ends at 19:00 and no end time wraps past midnight.
            const QTime start(8 + pick(10), pick(2) * 30);
            // Subject and teacher ids are taken as 1 to their counts. A size with courses
            // therefore needs at least one subject and one teacher.
            insert.bind(1, 1 + pick(m_size.subjects));
            insert.bind(2, kDays[day]);
            insert.bind(3, utf8(twelveHour(start)));
            insert.bind(4, utf8(twelveHour(start.addSecs(90 * 60))));
            insert.bind(5, groupShift(group));
            insert.bind(6, groupSection(group));
            insert.bind(7, 1 + pick(m_size.teachers));
            insert.bind(8, groupLevel(group));
            insert.bind(9, stamp(years * 365));
            insert.exec();
            insert.reset();
            courses.push_back({db->getLastInsertRowid(), group, kDayNumbers[day]});
        }
    }

    // Cycles, their subscriptions (distinct student and cycle) and payments.
    std::vector<double> cycleCost;
    {
        SQLite::Statement insert(*db, "INSERT INTO cycles (title, duration, cost, currency, percentage, teacher, "
                                      "subject, startDate, endDate, day, time_start, time_end, date) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < m_size.cycles; ++i) {
            const bool dollars = chance(0.2);
            // Dollar costs run from 50 to 300 and dinar costs from 25000 to 200000. The ranges
            // must stay on either side of 1000, because payments tell the currency from the cost
            // alone.
            const double cost = dollars ? 50.0 * (1 + pick(6)) : 25000.0 * (1 + pick(8));
            // With five years the starts fall in the latest four, 1460 days; a size of one year
            // still uses that whole year.
            const QDate start = m_lastDay.addDays(-pick(std::max(1, years - 1) * 365));
            const int days = 30 + pick(60);
            insert.bind(1, utf8(QStringLiteral("دورة %1").arg(i + 1)));
            insert.bind(2, utf8(QString::number(days) + QStringLiteral(" يوم")));
            insert.bind(3, cost);
            insert.bind(4, dollars ? "$" : "د.ع");
            insert.bind(5, 20 + 5 * pick(5));
            insert.bind(6, 1 + pick(m_size.teachers));
            insert.bind(7, 1 + pick(m_size.subjects));
            insert.bind(8, utf8(start.toString(Qt::ISODate) + QStringLiteral(" 00:00:00.000")));
            insert.bind(9, utf8(start.addDays(days).toString(Qt::ISODate) + QStringLiteral(" 00:00:00.000")));
            insert.bind(10, utf8(QString::fromUtf8(kDays[pick(6)]) + QStringLiteral(", ") +
                                 QString::fromUtf8(kDays[pick(6)])));
            insert.bind(11, "04:00 PM");
            insert.bind(12, "06:00 PM");
            insert.bind(13, utf8(start.toString(Qt::ISODate) + QStringLiteral(" 08:00:00")));
            insert.exec();
            insert.reset();
            cycleCost.push_back(cost);
        }
    }
    std::vector<std::pair<int64_t, int>> subscriptions; // (student, cycle)
    if (m_size.cycles > 0 && m_size.students > 0) {
        std::set<std::pair<int64_t, int>> seen;
        SQLite::Statement insert(*db, "INSERT INTO subscribe (student, cycles, date) VALUES (?, ?, ?)");
        // Duplicate pairs are drawn again, so the wanted number is reached unless students times
        // cycles is smaller; the second condition then ends the loop once every pair is used. The
        // tiny size has 30 × 4 = 120 pairs for 30 subscriptions.
        while (int(subscriptions.size()) < m_size.subscriptions &&
               seen.size() < size_t(m_size.students) * size_t(m_size.cycles)) {
            const std::pair<int64_t, int> pair{1 + pick(m_size.students), 1 + pick(m_size.cycles)};
            if (!seen.insert(pair).second)
                continue;
            insert.bind(1, pair.first);
            insert.bind(2, pair.second);
            insert.bind(3, stamp(std::max(1, years - 1) * 365));
            insert.exec();
            insert.reset();
            subscriptions.push_back(pair);
        }
    }
    if (!subscriptions.empty()) {
        SQLite::Statement insert(*db, "INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < m_size.payments; ++i) {
            // Drawing from the subscriptions keeps payments to pairs that exist. One subscription
            // may get several payments or none.
            const auto &[student, cycle] = subscriptions[size_t(pick(int(subscriptions.size())))];
            // Costs were pushed in the order of the cycle ids, which start at 1, so cycle 3 has
            // its cost at index 2.
            const double cost = cycleCost[size_t(cycle - 1)];
            const bool dollars = cost < 1000;
            const QDate day = m_lastDay.addDays(-pick(years * 365));
            insert.bind(1, student);
            insert.bind(2, cycle);
            // The amount is drawn on its own, 10 to 50 dollars or 5000 to 50000 dinars, and is not
            // tied to what remains of the cycle's cost.
            insert.bind(3, dollars ? 10.0 * (1 + pick(5)) : 5000.0 * (1 + pick(10)));
            insert.bind(4, dollars ? "$" : "د.ع");
            insert.bind(5, chance(0.8) ? "نقداً" : "فيزا");
            insert.bind(6, utf8(academicYear(day)));
            insert.bind(7, utf8(day.toString(Qt::ISODate) + QStringLiteral(" 10:30:00")));
            insert.exec();
            insert.reset();
        }
    }

    // Attendance: every course meets on its weekday; a few of its group come each time.
    if (!courses.empty() && m_size.attendance > 0) {
        const QDate first = m_lastDay.addDays(-years * 365);
        const int64_t meetingsPerCourse = years * 52;
        const int64_t meetings = int64_t(courses.size()) * meetingsPerCourse;
        // The average number of rows per meeting. The tiny size has 8 courses × 5 years × 52 weeks
        // = 2080 meetings for 600 rows, about 0.29 each; the large one has 52000 for 300000, about
        // 5.77.
        const double perMeeting = double(m_size.attendance) / double(meetings);
        SQLite::Statement insert(*db, "INSERT INTO attendance (date, time, year, user, course) VALUES (?, ?, ?, ?, ?)");
        int64_t written = 0;
        std::vector<int64_t> chosen;
        double owed = 0; // spreads the fractional rows evenly over the meetings
        // With the days outermost, rows are written in date order. The check on written is needed
        // because five years visit 1826 days, which hold 261 of some weekdays where the average
        // counted 260.
        for (QDate day = first; day <= m_lastDay && written < m_size.attendance; day = day.addDays(1)) {
            const std::string dayText = utf8(day.toString(Qt::ISODate));
            const std::string year = utf8(academicYear(day));
            for (const Course &course : courses) {
                if (course.weekday != day.dayOfWeek())
                    continue;
                const std::vector<int64_t> &group = studentsOfGroup[size_t(course.group)];
                if (group.empty())
                    continue;
                owed += perMeeting;
                // Only whole rows are taken and the fraction is carried on. At 0.29 per meeting
                // the first three sums stay below 1 and give nothing; the fourth, about 1.15,
                // gives one row and carries 0.15.
                int count = int(owed);
                owed -= count;
                // A group smaller than the count caps it. The rows cut off are not carried over,
                // so the total can end below the wanted number.
                count = std::min<int>(count, int(group.size()));
                chosen.clear();
                // Sampling is without repetition, so a student gets at most one row per course and
                // day.
                std::sample(group.begin(), group.end(), std::back_inserter(chosen), count, random);
                for (int64_t student : chosen) {
                    // This may cut the last meeting short; the day loop then ends by its own
                    // condition.
                    if (written >= m_size.attendance)
                        break;
                    insert.bind(1, dayText);
                    insert.bind(2, utf8(QTime(8 + pick(10), pick(60), pick(60)).toString(QStringLiteral("HH:mm:ss"))));
                    insert.bind(3, year);
                    insert.bind(4, student);
                    insert.bind(5, course.id);
                    insert.exec();
                    insert.reset();
                    ++written;
                }
            }
        }
    }

    // Degree lists of courses, with sendings to the students' first phones.
    if (!courses.empty()) {
        SQLite::Statement degree(*db, "INSERT INTO degree (title, course, state, date) VALUES (?, ?, ?, ?)");
        std::vector<std::pair<int64_t, int>> degrees; // (id, group)
        for (int i = 0; i < m_size.degrees; ++i) {
            const Course &course = courses[size_t(pick(int(courses.size())))];
            degree.bind(1, utf8(QStringLiteral("امتحان %1").arg(i + 1)));
            degree.bind(2, course.id);
            degree.bind(3, chance(0.5) ? 1 : 0);
            degree.bind(4, stamp(365));
            degree.exec();
            degree.reset();
            degrees.emplace_back(db->getLastInsertRowid(), course.group);
        }
        SQLite::Statement phone(*db, "SELECT phone1 FROM student WHERE stud_id = ?");
        SQLite::Statement send(*db, "INSERT INTO degree_send (student, degree, toNumber, date) VALUES (?, ?, ?, ?)");
        std::set<std::pair<int64_t, int64_t>> sent;
        int written = 0;
        // A duplicate uses up an attempt, so unlike the subscriptions this can end with fewer rows
        // than asked. The limit of four attempts per wanted row ends the loop even when the groups
        // offer too few distinct pairs.
        for (int attempt = 0; !degrees.empty() && written < m_size.sendings && attempt < 4 * m_size.sendings;
             ++attempt) {
            const auto &[degreeId, group] = degrees[size_t(pick(int(degrees.size())))];
            const std::vector<int64_t> &members = studentsOfGroup[size_t(group)];
            if (members.empty())
                continue;
            const int64_t student = members[size_t(pick(int(members.size())))];
            if (!sent.insert({degreeId, student}).second)
                continue;
            phone.bind(1, student);
            phone.executeStep();
            // The text is copied before reset(), which ends the current row and readies the query
            // for the next student.
            const std::string number = phone.getColumn(0).getString();
            phone.reset();
            send.bind(1, student);
            send.bind(2, degreeId);
            send.bind(3, number);
            send.bind(4, stamp(365));
            send.exec();
            send.reset();
            ++written;
        }
    }

    {
        SQLite::Statement insert(*db, "INSERT INTO expenses (category, amount, description, date) VALUES (?, ?, ?, ?)");
        for (int i = 0; i < m_size.expenses; ++i) {
            insert.bind(1, kCategories[pick(7)]);
            // Amounts run from 10000 to 500000 in steps of 10000.
            insert.bind(2, 10000.0 * (1 + pick(50)));
            insert.bind(3, "");
            const QDate day = m_lastDay.addDays(-pick(years * 365));
            insert.bind(4, utf8(day.toString(Qt::ISODate) + QStringLiteral(" 12:00:00")));
            insert.exec();
            insert.reset();
        }
    }

    // The commit must come before the connection is closed: the Transaction object lives to the
    // end of the method, and uncommitted it would try to roll back through a destroyed connection.
    transaction.commit();
    // The journal mode can change again now that no transaction is open; DELETE brings back the
    // rollback journal on disk.
    db->exec("PRAGMA journal_mode = DELETE");
    db.reset();
    // Opening it again as the program does creates the indexes.
    db = DatabaseManager::instance().openFile(file);
    // This has to wait until the indexes exist, since ANALYZE gathers statistics about them for
    // the query planner.
    db->exec("ANALYZE");
}

} // namespace calvetra
