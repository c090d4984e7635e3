/*
 * Lets the user pick a period for one student's attendance at one lecture, reads the matching rows
 * and prints them. Day clicks and quick buttons both end in onSelectionChanged, which stores the
 * period, updates the label and the coloured days, and then calls getData. The read is put off
 * until the busy state shows and fills m_rows, which createReport later hands to the print
 * preview. Until a period is chosen m_start stays null, so nothing is read and a report request
 * ends in a message.
 */
#include "reports/reportGet.h"

#include "app/Clock.h"
#include "common/AppBar.h"
#include "common/BusyState.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/Pickers.h"
#include "common/PlainLabel.h"
#include "common/ShowPDF.h"
#include "db/DatabaseManager.h"
#include "reports/ReportDocuments.h"
#include "shell/Theme.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// Zero-padded and year first, so the text of two days sorts in the same order as the days
// themselves.
const QString kDayPattern = QStringLiteral("yyyy-MM-dd");

} // namespace

// Both returned days belong to the range. The current day is passed in rather than read here, so
// the result depends on the arguments alone.
std::pair<QDate, QDate> reportGet::quickRange(QuickRange range, const QDate &today)
{
    // Weekly, monthly and yearly ranges are whole calendar periods, so their last day may lie
    // after today.
    switch (range) {
    case QuickRange::Daily:
        return {today, today};
    // Qt numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0. On a Wednesday, 3 %
    // 7 + 1 steps 4 days back to Saturday, and 5 days more give Thursday. On a Sunday it steps
    // back just 1 day, and on a Friday 6, which gives the week that ended the day before.
    case QuickRange::Weekly: {
        // Saturday to Thursday; on a Saturday the week that ended two days before.
        const QDate first = today.addDays(-(today.dayOfWeek() % 7 + 1));
        return {first, first.addDays(5)};
    }
    case QuickRange::Monthly:
        // daysInMonth supplies the last day, so February ends on the 28th or the 29th as the year
        // requires.
        return {QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), today.daysInMonth())};
    case QuickRange::Yearly:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case QuickRange::All:
        // The start is a fixed day, not the date of the oldest row.
        return {QDate(2023, 1, 1), today};
    }
    // Reached only by a value outside the enumerators; it then counts as a single day.
    return {today, today};
}

reportGet::reportGet(const QString &studentId, const QString &studentName, const QString &subjectTitle,
                     const QString &lectureId, const QString &classTitle, QWidget *parent)
    : QWidget(parent)
    , m_studentId(studentId)
    , m_studentName(studentName)
    , m_subjectTitle(subjectTitle)
    , m_lectureId(lectureId)
    , m_classTitle(classTitle)
    , m_label(plainLabel(this))
    , m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("reportGet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(QStringLiteral("تقرير عن ") + studentName, this));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 16);
    body->setSpacing(10);
    layout->addLayout(body, 1);

    m_label->setObjectName(QStringLiteral("periodLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    QFont labelFont = m_label->font();
    labelFont.setPointSize(13);
    labelFont.setBold(true);
    m_label->setFont(labelFont);
    body->addWidget(m_label);

    m_calendar->setObjectName(QStringLiteral("rangePicker"));
    styleCalendar(m_calendar);
    m_calendar->setMinimumHeight(260);
    // clicked comes from the user's mouse alone, so the setSelectedDate calls in this class don't
    // start or end a hand-picked range.
    connect(m_calendar, &QCalendarWidget::clicked, this, &reportGet::onDayClicked);
    body->addWidget(m_calendar, 1);

    // Only highlighted at first: nothing is loaded before the user makes a choice.
    const QDate today = Clock::today();
    // Calls highlight directly instead of onSelectionChanged, which leaves m_start null and the
    // label without a period. The coloured stretch is eight days long, from four days back to
    // three days ahead.
    highlight(today.addDays(-4), today.addDays(3));
    m_calendar->setSelectedDate(today);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    body->addWidget(rule);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);

    struct Quick
    {
        const char *name;
        QString text;
        QuickRange range;
    };

    const QList<Quick> quick{{"dailyButton", QStringLiteral("يومي"), QuickRange::Daily},
                             {"weeklyButton", QStringLiteral("اسبوعي"), QuickRange::Weekly},
                             {"monthlyButton", QStringLiteral("شهري"), QuickRange::Monthly},
                             {"yearlyButton", QStringLiteral("سنوي"), QuickRange::Yearly},
                             {"allButton", QStringLiteral("الكل"), QuickRange::All}};
    for (const Quick &entry : quick) {
        auto *button = new QPushButton(entry.text, this);
        button->setObjectName(QLatin1String(entry.name));
        button->setCursor(Qt::PointingHandCursor);
        // Copied because the click handler runs long after the loop and its list are gone.
        const QuickRange range = entry.range;
        connect(button, &QPushButton::clicked, this, [this, range] {
            // The day is read at the click, so a screen left open past midnight still selects the
            // current period.
            const auto [first, last] = quickRange(range, Clock::today());
            // Drops a half-finished hand pick; otherwise the next day clicked would be taken as
            // the end of the quick range.
            m_waitingForEnd = false;
            m_calendar->setSelectedDate(last);
            onSelectionChanged(first, last);
        });
        buttons->addWidget(button);
    }
    body->addLayout(buttons);

    auto *create = new QPushButton(QStringLiteral("انشاء تقرير"), this);
    create->setObjectName(QStringLiteral("createReportButton"));
    create->setProperty("raised", true);
    create->setMinimumHeight(40);
    connect(create, &QPushButton::clicked, this, &reportGet::createReport);
    body->addWidget(create);

    auto *level = plainLabel(QStringLiteral("المرحلة: ") + classTitle, this);
    level->setObjectName(QStringLiteral("levelText"));
    level->setAlignment(Qt::AlignCenter);
    QFont huge = level->font();
    huge.setPointSize(24);
    huge.setBold(true);
    level->setFont(huge);
    body->addWidget(level);
    auto *subject = plainLabel(QStringLiteral("المادة: ") + subjectTitle, this);
    subject->setObjectName(QStringLiteral("subjectText"));
    subject->setAlignment(Qt::AlignCenter);
    body->addWidget(subject);
}

void reportGet::onDayClicked(const QDate &day)
{
    // The first click starts a range that ends on the same day until the second click ends it.
    if (!m_waitingForEnd) {
        m_waitingForEnd = true;
        onSelectionChanged(day, day);
        return;
    }
    // m_start still holds the first click, and the second may fall before it. Clicking the 10th
    // and then the 4th gives the 4th to the 10th, and a third click starts afresh.
    m_waitingForEnd = false;
    QDate first = m_start;
    QDate last = day;
    if (last < first)
        std::swap(first, last);
    onSelectionChanged(first, last);
}

// An invalid end makes a one-day period. An invalid start leaves the period, label and colours as
// they were, yet the rows of that earlier period are read again. The order of the two days is not
// checked, so callers pass the earlier one first.
void reportGet::onSelectionChanged(const QDate &start, const QDate &end)
{
    if (start.isValid()) {
        const QDate last = end.isValid() ? end : start;
        m_start = start;
        m_end = last;
        // Each date is isolated as a left-to-right run, so its parts keep their order beside
        // right-to-left text.
        m_periodLabel = isolateLtr(dateText(start)) + QStringLiteral(" - ") + isolateLtr(dateText(last));
        m_label->setText(m_periodLabel);
        highlight(start, last);
    }
    getData();
}

void reportGet::getData()
{
    // No period has been chosen yet, so there is nothing to ask the database for.
    if (!m_start.isValid())
        return;
    // Years of a student's lectures ("الكل"): the screen says it is busy before it reads. Asked
    // again before the read had its turn, the one read takes the latest period.
    runWhenBusyShown(this, [this] {
        try {
            // The end day is passed before the start day. The assignment happens only once the
            // call has returned, so an exception leaves m_rows untouched.
            m_rows = DatabaseManager::instance().getStudentAttendanceInRange(
                m_lectureId, m_end.toString(kDayPattern), m_start.toString(kDayPattern), m_studentId);
        } catch (const std::exception &) {
            // The rows of the last period stay.
        }
    });
}

// Needs a valid start: addDays on a null date returns null again, so the loop below would never
// pass the end.
void reportGet::highlight(const QDate &start, const QDate &end)
{
    // A null date clears the formats of all days; without this the colours of the previous range
    // would remain beside the new ones.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    m_highlightStart = start;
    m_highlightEnd = end;
    QTextCharFormat inside;
    inside.setBackground(Theme::primaryWithAlpha(45));
    QTextCharFormat edge;
    edge.setBackground(Theme::primary());
    edge.setForeground(Qt::white);
    // From the 10th to the 13th, the 10th and 13th get the solid colour and the two days between
    // get the pale one. A one-day range is a single solid day.
    for (QDate day = start; day <= end; day = day.addDays(1))
        m_calendar->setDateTextFormat(day, day == start || day == end ? edge : inside);
}

void reportGet::createReport()
{
    // Empty both before the first choice and when the chosen period has no attendance rows.
    if (m_rows.isEmpty())
        return showMessage(QStringLiteral("لا توجد بيانات"), this);
    // The rows, name and period are captured by value, so choosing another period afterwards
    // doesn't alter the report given to this preview.
    openPrintPreview(this, [rows = m_rows, name = m_studentName, period = m_periodLabel] {
        return printAttendanceReport(rows, name, period);
    });
}

} // namespace calvetra
