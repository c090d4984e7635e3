/*
 * Subscribes a student to a cycle. The constructor builds the widgets and then calls loadData(),
 * which reads the cycles, sets up the student picker and settles on a first cycle. chooseCycle()
 * is the one path for changing the cycle, from loading or from the combo, and keeps m_cycleId,
 * m_cycleRow, the combo and the details text in step. save() takes the pair from m_cycleId and the
 * picker, and stores it unless it already exists.
 */
#include "subscriptions/SubscribeAdd.h"

#include "common/AppBar.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "common/PlainLabel.h"
#include "common/SaveGuard.h"
#include "db/DatabaseManager.h"
#include "students/StudentChoice.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// Reads a column as text, so that ids can be compared with the string ids this screen is given.
QString text(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

// Returns the combo and hands back its container through row, which lets the caller hide the combo
// and its caption together. row is written without a check and must not be null.
QComboBox *choiceRow(const char *name, const QString &label, QVBoxLayout *form, QWidget *parent, QWidget **row)
{
    *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(*row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *combo = new QComboBox(*row);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumHeight(34);
    layout->addWidget(combo, 1);
    auto *caption = plainLabel(label, *row);
    caption->setMinimumWidth(70);
    layout->addWidget(caption);
    form->addWidget(*row);
    return combo;
}

// A failed read is logged and becomes an empty list, which save() later answers with its message
// about required fields.
Rows lookup(const char *type)
{
    try {
        return DatabaseManager::instance().getData(QLatin1String(type));
    } catch (const std::exception &error) {
        qDebug().noquote() << QString::fromUtf8(error.what());
        return {};
    }
}

} // namespace

SubscribeAdd::SubscribeAdd(const QString &studentId, const QString &cycleId, QWidget *parent)
    : QWidget(parent)
    , m_givenStudent(studentId)
    , m_givenCycle(cycleId)
    , m_cycleId(cycleId)
{
    setObjectName(QStringLiteral("SubscribeAdd"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBar(QStringLiteral("أضافة اشتراك جديد"), this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto *column = new QWidget(scroll);
    auto *centre = new QHBoxLayout(column);
    auto *form = new QVBoxLayout;
    form->setSpacing(8);
    form->setContentsMargins(0, 16, 0, 24);
    // Stretches of 1, 5 and 1 centre the form and give it about five sevenths of the width,
    // roughly 500 of 700 pixels.
    centre->addStretch(1);
    centre->addLayout(form, 5);
    centre->addStretch(1);

    QWidget *cycleRow = nullptr;
    m_cycleCombo = choiceRow("cycleCombo", QStringLiteral(": الدورات"), form, column, &cycleRow);
    // With a cycle given by the caller there is nothing to choose, so the row is hidden; the combo
    // is still filled and kept in step.
    cycleRow->setVisible(m_givenCycle.isEmpty());
    // activated fires only on a user's choice, so the setCurrentIndex call in chooseCycle() does
    // not lead back here.
    connect(m_cycleCombo, &QComboBox::activated, this,
            [this](int index) { chooseCycle(m_cycleCombo->itemData(index).toString()); });

    m_details = new QWidget(column);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->addWidget(divider(m_details));
    m_detailsText = plainLabel(m_details);
    m_detailsText->setObjectName(QStringLiteral("cycleDetails"));
    m_detailsText->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    m_detailsText->setWordWrap(true);
    details->addWidget(m_detailsText);
    details->addWidget(divider(m_details));
    m_details->hide();
    form->addWidget(m_details);

    m_students = new students::StudentPicker(column);
    form->addWidget(m_students);

    m_saveArea = new QStackedWidget(column);
    m_saveButton = new QPushButton(QStringLiteral("حفظ"), m_saveArea);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setProperty("raised", true);
    m_saveButton->setMinimumHeight(40);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    connect(m_saveButton, &QPushButton::clicked, this, &SubscribeAdd::save);
    // Added first, so the button is index 0 and the indicator index 1, as loadData() expects.
    m_saveArea->addWidget(m_saveButton);
    auto *busy = new QWidget(m_saveArea);
    (new QVBoxLayout(busy))->addWidget(new ProgressIndicator(busy), 0, Qt::AlignCenter);
    m_saveArea->addWidget(busy);
    m_saveArea->setFixedHeight(48);
    form->addWidget(m_saveArea);
    form->addStretch(1);
    scroll->setWidget(column);

    // Has to follow the building of the widgets, since it uses the combo, the picker, the details
    // and the save area.
    loadData();
    watchForLeaving(this);
}

void SubscribeAdd::loadData()
{
    // While this is set, save() returns at once, so nothing is stored from a half-filled form.
    m_loading = true;
    m_saveArea->setCurrentIndex(1);
    m_cycles = lookup("cycles");
    // A student given by the caller is fixed in the picker; otherwise the user picks from
    // everyone.
    if (m_givenStudent.isEmpty())
        m_students->offerEveryone();
    else
        m_students->fix(m_givenStudent);

    {
        // Clearing and refilling move the current index by themselves; the blocker keeps those
        // changes silent, and the selection is made afterwards in chooseCycle().
        const QSignalBlocker blocker(m_cycleCombo);
        m_cycleCombo->clear();
        for (const Row &cycle : std::as_const(m_cycles))
            m_cycleCombo->addItem(text(cycle, "fullname") + QStringLiteral(" / ") + text(cycle, "subject"),
                                  text(cycle, "cycle_id"));
    }
    // A given cycle takes precedence. Without one, a list with ids 7 and 9 starts on 7, and an
    // empty list leaves the id empty, so the details stay hidden.
    if (m_cycleId.isEmpty() && !m_cycles.isEmpty())
        m_cycleId = text(m_cycles.first(), "cycle_id");
    chooseCycle(m_cycleId);
    m_loading = false;
    m_saveArea->setCurrentIndex(0);
}

// Makes cycleId the current cycle and redraws what depends on it. An id that is not in m_cycles is
// still kept in m_cycleId, but leaves m_cycleRow empty and the details hidden.
void SubscribeAdd::chooseCycle(const QString &cycleId)
{
    m_cycleId = cycleId;
    // Cleared before the search, so a miss cannot leave the previous cycle's row behind.
    m_cycleRow.clear();
    for (const Row &cycle : std::as_const(m_cycles)) {
        if (text(cycle, "cycle_id") == cycleId) {
            m_cycleRow = cycle;
            break;
        }
    }
    {
        const QSignalBlocker blocker(m_cycleCombo);
        // findData matches the id text stored with each item in loadData(); for an unknown id it
        // returns -1, which leaves the combo with no selection.
        m_cycleCombo->setCurrentIndex(m_cycleCombo->findData(cycleId));
    }
    if (m_cycleRow.isEmpty()) {
        m_details->hide();
        return;
    }
    const QString date = text(m_cycleRow, "date");
    const QStringList lines = {
        QStringLiteral("رقم الدورة: ") + text(m_cycleRow, "cycle_id"),
        QStringLiteral("الاسم: ") + text(m_cycleRow, "fullname"),
        QStringLiteral("المادة: ") + text(m_cycleRow, "subject"),
        QStringLiteral("التكلفة: ") + TextMoney(m_cycleRow.value(QStringLiteral("cost"))) + QLatin1Char(' ') +
            text(m_cycleRow, "currency"),
        QStringLiteral("العملة: ") + text(m_cycleRow, "currency"),
        QStringLiteral("النسبة: ") + text(m_cycleRow, "percentage") + QStringLiteral("%"),
        QStringLiteral("التاريخ: ") + isolateLtr(shownDateTime(date)) + QStringLiteral(" - ") + convertToAgoFromDatabase(date),
    };
    m_detailsText->setText(lines.join(QLatin1Char('\n')));
    m_details->show();
}

void SubscribeAdd::save()
{
    // Checked before any message is shown, so a click during loading or a running save is ignored
    // silently.
    if (m_loading || SaveGuard::isHeld(m_saveButton))
        return;
    // Covers the lists and the cycle; a picker that has students but no chosen one gets its own
    // message below.
    if (!m_students->hasStudents() || m_cycles.isEmpty() || m_cycleId.isEmpty()) {
        showMessage(QStringLiteral("يرجى ملئ كل الحقول المطلوبة"), this);
        return;
    }
    // Only the student named on screen: the picker holds no other.
    const QString studentId = m_students->chosenId();
    if (studentId.isEmpty()) {
        showMessage(QStringLiteral("اختر الطالب اولاً"), this);
        return;
    }
    // Being a local, the guard spans the database calls and the messages, and ends with whichever
    // return is taken.
    const SaveGuard guard(m_saveButton);
    try {
        DatabaseManager &db = DatabaseManager::instance();
        // Asked first for the message; the store refuses the pair again in the insert itself.
        if (db.isSubscribed(studentId, m_cycleId) || db.addSubscribe(studentId, m_cycleId) == 0) {
            // Reached in two ways: isSubscribed found the pair, in which case the insert was
            // skipped, or addSubscribe returned 0.
            showMessage(kAlreadySubscribed, this);
            return;
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QString::fromUtf8(error.what());
        showMessage(QStringLiteral("لم يتم حفظ بنجاح"), this);
        return;
    }
    // Only a stored subscription gets this far. The choices are not reset, so saving the same pair
    // again ends in the already subscribed message.
    markSaved(this);
    showMessage(QStringLiteral("تم الاضافة بنجاح"), this);
}

} // namespace calvetra
