/*
 * Lets a user find and choose one student. StudentFilter keeps the offered rows and narrows them
 * with ids found by the database; StudentPicker shows the result in a combo box, and choose()
 * turns the box's index into the chosen row and announces it. That index is applied directly to
 * m_shown, so m_shown and the model's rows must be replaced together. fix() goes round the list
 * and loads a single student by id.
 */
#include "students/StudentChoice.h"

#include "common/LeaveGuard.h"
#include "common/PlainLabel.h"
#include "db/DatabaseManager.h"
#include "text/Bidi.h"
#include "text/NameSearch.h"

#include <QComboBox>
#include <QDebug>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace calvetra::students {

namespace {
QString text(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}
} // namespace

QString studentWithClass(const Row &row)
{
    return isolateAuto(text(row, "fullname")) + QStringLiteral(" — ") + isolateAuto(text(row, "class_title")) +
           QStringLiteral(" — الشعبة ") + isolateAuto(text(row, "classType"));
}

StudentFilter::StudentFilter(Rows all)
    : m_all(std::move(all))
{
    // Maps each stud_id to its place in m_all, so matching() finds rows without scanning. If an id
    // occurs twice, the later row wins.
    m_position.reserve(m_all.size());
    for (qsizetype i = 0; i < m_all.size(); ++i)
        m_position.insert(m_all.at(i).value(QStringLiteral("stud_id")).toLongLong(), i);
    if (m_all.isEmpty())
        return;
    // A failed refresh is only logged, because the rows are already stored and the full list can
    // still be offered.
    try {
        DatabaseManager::instance().refreshStudentSearch();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
    }
}

// An empty query returns all rows without asking the database. Otherwise the rows come in the
// order of the ids from findStudentIds, not in the order of m_all.
Rows StudentFilter::matching(const QString &query) const
{
    if (NameQuery(query).isEmpty())
        return m_all;
    QList<qint64> ids;
    try {
        ids = DatabaseManager::instance().findStudentIds(query);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
        // A failed search looks like one without hits; returning m_all here would pass unfiltered
        // students off as matches.
        return {};
    }
    Rows found;
    for (qint64 id : std::as_const(ids)) {
        // The search is given only the query, so it may return ids that were not offered. Those
        // are dropped here, which keeps a filter built on a few students within them.
        const auto at = m_position.constFind(id);
        if (at != m_position.constEnd())
            found << m_all.at(*at);
    }
    return found;
}

void StudentChoiceModel::setRows(Rows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int StudentChoiceModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: items have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StudentChoiceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return QString(text(row, "class_title") + QStringLiteral(" / ") + text(row, "fullname"));
    if (role == Qt::UserRole)
        return text(row, "stud_id");
    return {};
}

StudentPicker::StudentPicker(QWidget *parent)
    : QWidget(parent)
    , m_caption(plainLabel(QStringLiteral(": الطالب"), this))
    , m_box(new QComboBox(this))
    , m_search(new QLineEdit(this))
    , m_line(plainLabel(this))
{
    setObjectName(QStringLiteral("studentPicker"));
    holdNoValues(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_caption->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(m_caption);
    m_box->setObjectName(QStringLiteral("studentBox"));
    m_box->setMinimumHeight(34);
    m_box->setModel(new StudentChoiceModel(m_box));
    layout->addWidget(m_box);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("ابحث..."));
    m_search->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    m_search->setMinimumHeight(34);
    m_search->installEventFilter(this);
    layout->addWidget(m_search);
    m_line->setObjectName(QStringLiteral("chosenStudent"));
    m_line->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_line->setWordWrap(true);
    layout->addWidget(m_line);

    connect(m_box, &QComboBox::currentIndexChanged, this, &StudentPicker::choose);
    connect(m_search, &QLineEdit::textChanged, this, &StudentPicker::search);
    // Nothing is offered yet, so this shows the "no student chosen" text until offer(),
    // offerEveryone() or fix() is called.
    showChosen();
}

void StudentPicker::offerEveryone()
{
    Rows all;
    try {
        all = DatabaseManager::instance().getData(QStringLiteral("student"));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
    }
    // Also reached after a failed read, with no rows: the earlier choice is then cleared and the
    // box says that no student was found.
    offer(std::move(all));
}

void StudentPicker::offer(Rows students)
{
    m_fixed = false;
    m_filter = StudentFilter(std::move(students));
    m_shown = m_filter.all();
    {
        // The model reset and the new index could each trigger choose() halfway through. With the
        // signals blocked, the one call below runs when the box and m_shown agree.
        const QSignalBlocker blocker(m_box);
        static_cast<StudentChoiceModel *>(m_box->model())->setRows(m_shown);
        // A new offer starts with its first student chosen, unlike search(), which leaves the
        // choice empty.
        m_box->setCurrentIndex(m_shown.isEmpty() ? -1 : 0);
    }
    choose(m_box->currentIndex());
}

void StudentPicker::fix(const QString &studentId)
{
    // Makes search() return early, so a change of the search text cannot replace the fixed
    // student.
    m_fixed = true;
    Rows found;
    try {
        found = DatabaseManager::instance().getData(QStringLiteral("student"),
                                                    {{QStringLiteral("stud_id"), studentId.toLongLong()}});
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
    }
    // An unknown id or a failed read leaves an empty row, which showChosen() presents as no
    // student chosen.
    m_chosen = found.isEmpty() ? Row() : found.first();
    m_caption->hide();
    m_box->hide();
    m_search->hide();
    showChosen();
    emit chosenChanged();
}

void StudentPicker::search(const QString &text)
{
    if (m_fixed)
        return;
    // The student chosen before the search may not be among what it finds: a new search always
    // starts with no choice, so a save never goes to a student the screen no longer shows.
    m_shown = m_filter.matching(text);
    {
        const QSignalBlocker blocker(m_box);
        static_cast<StudentChoiceModel *>(m_box->model())->setRows(m_shown);
        m_box->setCurrentIndex(-1);
    }
    // Called directly because the signal was blocked; it clears the old choice and puts the new
    // number of hits into the placeholder.
    choose(-1);
}

void StudentPicker::choose(int index)
{
    // The box shows this text while its index is -1, so after a search with 3 hits it reads as a
    // prompt with (3).
    m_box->setPlaceholderText(m_shown.isEmpty() ? QStringLiteral("لا يوجد طالب بهذا البحث")
                                                : QStringLiteral("اختر الطالب (%1)").arg(m_shown.size()));
    m_chosen = index >= 0 && index < m_shown.size() ? m_shown.at(index) : Row();
    showChosen();
    emit chosenChanged();
}

void StudentPicker::showChosen()
{
    if (m_chosen.isEmpty()) {
        m_line->setText(QStringLiteral("لم يتم اختيار طالب"));
        m_line->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        return;
    }
    m_line->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_line->setText(QStringLiteral("الطالب المختار: ") + studentWithClass(m_chosen));
}

bool StudentPicker::eventFilter(QObject *watched, QEvent *event)
{
    // Up and Down in the search walk the students it found, so the keyboard alone can choose.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && !m_shown.isEmpty()) {
            const int last = int(m_shown.size()) - 1;
            const int at = m_box->currentIndex();
            // Right after a search the index is -1, so Down gives min(0, last) = 0 and Up gives
            // max(-2, 0) = 0: either key takes the first hit. With 3 hits Down stops at 2. A
            // changed index reaches choose() through the box's signal.
            m_box->setCurrentIndex(key == Qt::Key_Down ? std::min(at + 1, last) : std::max(at - 1, 0));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace calvetra::students
