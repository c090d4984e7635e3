/*
 * Lists the graduated students, with a search field that opens from the app bar, an info sheet for
 * a clicked card and an edit page behind the card's edit button. getData is the one way to the
 * rows: it queries with the field's present text, keeps the result in m_rows and calls showRows.
 * The search, refresh and clear handlers and a closed edit page go through it. List positions
 * serve as indexes into m_rows, so the model and m_rows must change together.
 */
#include "students/GraduatingStudents.h"

#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "common/CardList.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "db/DatabaseManager.h"
#include "students/StudentCardDelegate.h"
#include "students/StudentEdit.h"
#include "students/StudentIcons.h"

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
const QColor kOff(0x75, 0x75, 0x75);
}

GraduatingStudents::GraduatingStudents(QWidget *parent)
    : QWidget(parent)
    , m_searchPanel(new QWidget(this))
    , m_searchField(new QLineEdit(m_searchPanel))
    , m_body(new QStackedWidget(this))
    , m_empty(plainLabel(QStringLiteral("لايوجد طالب متخرجين"), m_body))
    , m_list(new CardListView(m_body))
{
    setObjectName(QStringLiteral("GraduatingStudents"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("الطلاب المتخرجين"), this);
    m_searchAction = bar->addAction(QIcon(), QStringLiteral("بحث"), [this] { change(); });
    m_searchAction->setObjectName(QStringLiteral("searchAction"));
    bar->addRefreshAction([this] { getData(); });
    layout->addWidget(bar);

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
    layout->addWidget(m_searchPanel);
    m_searchPanel->hide();
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.trimmed().isEmpty())
            return;
        // Emptied first, so that a failed query shows the empty text and not the rows of the
        // former search.
        m_rows.clear();
        getData();
    });
    connect(clear, &QToolButton::clicked, this, [this] {
        // Keeps clear from firing textChanged; this handler loads the full list itself, once.
        const QSignalBlocker quiet(m_searchField);
        m_searchField->clear();
        m_rows.clear();
        getData();
    });

    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_list->setCardDelegate(new StudentCardDelegate(StudentCardDelegate::Kind::Graduate, m_list));
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    layout->addWidget(m_body, 1);
    connect(m_list, &CardListView::cardClicked, this, &GraduatingStudents::openCardSheet);
    connect(m_list, &CardListView::buttonClicked, this, [this](const QString &id, int row) {
        if (id != QLatin1String("edit") || row < 0 || row >= m_rows.size())
            return;
        // The route may be null, and then nothing is connected. Otherwise the list is read again
        // when the edit page closes, so that changes appear.
        if (Route *route = SlideRightRoute(new StudentEdit(m_rows.at(row))))
            connect(route, &Route::closed, this, &GraduatingStudents::getData);
    });

    // The action was created without an icon; this one matches the panel, which starts hidden.
    m_searchAction->setIcon(StudentIcons::icon(QStringLiteral("searchOff"), kOff));
    getData();
}

void GraduatingStudents::change()
{
    m_searchOpen = !m_searchOpen;
    m_searchPanel->setVisible(m_searchOpen);
    m_searchAction->setIcon(m_searchOpen ? AppBar::glyph(QStringLiteral("search"), QColor(0xFB, 0xC0, 0x2D))
                                         : StudentIcons::icon(QStringLiteral("searchOff"), kOff));
    if (m_searchOpen)
        m_searchField->setFocus();
}

void GraduatingStudents::getData()
{
    m_loading = true;
    try {
        DatabaseManager::instance().refreshStudentSearch();
        // Assigned only if the call returns: after an error m_rows keeps what it had, and showRows
        // draws that. A press on refresh that fails therefore leaves the list in place.
        m_rows = DatabaseManager::instance().Student_Graduating(m_searchField->text());
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error occurred: ") + QString::fromUtf8(error.what());
    }
    m_loading = false;
    showRows();
}

void GraduatingStudents::showRows()
{
    m_list->rowModel()->setRows(m_rows);
    // The cast gives both branches one type, since the two pointers differ and the conditional
    // needs a common one.
    m_body->setCurrentWidget(m_rows.isEmpty() ? static_cast<QWidget *>(m_empty) : m_list);
}

void GraduatingStudents::openCardSheet(int row)
{
    // The position comes from the view, so it is checked against m_rows before at is called, which
    // requires a valid index.
    if (row < 0 || row >= m_rows.size())
        return;
    BottomSheet *sheet = students::openInfoSheet(this, m_rows.at(row));
    QPushButton *add = sheet->addButton(QStringLiteral("اضافة الى دورة"));
    add->setEnabled(false);
    students::finishInfoSheet(sheet);
}

} // namespace calvetra
