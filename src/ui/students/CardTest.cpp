/*
 * Lets the user scan a card and see whose it is. The button switches waiting on; while it is on, a
 * code from CardReaderListener goes to qr_check, which looks the student up, stores the code and
 * the rows and ends the waiting. The handlers change the state fields first and then call refresh,
 * which sets the button, the waiting line and the result area from them. New state should follow
 * the same path, so that widgets and fields agree.
 */
#include "students/CardTest.h"

#include "common/AppBar.h"
#include "common/CardReaderListener.h"
#include "common/LottieWidget.h"
#include "common/MessagePopup.h"
#include "common/PlainLabel.h"
#include "db/DatabaseManager.h"
#include "students/StudentCardDelegate.h"
#include "students/StudentIcons.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace calvetra {

namespace {
const QColor kTeal(0x00, 0x96, 0x88);

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}
// The registration stamp is UTC in the file; the desk reads its own clock.
QString localStamp(const QString &stamp)
{
    // A stamp that cannot be read as a date is shown as it was passed in.
    const QDateTime at = localFromDatabase(stamp);
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : stamp;
}

} // namespace

CardTest::CardTest(QWidget *parent)
    : QWidget(parent)
    , m_reader(new CardReaderListener(this))
{
    setObjectName(QStringLiteral("CardTest"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBar(QStringLiteral("أختبار الهويات"), this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto *page = new QWidget(scroll);
    auto *centre = new QHBoxLayout(page);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 16, 0, 24);
    column->setSpacing(10);
    centre->addStretch(1);
    centre->addLayout(column, 3);
    centre->addStretch(1);

    m_button = new QPushButton(QStringLiteral("قراءة البطاقة"), page);
    m_button->setObjectName(QStringLiteral("cardButton"));
    m_button->setMinimumHeight(42);
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QPushButton::clicked, this, &CardTest::toggleWaiting);
    column->addWidget(m_button);

    m_waitingLine = new QWidget(page);
    m_waitingLine->setObjectName(QStringLiteral("cardWaiting"));
    auto *waiting = new QHBoxLayout(m_waitingLine);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->addStretch(1);
    waiting->addWidget(plainLabel(QStringLiteral("يرجى ادخال بطاقة الطالب"), m_waitingLine));
    waiting->addWidget(new ProgressIndicator(m_waitingLine, 22, kTeal));
    waiting->addStretch(1);
    column->addWidget(m_waitingLine);

    auto *animation = new LottieWidget(QStringLiteral(":/assets/images/Animation/card_Reader.json"), page);
    animation->setObjectName(QStringLiteral("cardAnimation"));
    animation->setFixedSize(220, 220);
    column->addWidget(animation, 0, Qt::AlignHCenter);

    // Holds both the text and the person block, so refresh can hide the two at once.
    m_result = new QWidget(page);
    m_result->setObjectName(QStringLiteral("cardResult"));
    auto *result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    m_details = plainLabel(m_result);
    m_details->setObjectName(QStringLiteral("cardDetails"));
    // AlignAbsolute keeps the text at the right edge whatever the layout direction.
    m_details->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details->setWordWrap(true);
    // Names and phone numbers come from the database, so angle brackets in them must show as typed
    // and not be read as markup.
    m_details->setTextFormat(Qt::PlainText);
    result->addWidget(m_details);
    // The student's picture between dividers, only when the card is someone's.
    m_person = new QWidget(m_result);
    auto *person = new QVBoxLayout(m_person);
    person->setContentsMargins(0, 0, 0, 0);
    person->addWidget(divider(m_person));
    m_avatar = plainLabel(m_person);
    person->addWidget(m_avatar, 0, Qt::AlignHCenter);
    person->addWidget(divider(m_person));
    result->addWidget(m_person);
    column->addWidget(m_result);
    column->addStretch(1);
    scroll->setWidget(page);

    // Codes that arrive while the screen is not waiting are dropped, and so are empty ones. A
    // successful lookup ends the waiting, so the next card needs another press of the button.
    connect(m_reader, &CardReaderListener::codeRead, this, [this](const QString &code) {
        if (m_waiting && !code.isEmpty())
            qr_check(code);
    });
    // Sets the first state: the waiting line and the result area stay hidden until there is
    // something to show.
    refresh();
}

// A second press stops the waiting without a card. The last result stays on screen, since m_code
// and m_found are not touched.
void CardTest::toggleWaiting()
{
    m_waiting = !m_waiting;
    // Keeps the reader's Enter from pressing a focused button by accident.
    if (m_waiting)
        setFocus();
    refresh();
}

void CardTest::qr_check(const QString &code)
{
    m_lookingUp = true;
    try {
        // The lookup comes first in the block because it can throw: m_waiting and m_code change
        // only once it has returned, so the code shown belongs to the rows in m_found.
        m_found = DatabaseManager::instance().getStudentByCode(code);
        m_waiting = false;
        m_code = code;
    } catch (const std::exception &) {
        // The rows stay as they were and the screen keeps waiting for a card.
        m_lookingUp = false;
        refresh();
        return;
    }
    // Must be cleared before refresh, which hides the result while it is set.
    m_lookingUp = false;
    // The screen is updated before the message about an unknown card, so the code read is already
    // in place when the message is raised.
    refresh();
    if (m_found.isEmpty())
        showMessage(unknownCardMessage(code), this);
}

void CardTest::refresh()
{
    m_button->setStyleSheet(
        m_waiting ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; }")
                        .arg(kTeal.name())
                  : QString());
    m_button->setIcon(StudentIcons::icon(QStringLiteral("scanner"), m_waiting ? Qt::white : Qt::black));
    m_waitingLine->setVisible(m_waiting);
    // The code read is always shown, so a reader that types something unexpected can be seen.
    const bool read = m_code != QStringLiteral("null");
    m_result->setVisible(!m_lookingUp && read);
    m_person->setVisible(!m_found.isEmpty());
    // This also covers a code that nobody holds: only the number line is written. The avatar keeps
    // its earlier picture, out of sight because m_person is hidden.
    if (m_found.isEmpty()) {
        m_details->setText(QStringLiteral("رقم البطاقة : ") + m_code);
        return;
    }
    // Only the first row is shown if several match.
    const Row &row = m_found.first();
    const QList<std::pair<QString, QString>> lines = {
        {QStringLiteral("رقم البطاقة : "), m_code},
        {QStringLiteral("رقم الطالب : "), row.value(QStringLiteral("stud_id")).toString()},
        {QStringLiteral("الاسم : "), row.value(QStringLiteral("fullname")).toString()},
        {QStringLiteral("الجنس : "), row.value(QStringLiteral("gender")).toString()},
        {QStringLiteral("الهاتف الاول : "), students::text(row, "phone1")},
        {QStringLiteral("الهاتف الثاني : "), students::text(row, "phone2")},
        {QStringLiteral("الصف : "), row.value(QStringLiteral("class")).toString()},
        {QStringLiteral("تاريخ الاضافة : "), localStamp(row.value(QStringLiteral("date")).toString())},
    };
    QStringList text;
    for (const auto &[label, value] : lines)
        text << label + isolateAuto(value); // a Latin name or a date keeps its place after its label
    m_details->setText(text.join(QLatin1Char('\n')));
    m_avatar->setPixmap(students::avatar(row.value(QStringLiteral("gender")).toString(), 90));
}

} // namespace calvetra
