/*
 * Runs the attendance page: choices, capture button and counters on one side, the students present
 * on the other. Input from the widgets goes to the provider, whose changed signal calls redraw,
 * and redraw copies the provider's state back into the widgets. The page itself mainly remembers
 * what it last showed, so that repeated signals do not restart animations or refill the list.
 * While capture is on, a card reader listener passes codes to onCodeRead. The build methods have
 * to run before the first redraw, which uses their widgets without checking them.
 */
#include "attendance/Attendance_Manage.h"

#include "attendance/AttendanceCards.h"
#include "attendance/add_Attendance.h"
#include "attendance/show_Attendance.h"
#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "common/CardReaderListener.h"
#include "common/Dialogs.h"
#include "common/LottieWidget.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/Pickers.h"
#include "common/PlainLabel.h"
#include "levels/listOffline.h"
#include "shell/Theme.h"
#include "state/Attendance_Provider.h"
#include "state/Providers.h"
#include "text/Bidi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSoundEffect>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// The combo box is filled in this order and redraw finds the current entry by its text, so these
// strings must equal what the provider's study() returns.
const QStringList kShifts{QStringLiteral("صباحي"), QStringLiteral("مسائي")};
// The letters are also the values passed to setSection and looked up in classTypes, not just
// captions.
const QStringList kSections{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                            QStringLiteral("E")};
const QColor kPink(0xE9, 0x1E, 0x63);
const QColor kRed(0xD3, 0x2F, 0x2F);

// The sections as a list text: "[A, B]".
QString sectionsText(const QStringList &sections)
{
    return QLatin1Char('[') + sections.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QLabel *label(const QString &text, QWidget *parent, int pointSize = 0, bool bold = false)
{
    // A pointSize of 0 keeps the label's own size; the weight is set in either case.
    auto *l = plainLabel(text, parent);
    QFont font = l->font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    return line;
}

// A counter that opens the overview: flat text, a pointing hand.
QPushButton *counterButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 4px 6px; font-size: 11pt; text-align: right; }"
                       "QPushButton:hover { color: #673AB7; }"));
    return button;
}

QIcon stopIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // A 24-pixel square with 12 pixels free on each side, centred in the 48-pixel pixmap.
    p.drawRoundedRect(QRectF(12, 12, 24, 24), 3, 3);
    return QIcon(pixmap);
}

QIcon calendarIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::primary(), 3));
    p.drawRoundedRect(QRectF(8, 11, 32, 29), 4, 4);
    p.drawLine(QPointF(8, 20), QPointF(40, 20));
    p.drawLine(QPointF(16, 6), QPointF(16, 14));
    p.drawLine(QPointF(32, 6), QPointF(32, 14));
    return QIcon(pixmap);
}

// Three bars of falling length: the "sort" glyph of a closed panel.
QIcon sortIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 14), QPointF(40, 14));
    p.drawLine(QPointF(8, 24), QPointF(30, 24));
    p.drawLine(QPointF(8, 34), QPointF(20, 34));
    return QIcon(pixmap);
}

} // namespace

Attendance_Manage::Attendance_Manage(QWidget *parent)
    : QWidget(parent)
    , _dataXProvider(providers::attendance())
{
    setObjectName(QStringLiteral("Attendance_Manage"));
    setLayoutDirection(Qt::RightToLeft);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("أدارة سجلات الحضور"), this, false);
    // The click only informs the provider. The icon changes in redraw, which reads panelOpen, so
    // it also follows a panel opened or closed in another way.
    m_panelButton = bar->addAction(sortIcon(), QStringLiteral("الخيارات"), [this] { _dataXProvider.change(); });
    m_panelButton->setObjectName(QStringLiteral("panelButton"));
    root->addWidget(bar);

    m_setupCard = new QWidget(this);
    m_setupCard->setObjectName(QStringLiteral("setupCard"));
    auto *setup = new QVBoxLayout(m_setupCard);
    setup->setContentsMargins(12, 8, 12, 8);
    setup->addWidget(buildCardPart1());
    setup->addWidget(buildCardPart2());
    setup->addWidget(buildCardReader());
    setup->addStretch(1);

    // The setup side scrolls because its height varies: the choice panel alone grows to as much as
    // 330 pixels, and the reader animation adds 170 more.
    m_setupScroll = new QScrollArea(this);
    m_setupScroll->setWidget(m_setupCard);
    m_setupScroll->setWidgetResizable(true);
    m_setupScroll->setFrameShape(QFrame::NoFrame);
    m_setupScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *presentSide = new QWidget(this);
    auto *presentLayout = new QVBoxLayout(presentSide);
    presentLayout->setContentsMargins(0, 0, 0, 0);
    // This line and the label below it separate the two parts when they are stacked; applyLayout
    // hides both when the parts stand side by side.
    m_stackRule = rule(presentSide);
    presentLayout->addWidget(m_stackRule);
    m_latestLabel = label(QString(), presentSide, 12, true);
    m_latestLabel->setObjectName(QStringLiteral("latestLabel"));
    m_latestLabel->setContentsMargins(14, 4, 14, 0);
    presentLayout->addWidget(m_latestLabel);
    presentLayout->addWidget(buildAttendanceStudent(), 1);

    // applyLayout switches the direction and addresses the parts by index, so the setup must stay
    // item 0 and the list item 1. In a right-to-left page Qt mirrors LeftToRight, which puts the
    // setup on the right.
    m_body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_body->setSpacing(0);
    m_body->addWidget(m_setupScroll, 1);
    m_body->addWidget(presentSide, 1);
    root->addLayout(m_body, 1);

    // Left out of the layouts on purpose: it floats over the page and is positioned by
    // placeAddButton.
    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setIcon(AppBar::glyph(QStringLiteral("add"), Qt::white));
    m_addButton->setIconSize(QSize(26, 26));
    m_addButton->setFixedSize(56, 56);
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setToolTip(QStringLiteral("أضافة حضور طالب (يدوي)"));
    m_addButton->setStyleSheet(QStringLiteral("QToolButton { background: #673AB7; border-radius: 28px; }"
                                              "QToolButton:hover { background: #5E35B1; }"));
    connect(m_addButton, &QToolButton::clicked, this, &Attendance_Manage::openManualEntry);

    // Connected after the widgets are built, since redraw would otherwise reach pointers that are
    // not set yet.
    connect(&_dataXProvider, &Attendance_Provider::changed, this, &Attendance_Manage::redraw);
    // The provider can send messages while this page is hidden behind another screen; those are
    // not shown here.
    connect(&_dataXProvider, &Attendance_Provider::message, this, [this](const QString &text) {
        if (isVisible())
            showMessage(text, this);
    });
    connect(&_dataXProvider, &Attendance_Provider::soundRequested, this, &Attendance_Manage::playSound);
    // The index is ignored because positions shift when the list reloads; the row itself is enough
    // for the deletion.
    connect(&_dataXProvider, &Attendance_Provider::deleteRequested, this,
            [this](const QVariantMap &row, int) { confirmDelete(row); });

    applyLayout();
    // The page is not visible yet, so this first pass sets the panel's height at once without
    // animating it.
    redraw();
}

Attendance_Manage::~Attendance_Manage()
{
    // Called while the widgets still exist, so a changed signal sent during close can still run
    // redraw.
    _dataXProvider.close();
}

CardReaderListener *Attendance_Manage::cardReader() const
{
    return m_reader;
}

QWidget *Attendance_Manage::buildCardPart1()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("choicePanel"));
    // Height 0 is the closed state. Only the maximum height is animated, so the panel's contents
    // stay in place and are revealed or covered as the limit moves.
    m_panel->setMaximumHeight(0);
    m_panelAnimation = new QPropertyAnimation(m_panel, "maximumHeight", this);
    m_panelAnimation->setDuration(500);
    m_panelAnimation->setEasingCurve(QEasingCurve::InOutCubic);

    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);

    auto *heading = new QHBoxLayout;
    heading->addWidget(label(QStringLiteral("ترتيب البيانات الطلاب بحسب الصف الدراسي"), m_panel, 11, true));
    heading->addWidget(label(QStringLiteral(" / "), m_panel));
    auto *clear = new QToolButton(m_panel);
    clear->setObjectName(QStringLiteral("clearLectureButton"));
    clear->setIcon(AppBar::glyph(QStringLiteral("close")));
    clear->setAutoRaise(true);
    connect(clear, &QToolButton::clicked, this, [this] { _dataXProvider.clearLecture(); });
    heading->addWidget(clear);
    heading->addStretch(1);
    layout->addLayout(heading);

    auto *choices = new QHBoxLayout;
    m_studyBox = new QComboBox(m_panel);
    m_studyBox->setObjectName(QStringLiteral("studyBox"));
    m_studyBox->addItems(kShifts);
    // activated fires for a choice made by the user, not for setCurrentIndex. With
    // currentIndexChanged, the update in redraw would call refreshGet again.
    connect(m_studyBox, &QComboBox::activated, this,
            [this](int index) { _dataXProvider.refreshGet(QStringLiteral("Study"), kShifts.value(index)); });
    m_sectionsButton = new QPushButton(m_panel);
    m_sectionsButton->setObjectName(QStringLiteral("sectionsButton"));
    // Keeps the brackets and letters of "[A, B]" in reading order inside the right-to-left page.
    m_sectionsButton->setLayoutDirection(Qt::LeftToRight);
    connect(m_sectionsButton, &QPushButton::clicked, this, &Attendance_Manage::openSections);
    m_classBox = new QComboBox(m_panel);
    m_classBox->setObjectName(QStringLiteral("classBox"));
    m_classBox->setMinimumWidth(110);
    // The title is what the user sees and the id is stored as item data; redraw finds the entry
    // again through that id.
    for (const Level &level : listOffline::dataClassSchool())
        m_classBox->addItem(level.class_title, level.class_id);
    // Qt selects the first item added to an empty combo box. Resetting to -1 keeps a class from
    // looking chosen before the user picks one.
    m_classBox->setCurrentIndex(-1);
    connect(m_classBox, &QComboBox::activated, this, [this](int index) {
        _dataXProvider.refreshGet(QStringLiteral("class"), m_classBox->itemData(index).toString());
    });
    choices->addWidget(m_studyBox);
    choices->addWidget(label(QStringLiteral(" / "), m_panel));
    choices->addWidget(m_sectionsButton);
    choices->addWidget(label(QStringLiteral(" / "), m_panel));
    choices->addWidget(m_classBox);
    choices->addStretch(1);
    layout->addLayout(choices);

    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(label(QStringLiteral(": حدد تاريخ معين"), m_panel));
    m_dayField = new QLineEdit(m_panel);
    m_dayField->setObjectName(QStringLiteral("dayField"));
    // Typing is off, so a day can come only from the picker, which limits it to the provider's
    // first and last day.
    m_dayField->setReadOnly(true);
    m_dayField->setCursor(Qt::PointingHandCursor);
    m_dayField->setLayoutDirection(Qt::LeftToRight);
    m_dayField->setMaximumWidth(180);
    QAction *pick = m_dayField->addAction(calendarIcon(), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, &Attendance_Manage::openDayPicker);
    // A line edit has no clicked signal, so eventFilter watches for the mouse release.
    m_dayField->installEventFilter(this);
    dayRow->addWidget(m_dayField);
    dayRow->addStretch(1);
    layout->addLayout(dayRow);

    auto *lectureRow = new QHBoxLayout;
    m_dayLabel = label(QString(), m_panel, 18, true);
    m_dayLabel->setObjectName(QStringLiteral("dayLabel"));
    lectureRow->addWidget(m_dayLabel);
    lectureRow->addWidget(label(QStringLiteral("/"), m_panel, 14));
    m_lectureButton = new QPushButton(QStringLiteral("أختيار المحاضرة"), m_panel);
    m_lectureButton->setObjectName(QStringLiteral("lectureButton"));
    m_lectureButton->setProperty("raised", true);
    connect(m_lectureButton, &QPushButton::clicked, this, &Attendance_Manage::openLectures);
    lectureRow->addWidget(m_lectureButton);
    lectureRow->addStretch(1);
    layout->addLayout(lectureRow);

    // Shown only once a lecture is chosen. The open panel is 55 pixels taller in that state (330
    // against 275) to make room for it, so a change to these lines may need new heights in redraw.
    m_lectureDetails = new QWidget(m_panel);
    m_lectureDetails->setObjectName(QStringLiteral("lectureDetails"));
    auto *details = new QVBoxLayout(m_lectureDetails);
    details->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    m_subjectLabel = label(QString(), m_lectureDetails, 17, true);
    m_subjectLabel->setObjectName(QStringLiteral("subjectLabel"));
    // Black is heavier than the bold that label can set, so the weight is applied here.
    QFont heavy = m_subjectLabel->font();
    heavy.setWeight(QFont::Black);
    m_subjectLabel->setFont(heavy);
    m_teacherLabel = label(QString(), m_lectureDetails, 12);
    m_teacherLabel->setObjectName(QStringLiteral("teacherLabel"));
    first->addWidget(m_subjectLabel);
    first->addWidget(m_teacherLabel);
    first->addStretch(1);
    auto *second = new QHBoxLayout;
    m_classLabel = label(QString(), m_lectureDetails, 11);
    m_periodLabel = label(QString(), m_lectureDetails, 11, true);
    m_periodLabel->setObjectName(QStringLiteral("periodLabel"));
    m_periodLabel->setStyleSheet(QStringLiteral("color: #E91E63;"));
    second->addWidget(m_classLabel);
    second->addWidget(m_periodLabel);
    second->addStretch(1);
    details->addLayout(first);
    details->addLayout(second);
    layout->addWidget(m_lectureDetails);
    layout->addStretch(1);
    return m_panel;
}

QWidget *Attendance_Manage::buildCardPart2()
{
    // The counters are buttons without text at this point. redraw writes their captions, and each
    // one opens the overview with its own mode string. openOverview compares that mode with the
    // text for present students, so the strings have to match exactly.
    auto *block = new QWidget(this);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(4, 8, 4, 8);
    m_captureButton = new QPushButton(block);
    m_captureButton->setObjectName(QStringLiteral("captureButton"));
    m_captureButton->setMinimumHeight(42);
    m_captureButton->setCursor(Qt::PointingHandCursor);
    connect(m_captureButton, &QPushButton::clicked, this, &Attendance_Manage::toggleCapture);
    layout->addWidget(m_captureButton);

    m_totalButton = counterButton(QStringLiteral("totalButton"), block);
    connect(m_totalButton, &QPushButton::clicked, this, [this] { openOverview(QStringLiteral("الطلاب")); });
    // The absolute flag holds the button at the right edge; in this right-to-left page a plain
    // AlignRight would be mirrored to the left.
    layout->addWidget(m_totalButton, 0, Qt::AlignRight | Qt::AlignAbsolute);

    auto *counts = new QHBoxLayout;
    m_presentButton = counterButton(QStringLiteral("presentButton"), block);
    connect(m_presentButton, &QPushButton::clicked, this, [this] { openOverview(QStringLiteral("الحضور")); });
    m_absentButton = counterButton(QStringLiteral("absentButton"), block);
    connect(m_absentButton, &QPushButton::clicked, this, [this] { openOverview(QStringLiteral("الغياب")); });
    counts->addWidget(m_presentButton);
    counts->addWidget(label(QStringLiteral("/"), block));
    counts->addWidget(m_absentButton);
    counts->addStretch(1);
    layout->addLayout(counts);
    return block;
}

QWidget *Attendance_Manage::buildCardReader()
{
    m_readerBlock = new QWidget(this);
    m_readerBlock->setObjectName(QStringLiteral("cardReaderBlock"));
    auto *layout = new QVBoxLayout(m_readerBlock);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rule(m_readerBlock));
    // Starts as a hidden container with just a rule in it. redraw adds the animation when capture
    // starts and removes it when capture stops, so nothing is animated in the background.
    m_readerBlock->hide();
    return m_readerBlock;
}

QWidget *Attendance_Manage::buildAttendanceStudent()
{
    m_presentStack = new QStackedWidget(this);
    m_presentStack->setObjectName(QStringLiteral("presentStack"));
    // The order of the pages matters: redrawPresent fetches the progress page as index 0 and the
    // empty text as index 1.
    m_presentStack->addWidget(new ProgressIndicator(m_presentStack));
    auto *empty = plainLabel(QStringLiteral("لا يوجد تسجيل حضور اليوم"), m_presentStack);
    empty->setObjectName(QStringLiteral("presentEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    m_presentStack->addWidget(empty);
    m_presentList = new CardListView(m_presentStack);
    m_presentList->setObjectName(QStringLiteral("presentList"));
    // The first entry is taller than the others.
    m_presentList->setUniformItemSizes(false);
    m_presentDelegate = new PresentDelegate(m_presentList);
    m_presentList->setCardDelegate(m_presentDelegate);
    // A long press does not delete anything by itself here; confirmDelete opens the sheet when
    // deleteRequested arrives. The rows come from the list's own model, so the index fits what the
    // user pressed.
    connect(m_presentList, &CardListView::cardLongPressed, this,
            [this](int row) { _dataXProvider.DeleteAttendance(m_presentList->rowModel()->rows(), row); });
    m_presentStack->addWidget(m_presentList);
    return m_presentStack;
}

void Attendance_Manage::redraw()
{
    Attendance_Provider &p = _dataXProvider;

    // The panel's height follows its state: closed, open, open with a lecture.
    const int target = !p.panelOpen() ? 0 : (p.courseChosen() ? 330 : 275);
    // One user action can cause several redraws. Comparing with the last target lets a running
    // animation go on instead of starting again with each signal.
    if (target != m_panelTarget) {
        m_panelTarget = target;
        m_panelAnimation->stop();
        if (Navigator::animationsEnabled() && isVisible()) {
            // Starts from the height reached so far: a panel closed at 140 on its way to 275 moves
            // from 140 back to 0 without a jump.
            m_panelAnimation->setStartValue(m_panel->maximumHeight());
            m_panelAnimation->setEndValue(target);
            m_panelAnimation->start();
        } else {
            // With animations off or the page hidden, the final height is set directly.
            m_panel->setMaximumHeight(target);
        }
    }
    m_panelButton->setIcon(p.panelOpen() ? AppBar::glyph(QStringLiteral("close")) : sortIcon());

    // A study value that is not in kShifts gives -1, which leaves the box without a selection.
    m_studyBox->setCurrentIndex(kShifts.indexOf(p.study()));
    m_sectionsButton->setText(sectionsText(p.classTypes()));
    // An id missing from the list gives -1 from findData, so the box shows no class, just as when
    // none is chosen.
    m_classBox->setCurrentIndex(p.hasClassLevel() ? m_classBox->findData(p.classLevel()) : -1);
    m_dayField->setText(p.attendanceDayText());
    m_dayLabel->setText(p.attendanceDayText());
    m_lectureButton->setEnabled(p.coursesEnabled());
    m_lectureDetails->setVisible(p.courseChosen());
    m_subjectLabel->setText(p.subTitle());
    m_teacherLabel->setText(p.teacherName());
    m_classLabel->setText(p.classTitle() + QStringLiteral(" / ") + p.study());
    m_periodLabel->setText(p.coursePeriod());

    if (p.captureOn()) {
        m_captureButton->setText(QStringLiteral("أيقاف"));
        m_captureButton->setIcon(stopIcon());
        m_captureButton->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white; border: none;"
                                                      " border-radius: 8px; font-weight: bold; }"));
    } else {
        m_captureButton->setText(QStringLiteral("تفعيل التحديث تلقائي"));
        m_captureButton->setIcon(AppBar::glyph(QStringLiteral("refresh"), Qt::white));
        m_captureButton->setStyleSheet(QStringLiteral("QPushButton { background: #673AB7; color: white; border: none;"
                                                      " border-radius: 8px; font-weight: bold; }"));
    }
    const int present = p.presentStudents();
    m_totalButton->setText(QStringLiteral("أجمالي الطلاب : ") + QString::number(p.totalStudent()));
    m_presentButton->setText(QStringLiteral("أجمالي الحضور : ") + QString::number(present));
    m_absentButton->setText(QStringLiteral("أجمالي الغياب : ") + QString::number(p.absentStudents()));

    // The card reader listens only while capture is on.
    if (p.captureOn() && !m_reader) {
        // Runs on the first redraw that sees capture on. Later ones find m_reader set and leave
        // the listener and the animation alone, so codeRead is not connected twice.
        m_reader = new CardReaderListener(this);
        m_reader->setObjectName(QStringLiteral("cardReader"));
        connect(m_reader, &CardReaderListener::codeRead, this, &Attendance_Manage::onCodeRead);
        m_animation = new LottieWidget(QStringLiteral(":/assets/images/Animation/card_Reader.json"), m_readerBlock);
        m_animation->setObjectName(QStringLiteral("cardReaderAnimation"));
        m_animation->setFixedHeight(170);
        m_readerBlock->layout()->addWidget(m_animation);
    } else if (!p.captureOn() && m_reader) {
        // Deleting the listener also drops its connection to onCodeRead.
        delete m_reader;
        delete m_animation;
    }
    m_readerBlock->setVisible(p.captureOn());
    // Manual entry is offered only while the reader is off.
    m_addButton->setVisible(!p.captureOn());

    redrawPresent();
    // Comes last because the lecture details and the reader block may have appeared or gone, which
    // changes the size hint that the stacked layout is computed from.
    applyLayout();
}

void Attendance_Manage::redrawPresent()
{
    const Attendance_Provider &p = _dataXProvider;
    const QList<QVariantMap> &rows = p.presentRows();
    // Only a new load touches the model: a card read notifies several times.
    if (rows.constData() != m_shownRows.constData() || rows.size() != m_shownRows.size() ||
        p.attendanceDay() != m_shownDay) {
        // The same day's list read again (a delete, a card read) keeps the user on their card,
        // unless they are at the top, where the newest reads come in.
        const bool keepPlace = p.attendanceDay() == m_shownDay && !m_shownRows.isEmpty() &&
                               (m_presentList->verticalScrollBar()->value() > 0 || rows.size() < m_shownRows.size());
        // Assigned after keepPlace is worked out, which needs the previous rows and day. The copy
        // shares its buffer with the provider's list and keeps that buffer alive, so an equal
        // constData pointer really means the same load and not a new list at a reused address.
        m_shownRows = rows;
        m_shownDay = p.attendanceDay();
        // A copy of its own: writing the marker through first() detaches it, so m_shownRows goes
        // on sharing the provider's buffer and the pointer test above keeps working.
        QList<QVariantMap> shown = rows;
        if (!shown.isEmpty())
            shown.first().insert(PresentDelegate::kFirstKey, true);
        // Day and shift go in before the rows, because the delegate uses them to paint the time
        // and the badge.
        m_presentDelegate->setDay(p.attendanceDay());
        m_presentDelegate->setShift(p.study());
        // Moves shown into the model, so it can be run only once; exactly one of the two branches
        // below uses it.
        auto fill = [this, &shown] { m_presentList->rowModel()->setRows(std::move(shown)); };
        // A shorter list, say 11 rows after 12, is reloaded in place even when the view is at the
        // top. A longer one at the top is simply filled.
        if (keepPlace)
            m_presentList->reloadInPlace(QStringLiteral("a_id"), fill);
        else
            fill();
    }
    // Loading is tested before emptiness, so the text for an empty day does not appear while its
    // rows are still being read.
    QWidget *page = m_presentList;
    if (p.busy() || p.totalLoading())
        page = m_presentStack->widget(0);
    else if (rows.isEmpty())
        page = m_presentStack->widget(1);
    m_presentStack->setCurrentWidget(page);
    m_latestLabel->setText(rows.isEmpty() ? QString() : QStringLiteral("اخر طالب سجل حضور "));
}

void Attendance_Manage::applyLayout()
{
    // Strictly greater: a page exactly kWideLayout wide is still stacked.
    const bool wide = width() > kWideLayout;
    m_body->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_stackRule->setVisible(!wide);
    m_latestLabel->setVisible(!wide);
    if (wide) {
        // Lifts the limit that the stacked layout may have set earlier; otherwise the setup would
        // stay short after the window is widened.
        m_setupScroll->setMaximumHeight(QWIDGETSIZE_MAX);
        m_body->setStretch(0, 1);
        m_body->setStretch(1, 1);
    } else {
        // Stacked: the setup takes what it needs (at most most of the page), the list the rest.
        const int needed = m_setupCard->sizeHint().height() + 4;
        // With 500 needed, a page 600 high allows 600 * 3 / 5 = 360, so the setup scrolls. At 300
        // high the share would be 180, and the floor raises it to 200. A setup that needs less
        // than the limit gets just what it needs.
        m_setupScroll->setMaximumHeight(std::min(needed, std::max(200, height() * 3 / 5)));
        m_body->setStretch(0, 0);
        m_body->setStretch(1, 1);
    }
    // The button's place depends on the page's height, so it is set again after each layout.
    placeAddButton();
}

void Attendance_Manage::placeAddButton()
{
    // The floating button sits at the bottom end corner (left in this right-to-left page).
    m_addButton->move(20, height() - m_addButton->height() - 20);
    // move works in plain widget coordinates and is not mirrored, so x = 20 is the left side; at a
    // height of 800 the top is 800 - 56 - 20 = 724. Raising keeps the button above the list it
    // overlaps.
    m_addButton->raise();
}

void Attendance_Manage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize can cross kWideLayout in either direction, and the height limit and the floating
    // button depend on the new size as well.
    applyLayout();
}

void Attendance_Manage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Leaving the page (another page or a screen on top) stops the reader; a minimised window
    // does not.
    if (!event->spontaneous() && _dataXProvider.captureOn()) {
        _dataXProvider.close();
        // Called directly so that the button, the listener and the animation are brought in line
        // with the closed provider before the page is shown again.
        redraw();
    }
}

bool Attendance_Manage::eventFilter(QObject *watched, QEvent *event)
{
    // The whole day field opens the picker, not only its icon.
    if (watched == m_dayField && event->type() == QEvent::MouseButtonRelease)
        openDayPicker();
    // The event is passed on, so the field still handles the release itself.
    return QWidget::eventFilter(watched, event);
}

void Attendance_Manage::openSections()
{
    // Lives on the stack: execDialog returns once the dialog is closed, and the dialog and its
    // boxes go at the end of this method.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("sectionsDialog"));
    dialog.setWindowTitle(QStringLiteral("أختر الكلاسات"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label(QStringLiteral("أختر الكلاسات"), &dialog, 13, true));
    for (const QString &letter : kSections) {
        auto *box = new QCheckBox(letter, &dialog);
        box->setObjectName(QStringLiteral("section_") + letter);
        // Set before the connection is made, so filling in the current sections does not call
        // setSection.
        box->setChecked(_dataXProvider.classTypes().contains(letter));
        // Each tick reaches the provider at once, which is why accepting the dialog below can pass
        // classTypes on without reading the boxes.
        connect(box, &QCheckBox::toggled, this, [this, letter](bool on) { _dataXProvider.setSection(letter, on); });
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
    buttons->addStretch(1);
    layout->addLayout(buttons);
    if (execDialog(&dialog) == QDialog::Accepted)
        _dataXProvider.refreshGet(QStringLiteral("ClassTypesSave"), _dataXProvider.classTypes());
}

void Attendance_Manage::openDayPicker()
{
    // Closing the picker without a choice gives no value, and the current day stays.
    if (const std::optional<QDate> day = pickDate(this, _dataXProvider.attendanceDay(), Attendance_Provider::firstDay(),
                                                  Attendance_Provider::lastDay(), QStringLiteral("حدد تاريخ معين")))
        _dataXProvider.selectStartDate(*day);
}

void Attendance_Manage::openLectures()
{
    auto *sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("lectureSheet"));
    // Buttons remember a position in this list, and refreshGetCourses takes that same position.
    // Sorting or filtering the tiles would therefore select a different lecture.
    const QList<QVariantMap> lectures = _dataXProvider.courses();
    if (lectures.isEmpty()) {
        // With no lectures the sheet still opens and says so, instead of the button seeming to do
        // nothing.
        sheet->addLine(QStringLiteral("لاتوجد محاضرات"))->setAlignment(Qt::AlignCenter);
        sheet->open();
        return;
    }
    auto *scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setMaximumHeight(360);
    auto *tiles = new QWidget(scroll);
    tiles->setLayoutDirection(Qt::RightToLeft);
    auto *grid = new QGridLayout(tiles);
    // Tiles wrap across the sheet.
    const int columns = std::max(1, (width() - 60) / 220);
    for (int i = 0; i < lectures.size(); ++i) {
        const QVariantMap &lecture = lectures.at(i);
        auto *tile = new QFrame(tiles);
        tile->setStyleSheet(QStringLiteral("QFrame { background: rgba(255,255,255,25); border-radius: 10px; }"
                                           "QLabel { color: white; background: transparent; }"));
        auto *tileLayout = new QVBoxLayout(tile);
        auto *pickButton = new QPushButton(lecture.value(QStringLiteral("sub_title")).toString(), tile);
        pickButton->setObjectName(QStringLiteral("lecture_") + QString::number(i));
        pickButton->setProperty("raised", true);
        // Captures the index, not the lecture, which refers into a list local to this method. With
        // the sheet as context, the connection ends when the sheet is destroyed.
        connect(pickButton, &QPushButton::clicked, sheet, [this, sheet, i] {
            sheet->dismiss();
            _dataXProvider.refreshGetCourses(i);
        });
        tileLayout->addWidget(pickButton);
        tileLayout->addWidget(plainLabel(lecture.value(QStringLiteral("teacher")).toString(), tile));
        tileLayout->addWidget(plainLabel(lecturePeriod(lecture.value(QStringLiteral("date_start")).toString(),
                                                       lecture.value(QStringLiteral("date_end")).toString()),
                                         tile));
        tileLayout->addWidget(plainLabel(lecture.value(QStringLiteral("class_title")).toString() +
                                             QStringLiteral(" / ") +
                                             lecture.value(QStringLiteral("date_type")).toString() +
                                             QStringLiteral(" / ") + lecture.value(QStringLiteral("classT")).toString(),
                                         tile));
        // Times and class codes hold no Arabic letter: placed on the right like the names.
        for (QLabel *line : tile->findChildren<QLabel *>())
            line->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        // A page 1000 wide gives (1000 - 60) / 220 = 4 columns, so index 5 lands in row 1, column
        // 1. Below 280 the quotient is 0; the minimum of one column keeps these divisions valid.
        grid->addWidget(tile, i / columns, i % columns);
    }
    scroll->setWidget(tiles);
    sheet->content()->addWidget(scroll);
    sheet->open();
}

void Attendance_Manage::toggleCapture()
{
    // The switch itself is left to the provider, and the button's look follows in redraw. The test
    // after it only explains to the user that the choices or the lecture are still missing.
    _dataXProvider.refreshGet(QStringLiteral("qr"));
    if (!_dataXProvider.selectionMade() || _dataXProvider.courseId().isEmpty())
        showMessage(QStringLiteral("خصص البيانات اولاً"), this);
}

void Attendance_Manage::openOverview(const QString &mode)
{
    const Attendance_Provider &p = _dataXProvider;
    // The overview is tied to one lecture, so without a course id no screen is created.
    if (p.courseId().isEmpty()) {
        showMessage(QStringLiteral("اختر المحاضرة اولاً"), this);
        return;
    }
    auto *screen =
        new show_Attendance(p.totalStudent(), p.subTitle(), p.attendanceDay(), p.classTypes(), p.classLevel(),
                            p.classTitle(), p.study(), p.courseId(), p.attendanceDayText(), mode, p.coursePeriod());
    Route *route = SlideRightRoute(screen);
    // Only the present list reloads rows and totals when it closes; the other two modes come back
    // without a reload. The route can be null, hence the test before connecting.
    if (route && mode == QStringLiteral("الحضور")) {
        connect(route, &Route::closed, this, [this] {
            _dataXProvider.getData();
            _dataXProvider.getTotalStudent();
        });
    }
}

void Attendance_Manage::openManualEntry()
{
    const Attendance_Provider &p = _dataXProvider;
    // Checked first because the entry screen is built from these choices.
    if (!p.isReady()) {
        showMessage(QStringLiteral("حدد البيانات اولاً"), this);
        return;
    }
    Route *route = SlideRightRoute(
        new add_Attendance(p.classTypes(), p.classLevel(), p.study(), p.courseId(), p.attendanceDayText()));
    if (route) {
        // Students may have been recorded on that screen, so both the list and the counters are
        // read again once it closes.
        connect(route, &Route::closed, this, [this] {
            _dataXProvider.getData();
            _dataXProvider.getTotalStudent();
        });
    }
}

void Attendance_Manage::onCodeRead(const QString &code)
{
    // An empty read, or a code that arrives after capture has been switched off, is dropped before
    // it reaches the provider. Past this point qr_check runs even when the page is hidden;
    // visibility decides only whether the message appears.
    if (code.isEmpty() || !_dataXProvider.captureOn())
        return;
    // The store stays silent on a card nobody holds; the person at the reader must hear of it.
    if (_dataXProvider.qr_check(code).kind == AttendanceOutcome::UnknownCard && isVisible())
        showMessage(unknownCardMessage(code), this);
}

void Attendance_Manage::confirmDelete(const QVariantMap &row)
{
    // A sheet opened on a hidden page would ask about a row the user cannot see.
    if (!isVisible())
        return;
    // The sheet deletes the row it was opened for, even if a card read reloads the list meanwhile.
    AttendanceCards::openDeleteSheet(this, row,
                                     [this, row] { return _dataXProvider.DeleteAttendance_Code(Rows{row}, 0); });
}

void Attendance_Manage::playSound()
{
    // Created with the first sound and reused afterwards; the page owns it as its parent.
    if (!m_sound) {
        m_sound = new QSoundEffect(this);
        m_sound->setSource(QUrl(QStringLiteral("qrc:/sounds/Warrning.wav")));
    }
    m_sound->play();
}

} // namespace calvetra
