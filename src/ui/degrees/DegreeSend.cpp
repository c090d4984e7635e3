/*
 * Shows the students of one degree and drives sending over WhatsApp, switching the degree's state
 * and deleting it. The rows live in the shared holder behind providers::degree(): getData asks it
 * to load, its changed signal brings redraw, and clicks go back to it as writes. The holder has
 * one current degree id, so the screen sets its own before loading, switching or deleting, and
 * redraw ignores a holder set to another. The card delegate uses the same geometry for painting
 * and for clickable areas, and isSent and canSend decide both what is drawn and what may be sent.
 */
#include "degrees/DegreeSend.h"

#include "common/AppBar.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "common/Seams.h"
#include "degrees/DegreeStyle.h"
#include "state/Degree_Provider.h"
#include "state/Providers.h"
#include "text/Bidi.h"
#include "text/Formats.h"
#include "text/WhatsAppLink.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace calvetra {

namespace {

constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 28;

// The number as it can be dialled: a stored "null" or blank is no number at all.
QString phoneOf(const Row &row, int phone)
{
    // Only 1 selects the first number; every other value reads phone2.
    const QVariant value = row.value(phone == 1 ? QStringLiteral("phone1") : QStringLiteral("phone2"));
    // Trimming serves the blank test alone. The text is returned with any spaces it has, and
    // isSent compares it that way.
    return isNullText(value) || value.toString().trimmed().isEmpty() ? QString() : value.toString();
}

// Sent when this degree has a sending record whose number is the row's number as it is now.
bool isSent(const Row &row, int phone)
{
    // The suffix picks the columns of one phone, so 2 reads ds_id_phone2 and toNumber_phone2.
    const QString suffix = QString::number(phone);
    const QVariant id = row.value(QStringLiteral("ds_id_phone") + suffix);
    if (id.isNull())
        return false;
    const QVariant number = row.value(QStringLiteral("toNumber_phone") + suffix);
    const QString own = phoneOf(row, phone);
    // The texts must match exactly: a record for 111 stops counting once the row holds 222, and
    // the button is offered again.
    return !own.isEmpty() && !number.isNull() && number.toString() == own;
}

// The one gate for sending: buttons() offers by it, paintCard colours by it and sendWhatsApp
// checks it again.
bool canSend(const Row &row, int phone)
{
    return !phoneOf(row, phone).isEmpty() && !isSent(row, phone);
}

QPixmap sendIcon(const QColor &color)
{
    // 32 pixels at a ratio of 2 give an icon of 16 by 16 units that stays sharp on dense screens;
    // the path below is in those units.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined content until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plane;
    plane.moveTo(1.5, 2.5);
    plane.lineTo(14.5, 8);
    plane.lineTo(1.5, 13.5);
    // These three points cut the notch in the tail, with its tip at (9, 8).
    plane.lineTo(3, 9);
    plane.lineTo(9, 8);
    plane.lineTo(3, 7);
    plane.closeSubpath();
    p.fillPath(plane, color);
    return pixmap;
}

// A blue rosette with a white tick.
void paintVerified(QPainter *painter, const QRect &rect)
{
    painter->save();
    // QRectF gives the true middle: for 22 pixels starting at 0 that is 11, while QRect::center()
    // would give 10.
    const QPointF centre = QRectF(rect).center();
    const double outer = rect.height() / 2.0;
    QPainterPath badge;
    constexpr int kPoints = 10;
    // Twenty vertices, 18 degrees apart, alternate between the outer radius and 84 percent of it;
    // a 22 pixel rect gives 11 and 9.24. Subtracting a quarter turn puts the first tip at the top.
    for (int i = 0; i < kPoints * 2; ++i) {
        const double radius = i % 2 ? outer * 0.84 : outer;
        const double angle = std::numbers::pi * i / kPoints - std::numbers::pi / 2;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            badge.moveTo(point);
        else
            badge.lineTo(point);
    }
    badge.closeSubpath();
    painter->fillPath(badge, QColor(0x21, 0x96, 0xF3));
    painter->setPen(QPen(Qt::white, outer * 0.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    const double s = outer * 0.42;
    QPainterPath tick;
    tick.moveTo(centre.x() - s, centre.y());
    tick.lineTo(centre.x() - s * 0.25, centre.y() + s * 0.7);
    tick.lineTo(centre.x() + s, centre.y() - s * 0.6);
    painter->drawPath(tick);
    painter->restore();
}

// The student's name (and when phone 1 was sent, how long ago) over two phone lines, each with its
// "واتساب" button and, once sent, the verified mark.
class SendCardDelegate : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    // lineRect takes 8 pixels off the top and bottom and divides by three: (122 - 16) / 3 gives
    // lines of 35 pixels, which hold the 28 pixel buttons.
    int cardHeight(const Row &) const override { return 122; }

    static QRect lineRect(const QRect &rect, int line)
    {
        const QRect inner = rect.adjusted(16, 8, -16, -8);
        const int height = inner.height() / 3;
        return {inner.left(), inner.top() + line * height, inner.width(), height};
    }

    // The button follows the phone text, so its x differs from row to row. The text gets at most
    // half the line: on a card 400 wide the line is 368 and the text stops at 184. Painting and
    // hit-testing must pass metrics of the same font, or the clickable area moves away from the
    // drawn pill.
    static QRect buttonRect(const QRect &rect, const Row &row, int phone, const QFontMetrics &metrics)
    {
        const QRect line = lineRect(rect, phone);
        // Some slack: a mixed Arabic and digit line lays out a little wider than its advance.
        const int textWidth = qMin(metrics.horizontalAdvance(phoneText(row, phone)) + 16, line.width() / 2);
        return {line.left() + textWidth + 8, line.center().y() - kButtonHeight / 2 + 1, kButtonWidth, kButtonHeight};
    }

    static QString phoneText(const Row &row, int phone)
    {
        const QString number = phoneOf(row, phone);
        return QStringLiteral("رقم الهاتف ") + QString::number(phone) + QStringLiteral(": ") +
               (number.isEmpty() ? QStringLiteral("لا يوجد") : number);
    }

    // Returns an area only for a phone that can be sent, under the ids whatsapp1 and whatsapp2,
    // which the click handler in the constructor turns back into 1 and 2. A phone already sent
    // keeps a drawn pill but gets no area.
    QList<Button> buttons(const QRect &rect, const Row &row) const override
    {
        QList<Button> result;
        const QFontMetrics metrics(font());
        for (int phone = 1; phone <= 2; ++phone) {
            if (canSend(row, phone))
                result.append({QStringLiteral("whatsapp%1").arg(phone), buttonRect(rect, row, phone, metrics)});
        }
        return result;
    }

    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override
    {
        // The same font() as in buttons(), whatever font the painter arrives with, so the pills
        // land on their clickable areas.
        const QFont normal = font();
        painter->setFont(normal);
        paintCardBackground(painter, rect, Qt::white, hovered);
        QFont bold = normal;
        bold.setBold(true);

        const QRect first = lineRect(rect, 0);
        const QString ago =
            isSent(row, 1) ? convertToAgoFromDatabase(row.value(QStringLiteral("date_phone1")).toString()) : QString();
        // Reserves the width of the time plus a gap of 12, so a long name is elided before it
        // reaches the time. Without a time the name has the whole line.
        const int agoWidth = ago.isEmpty() ? 0 : QFontMetrics(normal).horizontalAdvance(ago) + 12;
        painter->setFont(bold);
        painter->setPen(Qt::black);
        const QRect nameBox = first.adjusted(0, 0, -agoWidth, 0);
        const QString name = QFontMetrics(bold).elidedText(QStringLiteral("اسم الطالب: ") +
                                                               row.value(QStringLiteral("fullname")).toString(),
                                                           Qt::ElideRight, nameBox.width());
        // AlignAbsolute keeps the name on the left even in a right-to-left layout; the direction
        // flag is chosen from the text itself.
        painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | readingDirectionFlag(name),
                          name);
        painter->setFont(normal);
        if (!ago.isEmpty()) {
            painter->setPen(QColor(0x75, 0x75, 0x75));
            painter->drawText(first, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, ago);
        }

        const QFontMetrics metrics(normal);
        for (int phone = 1; phone <= 2; ++phone) {
            const QRect line = lineRect(rect, phone);
            const QRect button = buttonRect(rect, row, phone, metrics);
            painter->setPen(QColor(0x42, 0x42, 0x42));
            // This width works out to the textWidth of buttonRect, so the text ends 8 pixels
            // before the button. A row without a number keeps the same room although no pill
            // follows.
            const QString phoneLine =
                metrics.elidedText(phoneText(row, phone), Qt::ElideRight, button.left() - 8 - line.left());
            painter->drawText(QRect(line.left(), line.top(), button.left() - 8 - line.left(), line.height()),
                              Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | readingDirectionFlag(phoneLine),
                              phoneLine);
            if (phoneOf(row, phone).isEmpty())
                continue;
            // The number is not empty at this point, so a disabled pill means it was already sent:
            // it turns grey and the mark is drawn beside it.
            const bool enabled = canSend(row, phone);
            const QColor colour = enabled ? QColor(0x25, 0xA2, 0x47) : QColor(0xBD, 0xBD, 0xBD);
            QPainterPath pill;
            pill.addRoundedRect(QRectF(button), button.height() / 2.0, button.height() / 2.0);
            painter->fillPath(pill, colour);
            const QRect icon(button.right() - 24, button.center().y() - 8, 16, 16);
            painter->drawPixmap(icon, sendIcon(Qt::white));
            painter->setPen(Qt::white);
            painter->drawText(button.adjusted(8, 0, -26, 0), Qt::AlignCenter, QStringLiteral("واتساب"));
            if (isSent(row, phone))
                paintVerified(painter, QRect(button.right() + 8, button.center().y() - 11, 22, 22));
        }
    }

private:
    // The list's font: painting and hit-testing measure the texts alike.
    QFont font() const
    {
        // The constructor of the screen passes the list as parent. Without a widget as parent the
        // default font is used.
        const auto *view = qobject_cast<const QWidget *>(parent());
        return view ? view->font() : QFont();
    }
};

} // namespace

DegreeSend::DegreeSend(const QString &degreeId, const QString &title, int index, QWidget *parent)
    : QWidget(parent)
    , m_degreeId(degreeId)
    , m_index(index)
    , m_list(new CardListView(this))
    , m_progress(new ProgressIndicator(this))
    , m_empty(plainLabel(QStringLiteral("لا يوجد بيانات"), this))
    , m_state(new QPushButton(this))
    , m_stateProgress(new ProgressIndicator(this, 40))
{
    setObjectName(QStringLiteral("DegreeSend"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("تسليم ") + title, this);
    QToolButton *remove = bar->addAction(AppBar::glyph(QStringLiteral("delete"), QColor(0xD3, 0x2F, 0x2F)),
                                         QStringLiteral("حذف نهائياً"), [this] { deleteDegree(); });
    remove->setObjectName(QStringLiteral("deleteDegreeButton"));
    remove->setText(QStringLiteral("حذف نهائياً"));
    remove->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addRefreshAction([this] { getData(); });
    layout->addWidget(bar);

    m_list->setObjectName(QStringLiteral("sendList"));
    m_list->setCardDelegate(new SendCardDelegate(m_list));
    m_progress->setObjectName(QStringLiteral("sendProgress"));
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    // These three take turns in the same space: redraw leaves just one of them visible.
    layout->addWidget(m_progress, 1);
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_list, 1);

    m_state->setObjectName(QStringLiteral("stateButton"));
    // The state button and its progress are not in the layout; resizeEvent places them by hand.
    m_state->setFixedSize(88, 88);
    m_state->setCursor(Qt::PointingHandCursor);
    m_stateProgress->setObjectName(QStringLiteral("stateProgress"));
    m_stateProgress->setFixedSize(56, 56);

    connect(m_state, &QPushButton::clicked, this, &DegreeSend::changeState);
    connect(m_list, &CardListView::buttonClicked, this,
            [this](const QString &id, int row) { sendWhatsApp(row, id == QLatin1String("whatsapp1") ? 1 : 2); });
    // With this as the context the connection ends with the screen, so the shared holder does not
    // call into a deleted widget.
    connect(&providers::degree(), &Degree_Provider::changed, this, &DegreeSend::redraw);

    // redraw returns early while the holder has another id, so the id must be in place before the
    // first load signals a change.
    providers::degree().setDegreeId(m_degreeId);
    getData();
    // Sets the first visibility even if loading signalled nothing, for instance because it threw.
    redraw();
}

void DegreeSend::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both floating widgets share one centre. At a width of 800 the 88 pixel button starts at 688
    // and the 56 pixel progress at 704, and both are centred on 732.
    m_state->move(width() - m_state->width() - 24, height() - m_state->height() - 24);
    m_stateProgress->move(width() - m_state->width() / 2 - 24 - m_stateProgress->width() / 2,
                          height() - m_state->height() / 2 - 24 - m_stateProgress->height() / 2);
    // Raised above the list, which fills the same corner.
    m_state->raise();
    m_stateProgress->raise();
}

void DegreeSend::getData()
{
    // The holder follows the screen on top: another degree's screen may have been opened since.
    providers::degree().setDegreeId(m_degreeId);
    // An exception is logged and goes no further, so a failed load does not break opening or
    // refreshing the screen.
    try {
        providers::degree().getDataDegreeSend();
    } catch (const std::exception &error) {
        qDebug().noquote() << QString::fromUtf8(error.what());
    }
}

void DegreeSend::redraw()
{
    const Degree_Provider &holder = providers::degree();
    // Another degree's sending list belongs to another screen.
    if (holder.degreeId() != m_degreeId)
        return;
    const bool loading = holder.isLoadingDegreeSend();
    const Rows &rows = holder.dataDegreeSend();
    // Equal rows leave the list untouched, so a change signal about other data does not disturb
    // it.
    if (m_list->rowModel()->rows() != rows)
        m_list->reloadInPlace(QStringLiteral("stud_id"), [this, &rows] { m_list->rowModel()->setRows(rows); });
    m_progress->setVisible(loading);
    m_empty->setVisible(!loading && rows.isEmpty());
    m_list->setVisible(!loading && !rows.isEmpty());

    const Rows &degrees = holder.dataDegree();
    // m_index must be this degree's place in dataDegree(), because the state is read by position
    // and not looked up by id.
    const bool known = m_index >= 0 && m_index < degrees.size();
    // An unknown degree counts as busy: its state cannot be shown or switched, so the progress
    // takes the button's place.
    const bool busy = holder.isUpdatingState() || loading || holder.isDeleting() || !known;
    m_state->setVisible(!busy);
    m_stateProgress->setVisible(busy);
    if (known) {
        const bool complete = degreeStyle::isComplete(degrees.at(m_index).value(QStringLiteral("state")));
        m_state->setText(degreeStyle::stateButtonText(complete));
        m_state->setStyleSheet(degreeStyle::fabStyle(degreeStyle::stateButtonColor(complete), m_state->width()));
    }
}

// Opens the chat first, then asks whether the message went out, and records the number only once
// the user confirms, since an opened chat does not prove that anything was sent.
void DegreeSend::sendWhatsApp(int row, int phone)
{
    const Rows &rows = providers::degree().dataDegreeSend();
    if (row < 0 || row >= rows.size())
        return;
    // A copy, because rows refers into the holder, whose content may change while the dialog is
    // open.
    const Row student = rows.at(row);
    if (!canSend(student, phone))
        return;
    const QString number = phoneOf(student, phone);
    const QUrl link = whatsAppChatLink(number);
    // The link is opened only when the system handles its scheme; if either step fails, the
    // browser is tried next.
    const bool inApp = UrlOpener::systemHandles(link.scheme()) && UrlOpener::open(link);
    if (!inApp) {
        // Without the application the same chat opens in the browser; with neither nothing was
        // sent, so nothing is asked or recorded.
        const QUrl web = whatsAppWebLink(number);
        if (!UrlOpener::open(web)) {
            qDebug().noquote() << QStringLiteral("Could not open ") + web.toString(QUrl::FullyEncoded);
            showMessage(QStringLiteral("تعذر فتح واتساب"), this);
            return;
        }
        showMessage(QStringLiteral("لا يوجد تطبيق واتساب على هذا الحاسوب، فُتحت المحادثة في المتصفح"), this);
    }
    const QString studentId = student.value(QStringLiteral("stud_id")).toString();
    ConfirmationDialog dialog(
        QStringLiteral("رسالة تأكيد"), QStringLiteral("هل انت متأكد من اكتمال ارسال الرسالة الى الرقم ؟"),
        QStringLiteral("تأكيد"),
        [this, studentId, number](QDialog *context) {
            // Records the number the chat was opened with, which isSent later compares with the
            // row. The dialog is accepted only after a successful save.
            if (providers::degree().addDegreeSend(studentId, m_degreeId, number))
                context->accept();
            else
                showMessage(QStringLiteral("لم يتم حفظ بنجاح"), this);
        },
        this);
    execDialog(&dialog);
}

void DegreeSend::changeState()
{
    const Rows &degrees = providers::degree().dataDegree();
    if (m_index < 0 || m_index >= degrees.size())
        return;
    const bool complete = degreeStyle::isComplete(degrees.at(m_index).value(QStringLiteral("state")));
    // updateStateDegree is given only the new state and the index, so the holder must point at
    // this degree first.
    providers::degree().setDegreeId(m_degreeId);
    // State 1 goes back to 0, and anything else, null included, becomes 1.
    if (!providers::degree().updateStateDegree(complete ? 0 : 1, m_index))
        showMessage(QStringLiteral("لم يتم حفظ بنجاح"), this);
}

void DegreeSend::deleteDegree()
{
    bool deleted = false;
    // Tells a cancelled dialog, which needs no message, from a deletion that was attempted and
    // failed.
    bool tried = false;
    ConfirmationDialog dialog(
        QStringLiteral("رسالة تأكيد"), QStringLiteral("هل انت متأكد من حذف كل الدرجات نهائيا ؟"), QStringLiteral("حذف"),
        [this, &deleted, &tried](QDialog *context) {
            providers::degree().setDegreeId(m_degreeId);
            tried = true;
            deleted = providers::degree().deleteDegree();
            // Accepted whatever the outcome; success and failure are handled after execDialog has
            // returned.
            context->accept();
        },
        this);
    execDialog(&dialog);
    if (!tried)
        return;
    if (deleted)
        closeScreen(this);
    else
        showMessage(QStringLiteral("لم يتم حذف بنجاح"), this);
}

} // namespace calvetra
