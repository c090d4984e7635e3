/*
 * Shows how often the students of a level, shift and set of sections attended one lecture, and
 * passes the result to Excel, the print preview and a report on one student. The choices live in
 * members: a handler changes them, empties m_rows and calls getData, and those that alter level,
 * shift or sections also call getLectures. getData defers its database reading and ends in redraw,
 * which carries the members back into the widgets. chooseLecture goes the other way and takes
 * shift and level from the lecture itself. Export and print refuse while m_lectureChosen is false.
 */
#include "reports/AttendanceStatistics.h"

#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "common/BusyState.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/ExcelExport.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "common/ShowPDF.h"
#include "db/DatabaseManager.h"
#include "export/Sheets.h"
#include "levels/listOffline.h"
#include "reports/ReportDocuments.h"
#include "reports/reportGet.h"
#include "text/Bidi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {

const QColor kPink(0xE9, 0x1E, 0x63);
// Shared by the Excel export, print and the student report button, which give this same answer
// when the lecture is missing.
const QString kNoLecture = QStringLiteral("أختر الكورس الدراسي (المحاضرة) اولاً");

QString avatarPath(const Row &row)
{
    // Only this exact stored word selects the first picture; another value, or a row without a
    // gender, falls to the second.
    return row.value(QStringLiteral("gender")).toString() == QStringLiteral("أنثى")
               ? QStringLiteral(":/assets/images/avatarm4-min.jpg")
               : QStringLiteral(":/assets/images/avatarm7-min.jpg");
}

QString nullText(const QVariant &value)
{
    // The word "null" is a marker as well as a text: statisticsDocument compares both dates with
    // it and leaves the period out of the heading when either matches. Changing the word here
    // would print it as a date there. A stored empty text is not null and stays empty.
    return value.isNull() || !value.isValid() ? QStringLiteral("null") : value.toString();
}

QLabel *separator(QWidget *parent)
{
    return plainLabel(QStringLiteral(" / "), parent);
}

// Paints one student as a card from the row's values alone; the model needs no extra roles. The
// three areas are computed from the outer edges inwards, so the texts take whatever width is left
// between count and picture.
class StatisticsDelegate : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    int cardHeight(const Row &) const override { return 72; }

    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override
    {
        paintCardBackground(painter, rect, Qt::white, hovered);
        // Picture and name on the right, the count on the left, as the texts read.
        const int side = rect.height() - 16;
        // Worked for a card at 0,0 that is 400 wide and 72 high: side is 56, rect.right() is 399,
        // so the picture starts at x = 333 and y = 8.
        const QRect picture(rect.right() - 10 - side, rect.top() + 8, side, side);
        QPainterPath clip;
        clip.addEllipse(QRectF(picture));
        // The circular clip must end with the picture. Without the restore, the count and the
        // texts, which lie outside the circle, would be clipped away.
        painter->save();
        painter->setClipPath(clip);
        painter->drawPixmap(picture, avatar(avatarPath(row)));
        painter->restore();

        const QRect count(rect.left() + 12, rect.top() + (rect.height() - 40) / 2, 40, 40);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x67, 0x3A, 0xB7));
        painter->drawEllipse(count);
        painter->setPen(Qt::white);
        QFont font = painter->font();
        font.setBold(true);
        font.setPointSize(11);
        painter->setFont(font);
        painter->drawText(count, Qt::AlignCenter, row.value(QStringLiteral("total")).toString());

        // In the same 400 wide card the count ends at x = 51, so the texts start at 61 and are 333
        // - 51 - 20 = 262 wide. They end at 322, which leaves 10 pixels on both sides.
        const QRect texts(count.right() + 10, rect.top() + 8, picture.left() - count.right() - 20, side);
        // AlignAbsolute keeps the texts against the picture. Without it Qt mirrors AlignRight to
        // the left when the painter's layout direction is right-to-left.
        const Qt::Alignment align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
        painter->setPen(Qt::black);
        painter->drawText(QRect(texts.left(), texts.top(), texts.width(), texts.height() / 2), align,
                          row.value(QStringLiteral("stud_name")).toString());
        font.setBold(false);
        font.setPointSize(9);
        painter->setFont(font);
        painter->setPen(QColor(0x61, 0x61, 0x61));
        painter->drawText(QRect(texts.left(), texts.center().y(), texts.width(), texts.height() / 2), align,
                          row.value(QStringLiteral("study")).toString() + QStringLiteral(" / ") +
                              row.value(QStringLiteral("class_title")).toString() + QStringLiteral(" / ") +
                              row.value(QStringLiteral("classType")).toString());
    }

private:
    // Loading and smooth scaling happen once per path, since painting runs again at each hover or
    // scroll. A picture that fails to load is kept as a null pixmap and is not tried again.
    QPixmap avatar(const QString &path) const
    {
        auto found = m_avatars.constFind(path);
        if (found != m_avatars.constEnd())
            return *found;
        const QPixmap picture =
            QPixmap(path).scaled(112, 112, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_avatars.insert(path, picture);
        return picture;
    }

    // Mutable because the cache is filled from paintCard, which is const. avatarPath yields two
    // paths, so it holds two pictures at most.
    mutable QHash<QString, QPixmap> m_avatars;
};

} // namespace

// Builds the page from top to bottom and then loads it. The labels take m_lectureInfo as parent in
// the initializer list, so that member has to stay declared before them in the class: members are
// initialized in declaration order, not in the order written here.
AttendanceStatistics::AttendanceStatistics(QWidget *parent)
    : QWidget(parent)
    , m_bar(new AppBar(QString(), this))
    , m_shiftBox(new QComboBox(this))
    , m_sectionsButton(new QPushButton(this))
    , m_levelBox(new QComboBox(this))
    , m_lectureInfo(new QWidget(this))
    , m_lectureTitle(new QLabel(m_lectureInfo))
    , m_lectureLine(new QLabel(m_lectureInfo))
    , m_listStack(new QStackedWidget(this))
    , m_list(new CardListView(this))
{
    setObjectName(QStringLiteral("AttendanceStatistics"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QToolButton *printButton =
        m_bar->addAction(AppBar::glyph(QStringLiteral("print")), QStringLiteral("طباعة"), [this] { print(); });
    printButton->setObjectName(QStringLiteral("printButton"));
    printButton->setText(QStringLiteral("طباعة"));
    printButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button's callback reads the members when clicked, so the sheet gets the rows and study
    // days loaded at that moment.
    addExcelButton(m_bar, [this] {
        if (!m_lectureChosen)
            return showMessage(kNoLecture, this);
        exportToExcel(this, QStringLiteral("احصائية الحضور ") + m_classTitle + QLatin1Char(' ') + m_subjectTitle,
                      {{QStringLiteral("الاحصائية"), xlsx::sheets::attendanceStatistics(m_studyDays), m_rows}});
    });
    layout->addWidget(m_bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 8);
    body->setSpacing(8);
    layout->addLayout(body, 1);

    auto *heading = new QHBoxLayout;
    heading->addStretch(1);
    heading->addWidget(plainLabel(QStringLiteral("ترتيب البيانات الطلاب بحسب الصف الدراسي"), this));
    heading->addWidget(separator(this));
    auto *clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("clearButton"));
    clear->setIcon(AppBar::glyph(QStringLiteral("close")));
    clear->setAutoRaise(true);
    connect(clear, &QToolButton::clicked, this, &AttendanceStatistics::clearChoices);
    heading->addWidget(clear);
    heading->addStretch(1);
    body->addLayout(heading);

    auto *choices = new QHBoxLayout;
    choices->addStretch(1);
    m_shiftBox->setObjectName(QStringLiteral("shiftBox"));
    m_shiftBox->addItems({QStringLiteral("صباحي"), QStringLiteral("مسائي")});
    // QComboBox::activated fires for a choice by the user, not for a change made in code. That
    // lets redraw set the box without coming back into chooseShift and starting another reading;
    // the level box relies on the same.
    connect(m_shiftBox, &QComboBox::activated, this, [this](int index) { chooseShift(m_shiftBox->itemText(index)); });
    choices->addWidget(m_shiftBox);
    choices->addWidget(separator(this));
    m_sectionsButton->setObjectName(QStringLiteral("sectionsButton"));
    connect(m_sectionsButton, &QPushButton::clicked, this, &AttendanceStatistics::chooseSections);
    choices->addWidget(m_sectionsButton);
    choices->addWidget(separator(this));
    m_levelBox->setObjectName(QStringLiteral("levelBox"));
    m_levelBox->setMinimumWidth(160);
    // The id travels as item data: chooseLevel reads it back from the item, and redraw finds the
    // item by it.
    for (const Level &level : listOffline::dataClassSchool())
        m_levelBox->addItem(level.class_title, level.class_id);
    // Adding the first item to an empty combo box selects it, so the selection is taken off again;
    // otherwise a level would be shown while m_classId is still empty.
    m_levelBox->setCurrentIndex(-1);
    connect(m_levelBox, &QComboBox::activated, this, &AttendanceStatistics::chooseLevel);
    choices->addWidget(m_levelBox);
    choices->addStretch(1);
    body->addLayout(choices);

    auto *lectureButton = new QPushButton(QStringLiteral("أختيار المحاضرة"), this);
    lectureButton->setObjectName(QStringLiteral("lectureButton"));
    lectureButton->setProperty("raised", true);
    connect(lectureButton, &QPushButton::clicked, this, &AttendanceStatistics::openLectureSheet);
    body->addWidget(lectureButton, 0, Qt::AlignHCenter);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    body->addWidget(rule);

    auto *info = new QVBoxLayout(m_lectureInfo);
    info->setContentsMargins(0, 0, 0, 0);
    m_lectureInfo->setObjectName(QStringLiteral("lectureInfo"));
    // These two are styled markup around escaped texts.
    m_lectureTitle->setTextFormat(Qt::RichText);
    m_lectureLine->setTextFormat(Qt::RichText);
    m_lectureTitle->setObjectName(QStringLiteral("lectureTitle"));
    m_lectureTitle->setAlignment(Qt::AlignCenter);
    m_lectureLine->setObjectName(QStringLiteral("lectureLine"));
    m_lectureLine->setAlignment(Qt::AlignCenter);
    info->addWidget(m_lectureTitle);
    info->addWidget(m_lectureLine);
    auto *infoRule = new QFrame(m_lectureInfo);
    infoRule->setFrameShape(QFrame::HLine);
    infoRule->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    info->addWidget(infoRule);
    body->addWidget(m_lectureInfo);

    auto *empty = plainLabel(QStringLiteral("لايوجد طالب في هذا الصف"));
    empty->setObjectName(QStringLiteral("emptyText"));
    empty->setAlignment(Qt::AlignCenter);
    // The order of adding matters: this text becomes page 0 and the list page 1, the numbers
    // redraw switches between.
    m_listStack->addWidget(empty);
    m_list->setObjectName(QStringLiteral("statisticsList"));
    // The list is the delegate's parent and so deletes it along with itself.
    m_list->setCardDelegate(new StatisticsDelegate(m_list));
    connect(m_list, &CardListView::cardClicked, this, &AttendanceStatistics::openStudentSheet);
    m_listStack->addWidget(m_list);
    body->addWidget(m_listStack, 1);

    // With no level or lecture yet, getData reads nothing and just draws the starting state, while
    // getLectures already fills the list for the lecture sheet.
    getData();
    getLectures();
}

// Gives "[A, B]", or "[]" when no section is ticked. The order is that of ticking, not the
// alphabet: starting from A and B, taking A off and putting it back gives "[B, A]". The same text
// goes on the button, into the printed heading and into the preview's file name.
QString AttendanceStatistics::sectionsText() const
{
    return QStringLiteral("[") + m_sections.join(QStringLiteral(", ")) + QStringLiteral("]");
}

// Loads rows, study days and the first and last date for the current choices. Callers empty m_rows
// first, because the early return below only redraws and would otherwise leave the students of the
// former choice on the screen.
void AttendanceStatistics::getData()
{
    bool levelOk = false;
    m_classId.toInt(&levelOk);
    bool lectureOk = false;
    m_lectureId.toInt(&lectureOk);
    // An empty id does not convert to a number, so a missing level or lecture ends here without a
    // query.
    if (!levelOk || !lectureOk) {
        redraw();
        return;
    }
    // A whole class over a whole course: the screen says it is busy before it reads. Asked again
    // before the read had its turn, the one read takes the latest choices. "No student" is not
    // said before the read has answered.
    if (m_rows.isEmpty())
        m_listStack->setCurrentWidget(m_list);
    // The ids are converted inside the callback, not captured from outside, which is what lets a
    // single deferred reading serve several quick changes of choice.
    runWhenBusyShown(this, [this] {
        const int classId = m_classId.toInt();
        const int lectureId = m_lectureId.toInt();
        DatabaseManager &store = DatabaseManager::instance();
        try {
            m_rows = store.fetchAttendanceStats(classId, m_sections, lectureId, m_shift);
            m_studyDays = store.getTotalStudyDays(classId, m_sections, m_shift);
            const std::optional<Row> range =
                store.getFirstAndLastAttendanceDate(classId, m_sections, m_lectureId, m_shift);
            // No row at all and a row with a null date both end as the word "null", so the
            // printing code has one case to test.
            m_firstDate = range ? nullText(range->value(QStringLiteral("first_date"))) : QStringLiteral("null");
            m_lastDate = range ? nullText(range->value(QStringLiteral("last_date"))) : QStringLiteral("null");
        } catch (const std::exception &) {
            // What was loaded before the failure stays.
        }
        // Runs after a failure as well, so the title, the choices and the page shown match
        // whatever the members hold by then.
        redraw();
    });
}

void AttendanceStatistics::getLectures()
{
    bool ok = false;
    // An empty m_classId does not convert, and the query is then given no level instead of a level
    // 0. This is why the lecture sheet can be used before a level is chosen.
    const qint64 classId = m_classId.toLongLong(&ok);
    m_lectures = DatabaseManager::instance().fetchCourses(ok ? std::optional<qint64>(classId) : std::nullopt,
                                                          m_sections, m_shift);
}

// The one place where members become visible. It can be called at any time and does not read the
// database; code that changes a choice must reach it, directly or through getData.
void AttendanceStatistics::redraw()
{
    m_bar->setTitle(QStringLiteral("الاحصائية الكلية : ") + QString::number(m_rows.size()));
    m_sectionsButton->setText(sectionsText());
    m_shiftBox->setCurrentText(m_shift);
    // findData gives -1 for an id that is not among the items, and index -1 leaves the box without
    // a selection. That is how clearChoices empties the box.
    const int level = m_levelBox->findData(m_classId);
    m_levelBox->setCurrentIndex(level);

    m_lectureInfo->setVisible(m_lectureChosen);
    if (m_lectureChosen) {
        // The two-text form of arg fills both places in one pass, so a subject that itself
        // contains "%2" is not replaced a second time.
        m_lectureTitle->setText(QStringLiteral("<span style='font-size:17pt; font-weight:bold;'>%1</span> %2")
                                    .arg(m_subjectTitle.toHtmlEscaped(), m_teacherName.toHtmlEscaped()));
        m_lectureLine->setText(QStringLiteral("%1 <b style='color:%2;'>%3</b>")
                                   .arg(QString(m_lectureClassTitle + QStringLiteral(" / ") + m_shift).toHtmlEscaped(),
                                        kPink.name(), m_lecturePeriod.toHtmlEscaped()));
    }

    m_list->rowModel()->setRows(m_rows);
    m_listStack->setCurrentIndex(m_rows.isEmpty() ? 0 : 1);
}

// Puts level, sections and lecture back to their start; the shift is kept. With m_classId empty,
// getData skips the database and shows the empty page, and getLectures asks without a level.
void AttendanceStatistics::clearChoices()
{
    m_classId.clear();
    m_classTitle.clear();
    m_sections = QStringList{QStringLiteral("A")};
    m_lectureChosen = false;
    m_rows.clear();
    getData();
    getLectures();
}

void AttendanceStatistics::chooseShift(const QString &shift)
{
    m_shift = shift;
    // The lecture belonged to the former shift. Dropping the flag hides its heading in redraw and
    // makes print and export ask for a lecture again.
    m_lectureChosen = false;
    m_rows.clear();
    getData();
    getLectures();
}

void AttendanceStatistics::chooseLevel(int comboIndex)
{
    if (comboIndex < 0)
        return;
    m_classId = m_levelBox->itemData(comboIndex).toString();
    m_classTitle = m_levelBox->itemText(comboIndex);
    m_lectureChosen = false;
    m_rows.clear();
    getData();
    getLectures();
}

void AttendanceStatistics::chooseSections()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("sectionsDialog"));
    dialog.setWindowTitle(QStringLiteral("أختر الكلاسات"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(&dialog);
    auto *title = plainLabel(QStringLiteral("أختر الكلاسات"), &dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    for (const QString &letter :
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}) {
        auto *box = new QCheckBox(letter, &dialog);
        box->setObjectName(QStringLiteral("section") + letter);
        // Set before the signal is connected, so the starting ticks do not run the handler.
        box->setChecked(m_sections.contains(letter));
        // Each tick counts at once, even if the dialog is then cancelled.
        connect(box, &QCheckBox::toggled, this, [this, letter](bool on) {
            // The check keeps a letter from entering the list twice; the list goes to the queries
            // as it is.
            if (on && !m_sections.contains(letter))
                m_sections.append(letter);
            else if (!on)
                m_sections.removeAll(letter);
            m_sectionsButton->setText(sectionsText());
        });
        layout->addWidget(box);
    }
    auto *buttons = new QHBoxLayout;
    auto *confirm = new QPushButton(QStringLiteral("تأكيد"), &dialog);
    confirm->setObjectName(QStringLiteral("confirmSections"));
    confirm->setProperty("raised", true);
    auto *cancel = new QPushButton(QStringLiteral("ألغاء"), &dialog);
    cancel->setObjectName(QStringLiteral("cancelSections"));
    connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Only confirming drops the lecture and reads again. After a cancel the ticks stay in
    // m_sections and take effect with the next reading.
    if (execDialog(&dialog) == QDialog::Accepted) {
        m_rows.clear();
        m_lectureChosen = false;
        getData();
        getLectures();
    }
    redraw();
}

void AttendanceStatistics::openLectureSheet()
{
    auto *sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("lectureSheet"));
    if (m_lectures.isEmpty()) {
        sheet->addLine(QStringLiteral("لاتوجد محاضرات"));
    } else {
        for (int i = 0; i < m_lectures.size(); ++i) {
            const Row &lecture = m_lectures.at(i);
            QPushButton *button = sheet->addButton(lecture.value(QStringLiteral("sub_title")).toString());
            button->setObjectName(QStringLiteral("lecture_%1").arg(i));
            sheet->addCaption(lecture.value(QStringLiteral("teacher")).toString());
            sheet->addCaption(lecturePeriod(lecture.value(QStringLiteral("date_start")).toString(),
                                            lecture.value(QStringLiteral("date_end")).toString()));
            sheet->addCaption(lecture.value(QStringLiteral("class_title")).toString() + QStringLiteral(" / ") +
                              lecture.value(QStringLiteral("date_type")).toString() + QStringLiteral(" / ") +
                              lecture.value(QStringLiteral("classT")).toString());
            // Dividers stand between lectures, not after the last: three lectures get two.
            if (i + 1 < m_lectures.size())
                sheet->addDivider();
            // The sheet may already be deleted when the handler gets to dismiss it; the QPointer
            // is null then, where a plain pointer would dangle.
            QPointer<BottomSheet> guard = sheet;
            // The button remembers a position, not a lecture, and the position is looked up in
            // m_lectures at the click. chooseLecture therefore checks the range itself.
            connect(button, &QPushButton::clicked, this, [this, guard, i] {
                chooseLecture(i);
                if (guard)
                    guard->dismiss();
            });
        }
    }
    sheet->open();
}

// Takes the lecture's details into the members and loads its attendance. It does not call
// getLectures, so the sheet keeps offering the same list afterwards.
void AttendanceStatistics::chooseLecture(int index)
{
    if (index < 0 || index >= m_lectures.size())
        return;
    const Row lecture = m_lectures.at(index);
    m_lectureChosen = true;
    m_subjectTitle = lecture.value(QStringLiteral("sub_title")).toString();
    m_lectureId = lecture.value(QStringLiteral("cour_id")).toString();
    m_teacherName = lecture.value(QStringLiteral("teacher")).toString();
    // The lecture decides the shift and the level, whatever the drop-downs showed.
    m_shift = lecture.value(QStringLiteral("date_type")).toString();
    m_classId = lecture.value(QStringLiteral("class")).toString();
    m_lectureClassTitle = lecture.value(QStringLiteral("class_title")).toString();
    m_lecturePeriod = lecturePeriod(lecture.value(QStringLiteral("date_start")).toString(),
                                    lecture.value(QStringLiteral("date_end")).toString());
    m_rows.clear();
    getData();
}

void AttendanceStatistics::openStudentSheet(int row)
{
    // m_rows is emptied before the deferred reading, but the list gets its new rows only in
    // redraw. A click on a card in between can carry a row that is gone.
    if (row < 0 || row >= m_rows.size())
        return;
    // A copy, because the button's handler runs later, when m_rows may have been loaded anew. The
    // lecture's details are read from the members at the click.
    const Row student = m_rows.at(row);
    auto *sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("studentSheet"));
    sheet->addLine(QStringLiteral("رقم الطالب : ") + student.value(QStringLiteral("stud_id")).toString());
    sheet->addLine(QStringLiteral("أسم الطالب : ") + student.value(QStringLiteral("stud_name")).toString());
    sheet->addLine(QStringLiteral("الصف : ") + m_classTitle);
    sheet->addDivider();
    QPushButton *report = sheet->addButton(QStringLiteral("انشاء تقرير شامل"));
    report->setObjectName(QStringLiteral("fullReportButton"));
    sheet->addDivider();
    sheet->addCaption(QStringLiteral("بيانات الشخصية للطالب"));
    QPointer<BottomSheet> guard = sheet;
    connect(report, &QPushButton::clicked, this, [this, guard, student] {
        if (m_lectureId.isEmpty()) {
            showMessage(kNoLecture, this);
            if (guard)
                guard->dismiss();
            return;
        }
        SlideRightRoute(new reportGet(student.value(QStringLiteral("stud_id")).toString(),
                                      student.value(QStringLiteral("stud_name")).toString(), m_subjectTitle,
                                      m_lectureId, m_lectureClassTitle));
    });
    sheet->open();
}

// The first condition that fails gives the message: no students, then no level title, then no
// lecture.
void AttendanceStatistics::print()
{
    if (m_rows.isEmpty())
        return showMessage(QStringLiteral("لا يوجد طلاب"), this);
    if (m_classTitle.isEmpty())
        return showMessage(QStringLiteral("أختر المرحلة او الصف"), this);
    if (!m_lectureChosen)
        return showMessage(kNoLecture, this);
    StatisticsHeading heading;
    heading.period = m_lecturePeriod;
    heading.shift = m_shift;
    heading.levelTitle = m_classTitle;
    heading.sections = sectionsText();
    heading.subject = m_subjectTitle;
    heading.firstDate = m_firstDate;
    heading.lastDate = m_lastDate;
    // Rows, days and heading are captured by value, so the document does not change with choices
    // made on this page after the preview is opened.
    openPrintPreview(this,
                     [rows = m_rows, days = m_studyDays, heading] { return printStatistics(rows, days, heading); });
}

} // namespace calvetra
