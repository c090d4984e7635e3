/*
 * Shows the student list with its search, class filter, export, and the ways to add, open, edit
 * and delete a student. The panels change m_mode and the filter fields, and getData() turns these
 * into one query, gives the model a function that fetches pages, and lets showRows() pick the
 * cards or the empty text. Card clicks arrive as row numbers, which rowOf() turns into rows.
 * Screens opened through openAndReload() bring control back to reloadInPlace() when they close,
 * which repeats the query and returns to the same place in the list.
 */
#include "students/Student_Manage.h"

#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "common/CardList.h"
#include "common/ExcelExport.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "db/DatabaseManager.h"
#include "export/Sheets.h"
#include "levels/listOffline.h"
#include "shell/ScreenLinks.h"
#include "students/StudentAdd.h"
#include "students/StudentCardDelegate.h"
#include "students/StudentEdit.h"
#include "students/StudentIcons.h"
#include "students/buildPopupMenuButton.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kOff(0x75, 0x75, 0x75);

QLabel *slash(QWidget *parent)
{
    return plainLabel(QStringLiteral(" / "), parent);
}
} // namespace

Student_Manage::Student_Manage(QWidget *parent)
    : QWidget(parent)
    , m_bar(new AppBar(QString(), this))
    , m_searchPanel(new QWidget(this))
    , m_searchField(new QLineEdit(m_searchPanel))
    , m_filterPanel(new QWidget(this))
    , m_shiftBox(new QComboBox(m_filterPanel))
    , m_sectionBox(new QComboBox(m_filterPanel))
    , m_levelBox(new QComboBox(m_filterPanel))
    , m_body(new QStackedWidget(this))
    , m_empty(plainLabel(QStringLiteral("لايوجد طالب في هذا الصف"), m_body))
    , m_list(new CardListView(m_body))
    , m_add(new QPushButton(this))
{
    setObjectName(QStringLiteral("Student_Manage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);

    // Both bar actions are created with an empty icon; updateActionIcons() fills them in, so it
    // has to be called after the two exist.
    m_filterAction = m_bar->addAction(QIcon(), QStringLiteral("فرز"), [this] { change(QStringLiteral("sort")); });
    m_filterAction->setObjectName(QStringLiteral("filterAction"));
    m_searchAction = m_bar->addAction(QIcon(), QStringLiteral("بحث"), [this] { change(QStringLiteral("search")); });
    m_searchAction->setObjectName(QStringLiteral("searchAction"));
    // The menu receives functions and not values: the state is built when it is asked for, so it
    // carries the filter of that moment, and the rows are requested just when something calls the
    // inner function.
    m_bar->actionsLayout()->addWidget(buildPopupMenuButton(
        this,
        [this] {
            return StudentMenuState{[this] { return rows(); }, m_shift, m_section, m_levelTitle};
        },
        [this] { getData(); }));
    addExcelButton(m_bar, [this] {
        exportToExcel(this, QStringLiteral("الطلاب"), {{QStringLiteral("الطلاب"), xlsx::sheets::students(), rows()}});
    });
    m_bar->addRefreshAction([this] { getData(); });
    updateActionIcons();

    // Search panel.
    auto *search = new QHBoxLayout(m_searchPanel);
    search->setContentsMargins(16, 6, 16, 6);
    auto *magnifier = plainLabel(m_searchPanel);
    magnifier->setPixmap(AppBar::glyph(QStringLiteral("search"), kOff).pixmap(20, 20));
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(QStringLiteral("بحث عن طالب معين"));
    m_searchField->setMinimumHeight(34);
    auto *clear = new QToolButton(m_searchPanel);
    clear->setObjectName(QStringLiteral("searchClear"));
    clear->setIcon(AppBar::glyph(QStringLiteral("close"), kOff));
    clear->setAutoRaise(true);
    search->addWidget(magnifier);
    search->addWidget(m_searchField, 1);
    search->addWidget(clear);
    // Each change of the text starts a new query through onSearchText(). Code that empties the
    // field itself blocks the signal first.
    connect(m_searchField, &QLineEdit::textChanged, this, &Student_Manage::onSearchText);
    connect(clear, &QToolButton::clicked, this, &Student_Manage::clearSearch);
    layout->addWidget(m_searchPanel);
    m_searchPanel->hide();

    // Filter panel.
    m_filterPanel->setObjectName(QStringLiteral("filterPanel"));
    auto *filter = new QVBoxLayout(m_filterPanel);
    filter->setContentsMargins(16, 6, 16, 6);
    auto *heading = new QHBoxLayout;
    auto *headingText = plainLabel(QStringLiteral("ترتيب البيانات الطلاب بحسب الصف الدراسي"), m_filterPanel);
    auto *filterClear = new QToolButton(m_filterPanel);
    filterClear->setObjectName(QStringLiteral("filterClear"));
    filterClear->setIcon(AppBar::glyph(QStringLiteral("close"), kOff));
    filterClear->setAutoRaise(true);
    heading->addWidget(headingText);
    heading->addWidget(slash(m_filterPanel));
    heading->addWidget(filterClear);
    heading->addStretch(1);
    filter->addLayout(heading);
    auto *choices = new QHBoxLayout;
    m_shiftBox->setObjectName(QStringLiteral("shiftBox"));
    m_shiftBox->addItems({QStringLiteral("صباحي"), QStringLiteral("مسائي")});
    m_sectionBox->setObjectName(QStringLiteral("sectionBox"));
    m_sectionBox->addItems(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
    m_levelBox->setObjectName(QStringLiteral("levelBox"));
    for (const Level &level : listOffline::dataClassSchool())
        m_levelBox->addItem(level.class_title, level.class_id);
    // Filling the box selected the first level; it is unset so that no level counts as chosen
    // until the user picks one.
    m_levelBox->setCurrentIndex(-1);
    m_levelBox->setMinimumContentsLength(10);
    choices->addWidget(m_shiftBox, 1);
    choices->addWidget(slash(m_filterPanel));
    choices->addWidget(m_sectionBox, 1);
    choices->addWidget(slash(m_filterPanel));
    choices->addWidget(m_levelBox, 2);
    filter->addLayout(choices);
    // activated is emitted for choices made by the user, even of the item already selected, but
    // not for changes made by code. Setting up the boxes above therefore starts no query.
    for (QComboBox *box : {m_shiftBox, m_sectionBox, m_levelBox})
        connect(box, &QComboBox::activated, this, &Student_Manage::chooseFilter);
    connect(filterClear, &QToolButton::clicked, this, &Student_Manage::clearFilter);
    layout->addWidget(m_filterPanel);
    m_filterPanel->hide();

    // Body: the cards, or the empty text.
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_list->setCardDelegate(new StudentCardDelegate(StudentCardDelegate::Kind::Full, m_list));
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    layout->addWidget(m_body, 1);
    connect(m_list, &CardListView::cardClicked, this, &Student_Manage::openCardSheet);
    connect(m_list, &CardListView::buttonClicked, this, &Student_Manage::onButton);

    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setIcon(AppBar::glyph(QStringLiteral("add"), Qt::white));
    m_add->setIconSize(QSize(26, 26));
    m_add->setFixedSize(56, 56);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: #673AB7; border: none; border-radius: 16px; }"
                                        "QPushButton:hover { background: #7E57C2; }"));
    connect(m_add, &QPushButton::clicked, this, [this] { openAndReload(new StudentAdd); });

    // Comes last because it reads the search field and writes to the bar, the list and the body,
    // all of which must be set up by then.
    getData();
}

// The add button belongs to no layout and floats over the list, 24 pixels from the right and
// bottom edges. In an 800 by 600 window the 56 pixel button lands at (720, 520). raise() keeps it
// above the body.
void Student_Manage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_add->move(width() - m_add->width() - 24, height() - m_add->height() - 24);
    m_add->raise();
}

// An open panel has a coloured icon and a closed one a grey, crossed-out icon. It reflects whether
// the panel is visible, not whether a filter or search is in effect.
void Student_Manage::updateActionIcons()
{
    m_filterAction->setIcon(m_sortOpen ? StudentIcons::icon(QStringLiteral("filter"), kBlue)
                                       : StudentIcons::icon(QStringLiteral("filterOff"), kOff));
    m_searchAction->setIcon(m_searchOpen ? AppBar::glyph(QStringLiteral("search"), kTeal)
                                         : StudentIcons::icon(QStringLiteral("searchOff"), kOff));
}

// Runs the query for the current m_mode. "sort" looks up m_level together with section and shift;
// any other mode searches for the text in the search field, so an empty field with mode "show" is
// a search for an empty text.
void Student_Manage::getData()
{
    m_loading = true;
    QString value = m_searchField->text();
    QString mode = QStringLiteral("search");
    QVariantMap named;
    if (m_mode == QLatin1String("sort")) {
        value = m_level;
        mode = QStringLiteral("sort");
        named = {{QStringLiteral("classType"), m_section}, {QStringLiteral("study"), m_shift}};
    }
    try {
        // Read while the list loads, so that the first letter typed does not wait for it.
        DatabaseManager::instance().refreshStudentSearch();
        // The count and the page function must use the same three arguments, or the total in the
        // title would not fit the cards listed.
        m_total = DatabaseManager::instance().countStudents(value, mode, named);
        // A large institute lists tens of thousands: the cards are read as they come into view.
        m_list->rowModel()->setPagedRows([value, mode, named](int offset, int limit) {
            try {
                return DatabaseManager::instance().getStudents(value, mode, named, limit, offset);
            } catch (const std::exception &error) {
                // The outer catch no longer applies once getData() has returned, so a page that
                // fails has to be caught here; it is delivered as an empty page.
                qDebug().noquote() << QStringLiteral("Error occurred: ") + QString::fromUtf8(error.what());
                return Rows();
            }
        });
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error occurred: ") + QString::fromUtf8(error.what());
        // If the count fails, the previous cards are removed too, so the screen shows zero
        // students and not an outdated list.
        m_total = 0;
        m_list->rowModel()->setRows({});
    }
    m_loading = false;
    showRows();
}

// Asks the model for the complete list, as the export and the menu need, and not for the part in
// view. The reference points into the model, so it should not be kept across getData().
const Rows &Student_Manage::rows()
{
    return m_list->rowModel()->allRows();
}

// Gives nullptr for a row outside the list, including -1, so callers must test the result. The
// pointer leads into the model; the callers here copy the row before they open anything that may
// reload the list.
const Row *Student_Manage::rowOf(int row) const
{
    const RowListModel *model = m_list->rowModel();
    if (row < 0 || row >= model->rowCount())
        return nullptr;
    return &model->rowAt(row);
}

void Student_Manage::showRows()
{
    m_bar->setTitle(QStringLiteral(" الطلاب : ") + QString::number(m_total));
    // The cast gives both branches of the conditional the common type QWidget *, which the
    // compiler cannot work out from two different widget classes.
    m_body->setCurrentWidget(m_list->rowModel()->rowCount() == 0 ? static_cast<QWidget *>(m_empty) : m_list);
}

// Toggles one panel and closes the other, so at most one is open; any name but "sort" means the
// search panel. No query runs here, so closing a panel leaves its result in the list.
void Student_Manage::change(const QString &panel)
{
    if (panel == QLatin1String("sort")) {
        m_sortOpen = !m_sortOpen;
        m_searchOpen = false;
    } else {
        m_searchOpen = !m_searchOpen;
        m_sortOpen = false;
    }
    m_searchPanel->setVisible(m_searchOpen);
    m_filterPanel->setVisible(m_sortOpen && !m_searchOpen);
    if (m_searchOpen)
        m_searchField->setFocus();
    updateActionIcons();
}

void Student_Manage::onSearchText(const QString &text)
{
    // Erasing by hand keeps the last result; the clear button lists everyone again.
    if (text.trimmed().isEmpty())
        return;
    // Typing replaces a class filter with a search, while the chosen shift, section and level stay
    // stored. The text goes to the query as typed; the trimming above serves the blank test alone.
    m_mode = QStringLiteral("search");
    getData();
}

void Student_Manage::clearSearch()
{
    // Clearing must not report a text change, and it must happen before getData(), which reads the
    // field. The mode also leaves "sort", so an active class filter ends here as well.
    const QSignalBlocker quiet(m_searchField);
    m_searchField->clear();
    m_mode = QStringLiteral("show");
    getData();
}

void Student_Manage::chooseFilter()
{
    // Any of the three boxes triggers a read of all of them, so the filter is always taken as a
    // whole and not as one changed part.
    m_shift = m_shiftBox->currentText();
    m_section = m_sectionBox->currentText();
    // With no level chosen, the previous m_level and its title are kept.
    if (m_levelBox->currentIndex() >= 0) {
        m_level = m_levelBox->currentData().toString();
        m_levelTitle = m_levelBox->currentText();
    }
    {
        // The inner block ends the signal blocking straight after the field is emptied, so later
        // typing is reported again.
        const QSignalBlocker quiet(m_searchField);
        m_searchField->clear();
    }
    m_mode = QStringLiteral("sort");
    if (m_level.isEmpty()) {
        // The filter needs a level: without one the list stays empty.
        m_total = 0;
        m_list->rowModel()->setRows({});
        showRows();
        return;
    }
    getData();
}

// Leaves the class filter but keeps the boxes and m_level, so choosing in any box applies the
// filter again. chooseFilter() emptied the search field, so this lists by an empty search text
// unless something was typed since.
void Student_Manage::clearFilter()
{
    m_mode = QStringLiteral("search");
    getData();
}

void Student_Manage::onButton(const QString &id, int row)
{
    // Remembered so that reloadInPlace() knows which card the user was working on when the opened
    // screen closes.
    m_lastRow = row;
    const Row *found = rowOf(row);
    if (!found)
        return;
    // A copy, because the pointer leads into the model, whose rows can be replaced while the
    // opened screen or sheet still needs the student.
    const Row student = *found;
    if (id == QLatin1String("eye"))
        SlideRightRoute(ScreenLinks::studentDetails(student));
    else if (id == QLatin1String("edit"))
        openEdit(student);
    else if (id == QLatin1String("delete"))
        StudentDelete(row);
}

void Student_Manage::openEdit(const Row &row)
{
    openAndReload(new StudentEdit(row));
}

// SlideRightRoute() may return no route; then nothing is connected and the list is not reloaded.
// Otherwise the reload runs on closing, whether or not anything was saved.
void Student_Manage::openAndReload(QWidget *screen)
{
    if (Route *route = SlideRightRoute(screen))
        connect(route, &Route::closed, this, &Student_Manage::reloadInPlace);
}

void Student_Manage::reloadInPlace()
{
    // The position is taken by student id before getData() replaces the rows, and restored
    // afterwards. Row numbers can shift when a student is added, renamed or deleted, so m_lastRow
    // is read again from the view; it becomes -1 if no card is current.
    const ListPosition position = m_list->position(QStringLiteral("stud_id"), m_lastRow);
    getData();
    m_list->restorePosition(position, QStringLiteral("stud_id"));
    m_lastRow = m_list->currentIndex().row();
}

void Student_Manage::openCardSheet(int row)
{
    m_lastRow = row;
    const Row *found = rowOf(row);
    if (!found)
        return;
    const Row student = *found;
    const QString id = student.value(QStringLiteral("stud_id")).toString();
    BottomSheet *sheet = students::openInfoSheet(this, student);
    QPushButton *subscribe = sheet->addButton(QStringLiteral("اشتراك في الدورة"));
    subscribe->setObjectName(QStringLiteral("subscribeButton"));
    // The id is captured by value, since the button is pressed after this function has returned.
    // Both buttons go through openAndReload(), so the cards are read again afterwards.
    connect(subscribe, &QPushButton::clicked, this, [this, id] { openAndReload(ScreenLinks::subscribeAdd(id)); });
    QPushButton *pay = sheet->addButton(QStringLiteral("اضافة دفع"));
    pay->setObjectName(QStringLiteral("payButton"));
    connect(pay, &QPushButton::clicked, this, [this, id] { openAndReload(ScreenLinks::payAdd(id)); });
    students::finishInfoSheet(sheet);
}

// Only asks the question; the deletion waits for the button on the sheet. The student is copied
// into the button's handler, so the record deleted is the one named on the sheet even if the list
// has been reloaded in between.
void Student_Manage::StudentDelete(int row)
{
    const Row *found = rowOf(row);
    if (!found)
        return;
    const Row student = *found;
    auto *sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("deleteSheet"));
    sheet->addLine(QStringLiteral("هل انت متاكد من عملية الحذف"));
    sheet->addDivider();
    sheet->addLine(QStringLiteral("أسم الطالب : ") + student.value(QStringLiteral("stud_name")).toString());
    sheet->addDivider();
    QPushButton *now = sheet->addButton(QStringLiteral("حذف الان"), AppBar::glyph(QStringLiteral("delete"), Qt::red));
    now->setObjectName(QStringLiteral("deleteNow"));
    connect(now, &QPushButton::clicked, this, [this, student, sheet] { StudentDelete_Code(student, sheet); });
    sheet->open();
}

void Student_Manage::StudentDelete_Code(const Row &row, BottomSheet *sheet)
{
    // A second press while a deletion is still running is ignored.
    if (m_deleting)
        return;
    m_deleting = true;
    try {
        // Throws when the student cannot be deleted, which skips the steps below: the list is not
        // reloaded and the sheet stays open under the failure message.
        DatabaseManager::instance().deleteStudent(row.value(QStringLiteral("stud_id")).toLongLong());
        showMessage(QStringLiteral("تم الحذف بنجاح"), this);
        reloadInPlace();
        // Comes last of the success steps; row refers to the copy held by the button's handler,
        // and neither row nor sheet is used after this call.
        sheet->dismiss();
    } catch (const std::exception &) {
        // Students who still have subscriptions, payments, attendance or sent degrees stay.
        showMessage(QStringLiteral("لم يتم حذف بنجاح"), this);
    }
    // Reached after success and after a caught failure alike. If the flag stayed set, this screen
    // would ignore all later deletions.
    m_deleting = false;
}

} // namespace calvetra
