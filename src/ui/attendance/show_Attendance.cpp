/*
 * Lists the students of a class in one of three modes, where the mode's text is the title, the
 * query argument and the switch for what the screen offers. The constructor keeps the values that
 * loading, export and printing need, builds the widgets and loads once. getData fills the list
 * model and ends in showRows, which puts the count in the title and picks the page. A long press
 * leads to deleteRow, which deletes through a confirmation callback and loads again. Excel and
 * print both take the model's rows, so they match the list on screen.
 */
#include "attendance/show_Attendance.h"

#include "attendance/AttendanceCards.h"
#include "attendance/AttendancePrint.h"
#include "common/AppBar.h"
#include "common/CardList.h"
#include "common/ExcelExport.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "common/ShowPDF.h"
#include "db/DatabaseManager.h"
#include "export/Sheets.h"
#include "shell/Theme.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// Modes are compared by exact text, so callers have to pass one of these three. Other text would
// be queried with course and day, get the group badge and have no print button.
const QString kAll = QStringLiteral("الطلاب");
const QString kPresent = QStringLiteral("الحضور");
const QString kAbsent = QStringLiteral("الغياب");

// A student of the overview: the mode's badge at the start, the name (and in the present mode
// when it was recorded), the picture at the end.
class OverviewDelegate : public CardDelegate
{
public:
    OverviewDelegate(const QString &mode, const QDate &day, QObject *parent)
        : CardDelegate(parent)
        , m_mode(mode)
        , m_day(day)
    {
    }

    int cardHeight(const Row &) const override { return 68; }

    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override
    {
        paintCardBackground(painter, rect, Qt::white, hovered);
        const QRect inner = rect.adjusted(12, 8, -12, -8);
        // The badge is placed from the right edge, the picture from the left, and the text fills
        // the gap. For a card 400 wide starting at 0, the picture covers 12 to 55, the text 67 to
        // 334 and the badge 347 to 386.
        const QRect badge(inner.right() - 40, inner.center().y() - 20, 40, 40);
        paintBadge(painter, badge);
        const QRect picture(inner.left(), inner.center().y() - 22, 44, 44);
        AttendanceCards::paintAvatar(painter, picture, row.value(QStringLiteral("gender")));
        const QRect text(picture.right() + 12, inner.top(), badge.left() - 12 - picture.right() - 12, inner.height());
        QFont font = painter->font();
        font.setPointSize(12);
        font.setBold(true);
        const QString name = row.value(QStringLiteral("fullname")).toString();
        // Outside the present mode there is no second line, so the name gets the full height.
        if (m_mode != kPresent) {
            AttendanceCards::paintRight(painter, text, name, font, Qt::black);
            return;
        }
        AttendanceCards::paintRight(painter, text.adjusted(0, 0, 0, -text.height() / 2), name, font, Qt::black,
                                    Qt::AlignBottom);
        font.setPointSize(10);
        font.setBold(false);
        // The row supplies the time and the delegate the day; both are needed to work out how long
        // ago it was.
        AttendanceCards::paintRight(painter, text.adjusted(0, text.height() / 2, 0, 0),
                                    AttendanceCards::recordedAgo(m_day, row.value(QStringLiteral("time"))), font,
                                    QColor(0x75, 0x75, 0x75), Qt::AlignTop);
    }

private:
    void paintBadge(QPainter *painter, const QRect &badge) const
    {
        const bool absent = m_mode == kAbsent;
        painter->setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        painter->setBrush(absent ? QColor(0xF8, 0xBB, 0xD0) : QColor(Qt::white));
        painter->drawEllipse(badge);
        // Leaves an 18 by 18 square inside the 40 pixel badge, which the strokes below are
        // measured against.
        const QRectF g = QRectF(badge).adjusted(11, 11, -11, -11);
        if (absent) {
            painter->setPen(QPen(QColor(0xC2, 0x18, 0x5B), 3, Qt::SolidLine, Qt::RoundCap));
            painter->drawLine(g.topLeft(), g.bottomRight());
            painter->drawLine(g.topRight(), g.bottomLeft());
        } else if (m_mode == kPresent) {
            painter->setPen(QPen(QColor(0x38, 0x8E, 0x3C), 3, Qt::SolidLine, Qt::RoundCap));
            // The tick turns at 40% of the width, 7.2 pixels from the left: down from the middle
            // of the left side to the bottom, then up to the top right corner.
            painter->drawLine(QPointF(g.left(), g.center().y()), QPointF(g.left() + g.width() * 0.4, g.bottom()));
            painter->drawLine(QPointF(g.left() + g.width() * 0.4, g.bottom()), g.topRight());
        } else {
            // Two heads and shoulders: the group.
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::primary());
            painter->drawEllipse(QRectF(g.left() + 1, g.top(), 7, 7));
            painter->drawEllipse(QRectF(g.right() - 8, g.top(), 7, 7));
            // Qt counts angles in sixteenths of a degree, so 0 to 180 * 16 is the upper half of
            // the ellipse, drawn as shoulders.
            painter->drawChord(QRectF(g.left() - 2, g.top() + 8, 13, 12), 0, 180 * 16);
            painter->drawChord(QRectF(g.right() - 11, g.top() + 8, 13, 12), 0, 180 * 16);
        }
    }

    QString m_mode;
    QDate m_day;
};

} // namespace

// The day arrives twice: dayText goes into the query and the export title, while day serves the
// recorded-ago text and the print. Both have to mean the same day.
show_Attendance::show_Attendance(int totalStudent, const QString &subTitle, const QDate &day,
                                 const QStringList &classTypes, const QString &classLevel, const QString &classTitle,
                                 const QString &study, const QString &courseId, const QString &dayText,
                                 const QString &mode, const QString &coursePeriod, QWidget *parent)
    : QWidget(parent)
    , m_total(totalStudent)
    , m_subTitle(subTitle)
    , m_day(day)
    , m_classTypes(classTypes)
    , m_classLevel(classLevel)
    , m_classTitle(classTitle)
    , m_study(study)
    , m_courseId(courseId)
    , m_dayText(dayText)
    , m_mode(mode)
    , m_coursePeriod(coursePeriod)
{
    setObjectName(QStringLiteral("show_Attendance"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(m_mode, this);
    if (m_mode == kPresent || m_mode == kAbsent) {
        QToolButton *print =
            m_bar->addAction(AppBar::glyph(QStringLiteral("print")), QStringLiteral("طباعة"), [this] { printList(); });
        print->setObjectName(QStringLiteral("printButton"));
    }
    addExcelButton(m_bar, [this] {
        // Built when the button is pressed, from mode, class title and day text. The all-students
        // mode leaves the day out because its list is not bound to one.
        const QString title =
            m_mode + QLatin1Char(' ') + m_classTitle + (m_mode == kAll ? QString() : QLatin1Char(' ') + m_dayText);
        exportToExcel(this, title,
                      {{m_mode, xlsx::sheets::attendanceOverview(m_mode == kPresent), m_list->rowModel()->rows()}});
    });
    root->addWidget(m_bar);

    m_stack = new QStackedWidget(this);
    // The pages are chosen by number in showRows: 0 progress, 1 empty text, 2 list. Adding one in
    // between would shift them.
    m_stack->addWidget(new ProgressIndicator(m_stack));
    auto *empty = plainLabel(QStringLiteral("لا يوجد بيانات"), m_stack);
    empty->setObjectName(QStringLiteral("overviewEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(empty);
    m_list = new CardListView(m_stack);
    m_list->setObjectName(QStringLiteral("overviewList"));
    m_list->setCardDelegate(new OverviewDelegate(m_mode, m_day, m_list));
    // Connected in all modes; deleteRow itself turns away the ones where nothing may be deleted.
    connect(m_list, &CardListView::cardLongPressed, this, &show_Attendance::deleteRow);
    m_stack->addWidget(m_list);
    root->addWidget(m_stack, 1);

    getData();
}

int show_Attendance::rowCount() const
{
    return m_list->rowModel()->rowCount();
}

void show_Attendance::getData()
{
    // Course and day narrow the query in the present and absent modes. For all students they go as
    // a null variant and an empty string.
    const bool dated = m_mode != kAll;
    Rows rows;
    try {
        // The class types are sent as one bracketed text: A and B become "[A, B]". A class level
        // that is not a number is sent as 0.
        rows = DatabaseManager::instance().getStudentAttendanceOverview(
            QLatin1Char('[') + m_classTypes.join(QStringLiteral(", ")) + QLatin1Char(']'), m_classLevel.toInt(),
            m_study, m_mode, dated ? QVariant(m_courseId) : QVariant(), dated ? m_dayText : QString());
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("e: ") + QString::fromUtf8(error.what());
    }
    // Also reached after a query error, with no rows, so the title then counts 0 and the empty
    // page appears.
    m_list->rowModel()->setRows(std::move(rows));
    m_loading = false;
    showRows();
}

void show_Attendance::showRows()
{
    const int count = rowCount();
    m_bar->setTitle(m_mode + QStringLiteral(" : ") + QString::number(count));
    m_stack->setCurrentIndex(m_loading ? 0 : (count == 0 ? 1 : 2));
}

void show_Attendance::deleteRow(int row)
{
    // The index is checked against the current model before rowAt uses it.
    if (m_mode != kPresent || row < 0 || row >= rowCount())
        return;
    // A copy, because the callback runs on the user's answer and the index could point at another
    // record after a reload.
    const Row chosen = m_list->rowModel()->rowAt(row);
    AttendanceCards::openDeleteSheet(this, chosen, [this, chosen] {
        bool deleted = false;
        bool hasId = false;
        // Without the check, a missing or unreadable a_id would turn into 0 and be sent as a
        // record to delete. Here it leaves deleted false and ends in the failure message.
        const qint64 id = chosen.value(QStringLiteral("a_id")).toLongLong(&hasId);
        if (hasId)
            deleted = DatabaseManager::instance().deleteAttendance(id);
        if (!deleted) {
            showMessage(QStringLiteral("لم يتم حذف بنجاح"), this);
            return false;
        }
        // The list is loaded again before the message, so the record is already gone and the title
        // recounted when success is announced.
        m_list->reloadInPlace(QStringLiteral("a_id"), [this] { getData(); });
        showMessage(QStringLiteral("تم الحذف بنجاح"), this);
        return true;
    });
}

void show_Attendance::printList()
{
    AttendanceSheet sheet;
    sheet.mode = m_mode;
    sheet.total = m_total;
    sheet.subTitle = m_subTitle;
    sheet.day = m_day;
    sheet.classTypes = m_classTypes;
    sheet.classTitle = m_classTitle;
    sheet.study = m_study;
    sheet.coursePeriod = m_coursePeriod;
    // Rows and sheet are captured by value, so the printout keeps the list as it was when the
    // button was pressed.
    openPrintPreview(this, [rows = m_list->rowModel()->rows(), sheet] { return printAttendance(rows, sheet); });
}

} // namespace calvetra
