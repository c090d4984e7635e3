/*
 * Builds the widgets of the cycle form and turns what they hold into the Values that a derived
 * form hands to the database. The constructor creates the fields, after which a derived
 * constructor fills them through setDays, setStartDate, setEndDate and _loadLookups. Taps go the
 * other way: the chips change m_days, while the pickers change a time field or a date member and
 * then call a hook, timePicked or datesPicked. The save button calls the derived save(), which
 * starts from readValues. Days and dates live in members, whereas the other values are read from
 * their widgets.
 */
#include "cycles/CycleForm.h"

#include "app/Clock.h"
#include "common/AppBar.h"
#include "common/MessagePopup.h"
#include "common/Pickers.h"
#include "common/PlainLabel.h"
#include "common/SaveGuard.h"
#include "db/DatabaseManager.h"
#include "text/Formats.h"
#include "text/Numbers.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// Outer limits handed to pickDate. The end date picker swaps the lower one for the start date once
// there is one.
const QDate kFirstDay(2000, 1, 1);
const QDate kLastDay(2100, 1, 1);

QLabel *caption(const QString &text, QWidget *parent)
{
    // AlignAbsolute keeps the text on the right edge even in a right-to-left layout, where a plain
    // AlignRight would be mirrored to the left.
    auto *label = plainLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}

QLineEdit *field(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumHeight(34);
    edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    return edit;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

// The text form of a date in Values: 5 March 2024 becomes "2024-03-05 00:00:00.000", and no date
// becomes the word "null". CycleForm::readDate understands both, so the two formats have to change
// together.
QString storedDate(const QDate &date)
{
    if (!date.isValid())
        return QStringLiteral("null");
    return QDateTime(date, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString shownDate(const QDate &date)
{
    return date.isValid() ? dateText(date) : QStringLiteral("لم يتم الاختيار");
}

// A row to tap: the caption, the chosen date and a calendar mark.
QPushButton *dateRow(const char *name, const QString &text, QLabel **value, QWidget *parent)
{
    // The row is named after its argument and the date label gets the same name plus "Text", so
    // "startDateRow" holds "startDateRowText". That label goes back through value, because
    // showDates rewrites it later.
    auto *row = new QPushButton(parent);
    row->setObjectName(QLatin1String(name));
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(44);
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: right; border: 1px solid #E0E0E0;"
                                      " border-radius: 8px; background: white; }"
                                      "QPushButton:hover { background: #F3EEFB; }"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 4, 12, 4);
    auto *mark = plainLabel(QStringLiteral("📅"), row);
    *value = plainLabel(row);
    (*value)->setObjectName(QString(QLatin1String(name) + QStringLiteral("Text")));
    auto *label = plainLabel(text, row);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    // The labels cover much of the button. With mouse events passing through them, a press
    // anywhere on the row reaches the button itself.
    for (QLabel *part : {mark, *value, label})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(mark);
    layout->addStretch(1);
    layout->addWidget(*value);
    layout->addSpacing(12);
    layout->addWidget(label);
    return row;
}

} // namespace

// Sunday to Saturday. The position ties a name to its chip in m_chips, and the names themselves go
// into the saved day text, so a changed spelling would no longer match days that were saved
// before.
const QStringList &CycleForm::weekDays()
{
    static const QStringList days = {QStringLiteral("الأحد"),    QStringLiteral("الاثنين"), QStringLiteral("الثلاثاء"),
                                     QStringLiteral("الأربعاء"), QStringLiteral("الخميس"),  QStringLiteral("الجمعة"),
                                     QStringLiteral("السبت")};
    return days;
}

// Uses the first ten characters and checks the one after them: "2024-03-05T10:30" gives 5 March
// 2024, while "2024-03-051" is refused because its eleventh character is neither a space nor a T.
// The time part is not looked at. An impossible day such as "2024-02-30" also gives an invalid
// date.
QDate CycleForm::readDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 10 ||
        (trimmed.size() > 10 && trimmed.at(10) != QLatin1Char(' ') && trimmed.at(10) != QLatin1Char('T')))
        return {};
    return QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
}

// Makes two pages in m_body: index 0 is the scrolling form and index 1 the progress indicator, the
// numbers _loadLookups switches between. All field pointers are set on return, so a derived
// constructor can fill them straight away. No hook is called from here.
CycleForm::CycleForm(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBar(title, this));

    m_body = new QStackedWidget(this);
    outer->addWidget(m_body, 1);

    auto *scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new QWidget(scroll);
    auto *centre = new QHBoxLayout(column);
    auto *form = new QVBoxLayout;
    form->setSpacing(4);
    form->setContentsMargins(0, 12, 0, 24);
    // The stretches 1, 5 and 1 give the form about five sevenths of the width, centred.
    centre->addStretch(1);
    centre->addLayout(form, 5);
    centre->addStretch(1);

    m_title = field("title", column);
    m_cost = field("cost", column);
    m_currency = field("currency", column);
    // The user can't type here; the text comes from the derived constructors and readValues reads
    // it back.
    m_currency->setReadOnly(true);
    m_percentage = field("percentage", column);
    m_duration = field("duration", column);
    // Hints guide an on-screen keyboard but don't restrict the text. That lets the duration carry
    // a unit after its number, and it is why readValues still has to parse the cost and
    // percentage.
    m_cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_percentage->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_duration->setInputMethodHints(Qt::ImhDigitsOnly);

    form->addWidget(caption(QStringLiteral("عنوان الدورة"), column));
    form->addWidget(m_title);
    form->addWidget(caption(QStringLiteral("مبلغ التكلفة"), column));
    form->addWidget(m_cost);
    form->addWidget(caption(QStringLiteral("العملة"), column));
    form->addWidget(m_currency);
    form->addWidget(caption(QStringLiteral("نسبة المعهد"), column));
    auto *percentRow = new QHBoxLayout;
    auto *percent = plainLabel(QStringLiteral("%"), column);
    percentRow->addWidget(percent);
    percentRow->addWidget(m_percentage, 1);
    form->addLayout(percentRow);
    form->addWidget(caption(QStringLiteral("مدة الدورة"), column));
    form->addWidget(m_duration);
    form->addSpacing(8);

    m_teacher = new QComboBox(column);
    m_teacher->setObjectName(QStringLiteral("teacher"));
    m_subject = new QComboBox(column);
    m_subject->setObjectName(QStringLiteral("subject"));
    for (auto [combo, text] :
         {std::pair{m_teacher, QStringLiteral(": الاستاذ")}, std::pair{m_subject, QStringLiteral(": المادة")}}) {
        combo->setMinimumHeight(34);
        auto *row = new QHBoxLayout;
        row->addWidget(combo, 1);
        auto *label = plainLabel(text, column);
        label->setMinimumWidth(70);
        row->addWidget(label);
        form->addLayout(row);
    }
    form->addSpacing(8);

    form->addWidget(caption(QStringLiteral("اليوم :"), column));
    form->addWidget(divider(column));
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(6);
    chipRow->addStretch(1);
    // Right to left, as the week reads.
    for (int i = int(weekDays().size()) - 1; i >= 0; --i) {
        const QString day = weekDays().at(i);
        auto *chip = new QToolButton(column);
        chip->setObjectName(QStringLiteral("dayChip%1").arg(i));
        chip->setText(day);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral(
            "QToolButton { border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 10px; background: white; }"
            "QToolButton:checked { background: #D1C4E9; border-color: #673AB7; color: #311B92; }"));
        // The day is captured by value, since the loop variable is gone by the time the chip is
        // toggled.
        connect(chip, &QToolButton::toggled, this, [this, day](bool on) { toggleDay(day, on); });
        // The loop runs from Saturday down to Sunday, so prepending leaves m_chips in weekDays()
        // order. setDays relies on chip i standing for day i.
        m_chips.prepend(chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    form->addLayout(chipRow);
    form->addWidget(divider(column));
    form->addSpacing(8);

    m_endTime = field("endTime", column);
    m_startTime = field("startTime", column);
    m_endTime->setPlaceholderText(QStringLiteral("أختر نهايه الوقت"));
    m_startTime->setPlaceholderText(QStringLiteral("أختر بداية الوقت"));
    auto *times = new QHBoxLayout;
    for (auto [edit, text] :
         {std::pair{m_endTime, QStringLiteral("نهاية الوقت")}, std::pair{m_startTime, QStringLiteral("بداية الوقت")}}) {
        edit->setReadOnly(true);
        edit->setCursor(Qt::PointingHandCursor);
        // QLineEdit has no clicked signal, so eventFilter watches for the mouse release that opens
        // the time picker.
        edit->installEventFilter(this);
        auto *box = new QVBoxLayout;
        box->addWidget(caption(text, column));
        box->addWidget(edit);
        times->addLayout(box, 1);
    }
    form->addLayout(times);
    form->addSpacing(8);

    auto *startRow = dateRow("startDateRow", QStringLiteral("تاريخ البداية"), &m_startDateText, column);
    auto *endRow = dateRow("endDateRow", QStringLiteral("تاريخ النهاية"), &m_endDateText, column);
    connect(startRow, &QPushButton::clicked, this, &CycleForm::pickStartDate);
    connect(endRow, &QPushButton::clicked, this, &CycleForm::pickEndDate);
    form->addWidget(startRow);
    form->addWidget(endRow);
    form->addSpacing(16);

    auto *saveButton = new QPushButton(QStringLiteral("حفظ"), column);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setProperty("raised", true);
    saveButton->setMinimumHeight(40);
    saveButton->setCursor(Qt::PointingHandCursor);
    // The guard lives until the lambda ends, which covers the whole of save(). A click that
    // arrives while it is held returns without saving a second time.
    connect(saveButton, &QPushButton::clicked, this, [this, saveButton] {
        if (SaveGuard::isHeld(saveButton))
            return;
        const SaveGuard guard(saveButton);
        save();
    });
    form->addWidget(saveButton);
    form->addStretch(1);
    scroll->setWidget(column);
    m_body->addWidget(scroll);

    auto *busy = new QWidget(m_body);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new ProgressIndicator(busy), 0, Qt::AlignCenter);
    m_body->addWidget(busy);

    // Needs both date labels, so it comes after the two dateRow calls. With no dates set yet, both
    // show the "not chosen" text.
    showDates();
}

// Fills both drop-downs from the database, one after the other, keeping the id of each row as item
// data. Calling it again replaces the items and the selection.
void CycleForm::_loadLookups(const QString &teacherId, const QString &subjectId)
{
    m_loading = true;
    m_body->setCurrentIndex(1);

    struct Lookup
    {
        QComboBox *combo;
        const char *type;
        const char *id;
        const char *text;
        QString chosen;
    };

    for (const Lookup &lookup : {Lookup{m_teacher, "teacher", "teach_id", "fullname", teacherId},
                                 Lookup{m_subject, "subject", "sub_id", "sub_title", subjectId}}) {
        lookup.combo->clear();
        Rows rows;
        // A failed read is logged and leaves this drop-down empty; the other one is still loaded.
        try {
            rows = DatabaseManager::instance().getData(QLatin1String(lookup.type));
        } catch (const std::exception &error) {
            qDebug().noquote() << QString::fromUtf8(error.what());
        }
        for (const Row &row : rows)
            lookup.combo->addItem(row.value(QLatin1String(lookup.text)).toString(),
                                  row.value(QLatin1String(lookup.id)).toString());
        // Ids are stored as strings, so "7" is searched for as "7". An empty id takes entry 0. An
        // id that isn't in the list gives -1 from findData, which qMax raises to 0, so the first
        // entry is chosen then too. An empty list keeps -1, meaning no selection.
        const int index = lookup.chosen.isEmpty() ? 0 : lookup.combo->findData(lookup.chosen);
        lookup.combo->setCurrentIndex(lookup.combo->count() ? qMax(index, 0) : -1);
    }
    m_loading = false;
    m_body->setCurrentIndex(0);
}

// Replaces the chosen days and makes the chips follow. A name that matches no chip stays in m_days
// and is written out again by readValues.
void CycleForm::setDays(const QStringList &days)
{
    m_days = days;
    for (int i = 0; i < m_chips.size(); ++i) {
        // The chips mirror m_days here; with signals on, setChecked would call toggleDay and write
        // back to the list being shown.
        const QSignalBlocker blocker(m_chips.at(i));
        m_chips.at(i)->setChecked(m_days.contains(weekDays().at(i)));
    }
}

// Days are kept in the order they were chosen, not in week order. The check before appending
// prevents duplicates, and removeAll also clears any that came in through setDays.
void CycleForm::toggleDay(const QString &day, bool chosen)
{
    if (chosen && !m_days.contains(day))
        m_days.append(day);
    else if (!chosen)
        m_days.removeAll(day);
}

// Sets the date without calling datesPicked, so filling the form from code doesn't trigger what a
// derived form does after a user's pick. The same goes for setEndDate, and neither compares the
// two dates.
void CycleForm::setStartDate(const QDate &date)
{
    m_startDate = date;
    showDates();
}

void CycleForm::setEndDate(const QDate &date)
{
    m_endDate = date;
    showDates();
}

void CycleForm::showDates()
{
    m_startDateText->setText(shownDate(m_startDate));
    m_endDateText->setText(shownDate(m_endDate));
}

// Opens the picker on a left-button release over either time field and swallows that event. Other
// events go on to QWidget. The cast in the call holds because watched has just been compared with
// the two line edits.
bool CycleForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_startTime || watched == m_endTime) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        pickTimeFor(static_cast<QLineEdit *>(watched));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The picker opens at the time in the field, or at 8:00 when the text can't be parsed. Cancelling
// leaves the field alone. The hook runs after the text is set and also when the same time is
// picked again.
void CycleForm::pickTimeFor(QLineEdit *field)
{
    const std::optional<QTime> shown = parse12HourTime(field->text());
    const std::optional<QTime> picked = pickTime(this, shown.value_or(QTime(8, 0)));
    if (!picked)
        return;
    field->setText(convertTo12HourFormat(*picked));
    timePicked(field == m_startTime, field->text());
}

void CycleForm::pickStartDate()
{
    const QDate initial = m_startDate.isValid() ? m_startDate : Clock::today();
    const std::optional<QDate> picked = pickDate(this, initial, kFirstDay, kLastDay);
    if (!picked || *picked == m_startDate)
        return;
    m_startDate = *picked;
    // An end date before the new start is pulled up to it: with 1 to 10 March chosen, picking 15
    // March as the start makes both dates 15 March. This happens before datesPicked, so the hook
    // sees the final pair.
    if (m_endDate.isValid() && m_endDate < m_startDate)
        m_endDate = m_startDate;
    showDates();
    datesPicked();
}

void CycleForm::pickEndDate()
{
    // Without an end date the calendar opens at the start date, or at today if that is missing
    // too. The start date is also the lower limit, so an earlier end can't be picked.
    const QDate initial = m_endDate.isValid() ? m_endDate : m_startDate.isValid() ? m_startDate : Clock::today();
    const std::optional<QDate> picked =
        pickDate(this, initial, m_startDate.isValid() ? m_startDate : kFirstDay, kLastDay);
    if (!picked || *picked == m_endDate)
        return;
    m_endDate = *picked;
    showDates();
    datesPicked();
}

// Empty by default, like datesPicked, so a form that has nothing to do after a pick needn't
// override them.
void CycleForm::timePicked(bool, const QString &)
{
}

void CycleForm::datesPicked()
{
}

// An empty cost has its own message and is tested before parsing; a cost or percentage that
// doesn't parse shares the second one. The remaining fields are passed on as they stand.
std::optional<CycleForm::Values> CycleForm::readValues()
{
    if (m_cost->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("أدخل مبلغ الدورة اولاً"), this);
        return std::nullopt;
    }
    const std::optional<double> cost = parseNumber(m_cost->text());
    const std::optional<double> percentage = parseNumber(m_percentage->text());
    if (!cost || !percentage) {
        showMessage(QStringLiteral("يرجى إدخال رقم صحيح"), this);
        return std::nullopt;
    }
    Values values;
    values.title = m_title->text();
    values.duration = m_duration->text();
    values.cost = *cost;
    values.currency = m_currency->text();
    values.percentage = *percentage;
    // With nothing selected, currentData is an invalid variant and the id becomes 0.
    values.teacher = m_teacher->currentData().toLongLong();
    values.subject = m_subject->currentData().toLongLong();
    values.startDate = storedDate(m_startDate);
    values.endDate = storedDate(m_endDate);
    // Three chosen days become one text with ", " between the names, and no days give an empty
    // text. CyclesEdit splits it at the commas and trims the parts, so the separator must stay
    // compatible with that.
    values.day = m_days.join(QStringLiteral(", "));
    values.timeStart = m_startTime->text();
    values.timeEnd = m_endTime->text();
    return values;
}

} // namespace calvetra
