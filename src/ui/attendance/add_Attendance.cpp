/*
 * Lets the user tick one student from the day's absent list and record that student as present.
 * getData loads the rows, stamps each with a chosen flag and hands them to the list model, and
 * showRows derives the counter, the visible page and the button from that model. A click on a card
 * goes to toggleStudent, which changes m_chosen and stamps the rows again, while the button goes
 * to addAttendance, which records the chosen id and reloads. m_chosen is the real choice; the flag
 * in the rows is a copy for painting and has to be refreshed whenever either changes.
 */
#include "attendance/add_Attendance.h"

#include "attendance/AttendanceCards.h"
#include "common/AppBar.h"
#include "common/CardList.h"
#include "common/MessagePopup.h"
#include "common/PlainLabel.h"
#include "db/DatabaseManager.h"
#include "shell/Theme.h"
#include "state/Attendance_Provider.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// Added to the rows in memory because the delegate is given a row and not this widget, so the tick
// has to travel with the data.
const QString kChosenKey = QStringLiteral("_chosen");

QIcon saveIcon()
{
    // A new pixmap has undefined contents, so it is made transparent before anything is drawn on
    // it.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.drawRoundedRect(QRectF(9, 9, 30, 30), 3, 3);
    p.drawRect(QRectF(16, 9, 16, 9));
    p.drawEllipse(QPointF(24, 29), 4, 4);
    return QIcon(pixmap);
}

// One check-box line: the name, " رقم الطالب : " and the id, the box ticked for the chosen one.
class AbsentDelegate : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    int cardHeight(const Row &) const override { return 58; }

    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override
    {
        const bool chosen = row.value(kChosenKey).toBool();
        paintCardBackground(painter, rect, chosen ? QColor(0xED, 0xE7, 0xF6) : QColor(Qt::white), hovered);
        const QRect inner = rect.adjusted(14, 6, -14, -6);
        // The box is centred on the card's height and the text takes what is left. For a card 400
        // wide starting at 0, the box covers 14 to 33 and the text 45 to 384.
        const QRect box(inner.left(), inner.center().y() - 10, 20, 20);
        painter->setPen(QPen(chosen ? Theme::primary() : QColor(0x75, 0x75, 0x75), 2));
        painter->setBrush(chosen ? Theme::primary() : QColor(Qt::transparent));
        painter->drawRoundedRect(box, 3, 3);
        if (chosen) {
            painter->setPen(QPen(Qt::white, 2.5));
            painter->drawLine(QPointF(box.left() + 4, box.center().y()), QPointF(box.left() + 8, box.bottom() - 5));
            painter->drawLine(QPointF(box.left() + 8, box.bottom() - 5), QPointF(box.right() - 3, box.top() + 5));
        }
        const QRect text(box.right() + 12, inner.top(), inner.right() - box.right() - 12, inner.height());
        QFont font = painter->font();
        font.setPointSize(12);
        font.setBold(true);
        // The name sits at the bottom of the upper half and the id at the top of the lower half,
        // so the two lines meet in the middle. With a height of 58 the inner area is 46, which
        // gives 23 to each.
        AttendanceCards::paintRight(painter, text.adjusted(0, 0, 0, -text.height() / 2),
                                    row.value(QStringLiteral("stud_name")).toString(), font, Qt::black,
                                    Qt::AlignBottom);
        font.setPointSize(10);
        font.setBold(false);
        AttendanceCards::paintRight(painter, text.adjusted(0, text.height() / 2, 0, 0),
                                    QStringLiteral(" رقم الطالب : ") + row.value(QStringLiteral("stud_id")).toString(),
                                    font, QColor(0x61, 0x61, 0x61), Qt::AlignTop);
    }
};

} // namespace

add_Attendance::add_Attendance(const QStringList &classTypes, const QString &classLevel, const QString &study,
                               const QString &courseId, const QString &day, QWidget *parent)
    : QWidget(parent)
    , m_classTypes(classTypes)
    , m_classLevel(classLevel)
    , m_study(study)
    , m_courseId(courseId)
    , m_day(day)
{
    setObjectName(QStringLiteral("add_Attendance"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppBar(QStringLiteral("أضافة حضور طالب (يدوي)"), this));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 10, 20, 16);
    m_count = plainLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("absentCount"));
    m_count->setAlignment(Qt::AlignCenter);
    QFont big = m_count->font();
    big.setPointSize(30);
    big.setBold(true);
    m_count->setFont(big);
    body->addWidget(m_count);
    auto *hint = plainLabel(QStringLiteral("أختر الطالب الذي لايملك بطاقة"), this);
    hint->setAlignment(Qt::AlignCenter);
    body->addWidget(hint);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("absentStack"));
    m_stack->setFixedHeight(500);
    // showRows picks pages by number, so the order of these addWidget calls is fixed: 0 is
    // progress, 1 the empty text, 2 the list.
    m_stack->addWidget(new ProgressIndicator(m_stack));
    auto *empty = plainLabel(QStringLiteral("!! لا يوجد غياب اليوم"), m_stack);
    empty->setObjectName(QStringLiteral("absentEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(empty);
    m_list = new CardListView(m_stack);
    m_list->setObjectName(QStringLiteral("absentList"));
    m_list->setLayoutDirection(Qt::RightToLeft);
    m_list->setCardDelegate(new AbsentDelegate(m_list));
    connect(m_list, &CardListView::cardClicked, this, &add_Attendance::toggleStudent);
    m_stack->addWidget(m_list);
    body->addWidget(m_stack);

    m_recordButton = new QPushButton(saveIcon(), QStringLiteral("تسجيل حضور"), this);
    m_recordButton->setObjectName(QStringLiteral("recordButton"));
    m_recordButton->setProperty("raised", true);
    m_recordButton->setMinimumHeight(42);
    connect(m_recordButton, &QPushButton::clicked, this, &add_Attendance::addAttendance);
    body->addWidget(m_recordButton);
    m_recordProgress = new ProgressIndicator(this);
    m_recordProgress->hide();
    body->addWidget(m_recordProgress, 0, Qt::AlignHCenter);
    body->addStretch(1);
    root->addLayout(body, 1);

    // The load writes into m_list, so it has to follow the building of the widgets. getData
    // neither clears m_loading nor refreshes the screen; whoever calls it must call showRows
    // afterwards.
    getData();
    m_loading = false;
    showRows();
}

void add_Attendance::getData()
{
    // Stays empty when the query throws: the error is logged, the list is emptied and the choice
    // is dropped.
    Rows rows;
    try {
        rows = DatabaseManager::instance().getStudents(m_classLevel, QStringLiteral("get"),
                                                       {{QStringLiteral("classType"), m_classTypes},
                                                        {QStringLiteral("study"), m_study},
                                                        {QStringLiteral("date"), m_day},
                                                        {QStringLiteral("course"), m_courseId}});
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("e: ") + QString::fromUtf8(error.what());
    }
    // With student 7 chosen and only 5 and 9 returned, no row matches, this stays false and the
    // choice is cleared below.
    bool chosenShown = false;
    for (Row &row : rows) {
        const bool chosen = m_chosen && row.value(QStringLiteral("stud_id")).toLongLong() == *m_chosen;
        row.insert(kChosenKey, chosen);
        chosenShown = chosenShown || chosen;
    }
    // A student no longer listed is no longer chosen.
    if (!chosenShown)
        m_chosen.reset();
    m_list->rowModel()->setRows(std::move(rows));
}

void add_Attendance::showRows()
{
    // The count comes from the model and not from a separate field, so it follows each reload. No
    // rows give "0" and page 1 once loading is over.
    const int count = m_list->rowModel()->rowCount();
    m_count->setText(QString::number(count));
    m_stack->setCurrentIndex(m_loading ? 0 : (count == 0 ? 1 : 2));
    m_recordButton->setVisible(!m_recording);
    m_recordProgress->setVisible(m_recording);
}

void add_Attendance::toggleStudent(int row)
{
    RowListModel *model = m_list->rowModel();
    // Public callers may pass any number; a row outside the list changes nothing.
    if (row < 0 || row >= model->rowCount())
        return;
    const qint64 id = model->rowAt(row).value(QStringLiteral("stud_id")).toLongLong();
    // An empty optional never equals an id, so the first click on a student lands in the else
    // branch and chooses them.
    if (m_chosen == id)
        m_chosen.reset();
    else
        m_chosen = id;
    // At most one line is ticked.
    Rows rows = model->rows();
    // Works on a copy and writes just the rows whose flag differs. Moving the tick from student 5
    // to student 7 clears one row and sets the other, leaving the rest as they were.
    for (int i = 0; i < rows.size(); ++i) {
        const bool chosen = m_chosen && rows[i].value(QStringLiteral("stud_id")).toLongLong() == *m_chosen;
        if (rows[i].value(kChosenKey).toBool() != chosen)
            rows[i].insert(kChosenKey, chosen);
    }
    // The lambda holds the local rows by reference, so it has to run before this method returns.
    m_list->reloadInPlace(QStringLiteral("stud_id"), [model, &rows] { model->setRows(std::move(rows)); });
}

void add_Attendance::addAttendance()
{
    // The order of the checks matters: a running recording is ignored silently, an empty list gets
    // its own message, and after the last check m_chosen can be dereferenced.
    if (m_recording)
        return;
    if (m_list->rowModel()->rowCount() == 0) {
        showMessage(QStringLiteral("لايوجد طلاب غياب"), this);
        return;
    }
    if (!m_chosen) {
        showMessage(QStringLiteral("أختر الطالب اولاً"), this);
        return;
    }
    // Raised before showRows so that the button gives way to the progress sign, and held through
    // the message and the reload.
    m_recording = true;
    showRows();
    const AttendanceOutcome outcome =
        Attendance_Provider::recordAttendance(m_courseId.toInt(), QStringLiteral("id"), QString::number(*m_chosen));
    // Only a recorded row is a success; a failure says so with its reason.
    if (!outcome.message.isEmpty())
        showMessage(outcome.message, this);
    if (outcome.recorded()) {
        // The student recorded leaves the list; the next one takes their place.
        m_list->reloadInPlace(QStringLiteral("stud_id"), [this] { getData(); });
    }
    // After a failure the list and the tick are kept, so the same student can be tried again. This
    // showRows brings the button back and, after a success, shows the new count.
    m_recording = false;
    showRows();
}

} // namespace calvetra
