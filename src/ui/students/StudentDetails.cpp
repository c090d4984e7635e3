/*
 * Lays out one student's record as a scrolling page, built whole in the constructor from a copied
 * row. Small helpers put a placeholder where a value is absent and paint the icons, and the static
 * methods turn flags, dates and the study type into display text. section() makes a white box and
 * hands back the layout that addRow() fills, so a section is opened before its rows are added. The
 * first show starts an entrance animation. The app bar action opens a modal dialog whose choice
 * leads to another screen, and closing that screen brings the dialog back.
 */
#include "students/StudentDetails.h"

#include "common/AppBar.h"
#include "common/Dialogs.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "shell/ScreenLinks.h"
#include "shell/Theme.h"
#include "text/Formats.h"

#include <QDateTime>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace calvetra {

namespace {

// Stands for an absent value across the page; only the student's name has a placeholder of its
// own.
const QString kUnknown = QStringLiteral("غير محدد");
const QColor kGreen(0x43, 0xA0, 0x47);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kOrange(0xFB, 0x8C, 0x00);
const QColor kBlue(0x1E, 0x88, 0xE5);
// The neutral colour: the arrows of the options, and a fee or subscription whose value is absent
// or not one of the known numbers.
const QColor kGrey(0x75, 0x75, 0x75);

// An invalid value and a null one both count as missing. An empty string that is not null does
// not, so textOf() passes it on as blank.
bool missing(const Row &row, const QString &key)
{
    const QVariant value = row.value(key);
    return !value.isValid() || value.isNull();
}

// The code and the status dates are also missing when they hold the word "null" (the code when empty too).
bool missingText(const Row &row, const QString &key)
{
    return isNullText(row.value(key));
}

// For rows that stay on the page even without a value; rows that vanish are tested with
// missingText() by the caller.
QString textOf(const Row &row, const QString &key)
{
    return missing(row, key) ? kUnknown : row.value(key).toString();
}

// The small pictures of the sections and status cards, drawn in one colour.
QPixmap sectionIcon(const QString &name, const QColor &color, int size = 22)
{
    // Twice the pixels in each direction for sharp lines on dense screens: size 22 gives a 44 by
    // 44 pixmap. With the ratio of 2 set next, the painter still works in coordinates from 0 to
    // 22.
    QPixmap pixmap(QSize(size, size) * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap holds undefined pixels, so it has to be cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    // The shapes are placed in fractions of the side, so they scale with the size; the pen width
    // and corner radii stay fixed.
    const qreal s = size;
    if (name == QLatin1String("school")) {
        QPainterPath cap;
        cap.moveTo(s * 0.5, s * 0.2);
        cap.lineTo(s * 0.95, s * 0.4);
        cap.lineTo(s * 0.5, s * 0.6);
        cap.lineTo(s * 0.05, s * 0.4);
        cap.closeSubpath();
        p.drawPath(cap);
        p.drawLine(QPointF(s * 0.25, s * 0.5), QPointF(s * 0.25, s * 0.75));
        p.drawLine(QPointF(s * 0.75, s * 0.5), QPointF(s * 0.75, s * 0.75));
    } else if (name == QLatin1String("person")) {
        p.drawEllipse(QPointF(s * 0.5, s * 0.33), s * 0.18, s * 0.18);
        // Angles are in sixteenths of a degree, so this is the upper half of the ellipse, the
        // shoulders. Its box runs down to 1.18 of the side, past the pixmap, but the drawn half
        // ends at 0.88.
        p.drawArc(QRectF(s * 0.18, s * 0.58, s * 0.64, s * 0.6), 0, 180 * 16);
    } else if (name == QLatin1String("money")) {
        p.drawRoundedRect(QRectF(s * 0.08, s * 0.25, s * 0.84, s * 0.5), 3, 3);
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.12, s * 0.12);
    } else if (name == QLatin1String("card")) {
        p.drawRoundedRect(QRectF(s * 0.1, s * 0.22, s * 0.8, s * 0.56), 3, 3);
        p.drawLine(QPointF(s * 0.1, s * 0.4), QPointF(s * 0.9, s * 0.4));
    } else if (name == QLatin1String("phone")) {
        p.drawRoundedRect(QRectF(s * 0.3, s * 0.1, s * 0.4, s * 0.8), 3, 3);
        p.drawPoint(QPointF(s * 0.5, s * 0.78));
    } else if (name == QLatin1String("calendar")) {
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.2, s * 0.76, s * 0.68), 2, 2);
        p.drawLine(QPointF(s * 0.12, s * 0.4), QPointF(s * 0.88, s * 0.4));
        p.drawLine(QPointF(s * 0.32, s * 0.1), QPointF(s * 0.32, s * 0.28));
        p.drawLine(QPointF(s * 0.68, s * 0.1), QPointF(s * 0.68, s * 0.28));
    } else if (name == QLatin1String("settings")) {
        p.setBrush(color);
        // Eight teeth, 45 degrees apart, drawn around the centre. Saving and restoring gives each
        // tooth a fresh origin; without it the shifts and turns would add up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(s / 2, s / 2);
            p.rotate(i * 45);
            p.drawRect(QRectF(-s * 0.06, -s * 0.45, s * 0.12, s * 0.2));
            p.restore();
        }
        // The disc has a radius of 0.28 and the teeth start 0.25 from the centre, so their inner
        // ends are covered and the wheel looks like one piece.
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.28, s * 0.28);
        // The hub is painted white, not cut out, so it stays white on any background.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.1, s * 0.1);
    } else if (name == QLatin1String("arrow")) {
        // Points right; optionButton() mirrors it for its right-to-left row.
        p.drawLine(QPointF(s * 0.35, s * 0.2), QPointF(s * 0.65, s * 0.5));
        p.drawLine(QPointF(s * 0.65, s * 0.5), QPointF(s * 0.35, s * 0.8));
    } else {
        // A status: a ring with a check.
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.42, s * 0.42);
        p.drawLine(QPointF(s * 0.3, s * 0.52), QPointF(s * 0.45, s * 0.66));
        p.drawLine(QPointF(s * 0.45, s * 0.66), QPointF(s * 0.72, s * 0.36));
    }
    return pixmap;
}

// The label is fixed to the logical size of the picture, so a layout cannot stretch it.
QLabel *iconLabel(const QString &name, const QColor &color, QWidget *parent, int size = 22)
{
    auto *label = plainLabel(parent);
    label->setPixmap(sectionIcon(name, color, size));
    label->setFixedSize(size, size);
    return label;
}

// Gives #rrggbb for use in style sheets. Alpha is dropped, which is why the tinted option buttons
// write out rgba() instead.
QString colorName(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

// The circular picture of the header.
class Avatar : public QLabel
{
public:
    Avatar(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setFixedSize(96, 96);
        setAlignment(Qt::AlignCenter);
        QFont f = font();
        f.setPointSize(36);
        setFont(f);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The disc is painted first and the label's own text on top of it. The painter must be
        // ended before the base class paints, since a widget can have only one active painter at a
        // time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(QColor(0xED, 0xE7, 0xF6));
        // The 3 wide pen reaches 1.5 beyond the outline, so an inset of 2 keeps the whole ring
        // inside the widget.
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        p.end();
        QLabel::paintEvent(event);
    }
};

// An option of the options dialog: a tinted box with an icon, a bold label, a grey description and
// a forward arrow.
QPushButton *optionButton(const QString &label, const QString &description, const QString &icon, const QColor &color,
                          QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    // A push button takes its size hint from its own text and icon, both empty here, and not from
    // the layout inside it. Without a minimum height the labels would be squeezed.
    button->setMinimumHeight(64);
    QColor tint = color;
    tint.setAlpha(28);
    // Each arg() call replaces every occurrence of its marker, so the red, green and blue given
    // once serve the background, the border and the hover rule. For kGreen the resting background
    // becomes rgba(67, 160, 71, 28), and hovering raises the alpha to 60.
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgba(%1, %2, %3, %4); border: 1px solid "
                                         "rgba(%1, %2, %3, 60); border-radius: 12px; text-align: right; }"
                                         "QPushButton:hover { background: rgba(%1, %2, %3, 60); }")
                              .arg(tint.red())
                              .arg(tint.green())
                              .arg(tint.blue())
                              .arg(tint.alpha()));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(iconLabel(icon, color, button, 26));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *title = plainLabel(label, button);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *detail = plainLabel(description, button);
    detail->setStyleSheet(QStringLiteral("color: #757575;"));
    texts->addWidget(title);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    // Forward in a right-to-left dialog points left.
    QPixmap arrow = sectionIcon(QStringLiteral("arrow"), kGrey, 18);
    arrow = arrow.transformed(QTransform().scale(-1, 1));
    auto *arrowLabel = plainLabel(button);
    arrowLabel->setPixmap(arrow);
    row->addWidget(arrowLabel);
    // The labels cover most of the button, so they let the mouse through and clicks and hover land
    // on the button itself. This comes last because findChildren() sees only the labels that
    // already exist.
    for (QLabel *child : button->findChildren<QLabel *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

} // namespace

QList<StudentDetails::Status> StudentDetails::_getStudentStatuses(const Row &student)
{
    // The flags are independent, so up to three entries can come back: graduated and postponed
    // both set give those two, in that order. An entry carries the key of its date rather than the
    // date, and the constructor looks it up in the row.
    QList<Status> statuses;
    // Only a value that converts to 1 counts as set; an absent or null flag converts to 0.
    auto flag = [&student](const char *key) { return student.value(QLatin1String(key)).toInt() == 1; };
    if (flag("isGraduate"))
        statuses.append({QStringLiteral("متخرج"), QStringLiteral("تم إنهاء الدراسة بنجاح"),
                         QStringLiteral("graduateDate"), kGreen});
    if (flag("isLeft"))
        statuses.append(
            {QStringLiteral("منقطع عن الدراسة"), QStringLiteral("تم ترك الدراسة"), QStringLiteral("leftDate"), kRed});
    if (flag("isDeferred"))
        statuses.append({QStringLiteral("مؤجل الدراسة"), QStringLiteral("تم تأجيل الدراسة مؤقتاً"),
                         QStringLiteral("deferDate"), kOrange});
    if (statuses.isEmpty())
        statuses.append({QStringLiteral("طالب نشط"), QStringLiteral("مستمر في الدراسة بانتظام"), QString(), kBlue});
    return statuses;
}

QString StudentDetails::_formatDate(const QVariant &value)
{
    // Tested before parsing, so that a date never entered is told apart from one that cannot be
    // read.
    if (isNullText(value))
        return kUnknown;
    // The registration stamp is the column default, in UTC; the forms' dates are local. Either way the
    // day shown is the computer's own.
    const QDate date = localFromDatabase(value.toString()).date();
    if (!date.isValid())
        return QStringLiteral("تاريخ غير صحيح");
    // Day first, with leading zeros: 5 March 2024 becomes 05/03/2024.
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString StudentDetails::_getStudyTypeText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return kUnknown;
    // The two known shifts are spelled out as evening or morning study; any other text is shown as
    // stored.
    const QString text = value.toString();
    if (text == QStringLiteral("مسائي"))
        return QStringLiteral("دراسة مسائية");
    if (text == QStringLiteral("صباحي"))
        return QStringLiteral("دراسة صباحية");
    return text;
}

StudentDetails::StudentDetails(const Row &student, QWidget *parent)
    : QWidget(parent)
    , m_student(student)
{
    setObjectName(QStringLiteral("StudentDetails"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new AppBar(QStringLiteral("بيانات الطالب التفصيلية"), this);
    bar->centreTitle();
    // Taken as text once, and copied into the action's lambda, which runs long after the
    // constructor has returned.
    const QString studentId = m_student.value(QStringLiteral("stud_id")).toString();
    bar->addAction(AppBar::glyph(QStringLiteral("menu")), QStringLiteral("خيارات النظام"),
                   [this, studentId] { showOptionsDialog(studentId); })
        ->setObjectName(QStringLiteral("optionsButton"));
    layout->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    // The content follows the width of the viewport, so long values wrap and the horizontal scroll
    // bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created before buildHeader(), section() and addRow() are called, because all three use it as
    // the parent of their widgets. It has no parent itself until the scroll area takes it over at
    // the end.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("detailsContent"));
    m_content->setLayoutDirection(Qt::RightToLeft);
    // The selector names this one widget, so the grey does not spread to the boxes and labels
    // inside it.
    m_content->setStyleSheet(QStringLiteral("#detailsContent { background: #F5F5F7; }"));
    auto *body = new QVBoxLayout(m_content);
    body->setContentsMargins(16, 0, 16, 24);
    body->setSpacing(14);
    body->addWidget(buildHeader());

    const Row &s = m_student;
    // Each section() call points this at the layout of the new box, so the addRow() calls that
    // follow land in the section opened last.
    QVBoxLayout *rows = nullptr;

    body->addWidget(section(QStringLiteral("المعلومات الأكاديمية"), QStringLiteral("school"), &rows));
    addRow(rows, QStringLiteral("رقم الصف"), textOf(s, QStringLiteral("class_id")));
    addRow(rows, QStringLiteral("اسم الصف"), textOf(s, QStringLiteral("class")));
    addRow(rows, QStringLiteral("نوع الصف"), textOf(s, QStringLiteral("classType")));
    addRow(rows, QStringLiteral("نوع الدراسة"), _getStudyTypeText(s.value(QStringLiteral("study"))));
    addRow(rows, QStringLiteral("تاريخ التسجيل"), _formatDate(s.value(QStringLiteral("date"))));

    body->addWidget(section(QStringLiteral("المعلومات الشخصية"), QStringLiteral("person"), &rows));
    addRow(rows, QStringLiteral("الاسم الكامل"), textOf(s, QStringLiteral("stud_name")));
    addRow(rows, QStringLiteral("الجنس"), textOf(s, QStringLiteral("gender")));
    // The code has no placeholder: without one, the row is left out.
    if (!missingText(s, QStringLiteral("code")))
        addRow(rows, QStringLiteral("الكود"), s.value(QStringLiteral("code")).toString());

    // The fee status as stored: 0 due, 1 free, 2 paid.
    body->addWidget(section(QStringLiteral("المعلومات المالية"), QStringLiteral("money"), &rows));
    {
        const QVariant fee = s.value(QStringLiteral("isFree"));
        // These defaults remain for a null fee and for a number other than 0, 1 and 2.
        QString text = kUnknown;
        QColor color = kGrey;
        // Null has to be ruled out first, because toInt() turns it into 0 and it would read as a
        // fee that is due.
        if (!fee.isNull() && fee.isValid()) {
            switch (fee.toInt()) {
            case 0:
                text = QStringLiteral("مطلوب"), color = kOrange;
                break;
            case 1:
                text = QStringLiteral("مجاني"), color = kGreen;
                break;
            case 2:
                text = QStringLiteral("تم الدفع"), color = kBlue;
                break;
            default:
                break;
            }
        }
        addRow(rows, QStringLiteral("حالة الدفع"), text, color, true);
    }

    body->addWidget(section(QStringLiteral("الاشتراك"), QStringLiteral("card"), &rows));
    {
        const QVariant single = s.value(QStringLiteral("isSingle"));
        QString text = kUnknown;
        QColor color = kGrey;
        // Here too null would convert to 0 and pass for a group subscription, so it is excluded
        // before the comparison. A number other than 0 and 1 keeps the grey placeholder.
        if (!single.isNull() && single.isValid() && single.toInt() == 0)
            text = QStringLiteral("اشتراك جماعي"), color = kGreen;
        else if (!single.isNull() && single.isValid() && single.toInt() == 1)
            text = QStringLiteral("اشتراك فردي"), color = kOrange;
        addRow(rows, QStringLiteral("نوع الاشتراك"), text, color, true);
    }

    body->addWidget(section(QStringLiteral("معلومات الاتصال"), QStringLiteral("phone"), &rows));
    // A phone gets a row only when it holds more than spaces, so a student without phones shows
    // just the address, whose row is always there.
    for (const auto &[key, label] : {std::pair{QStringLiteral("phone1"), QStringLiteral("الهاتف الأول")},
                                     std::pair{QStringLiteral("phone2"), QStringLiteral("الهاتف الثاني")}}) {
        if (!missingText(s, key) && !s.value(key).toString().trimmed().isEmpty())
            addRow(rows, label, s.value(key).toString());
    }
    addRow(rows, QStringLiteral("العنوان"), textOf(s, QStringLiteral("address")));

    body->addWidget(section(QStringLiteral("حالة الطالب التفصيلية"), QStringLiteral("status"), &rows));
    for (const Status &status : _getStudentStatuses(s)) {
        auto *card = new QFrame(m_content);
        card->setObjectName(QStringLiteral("statusCard"));
        // lighter() raises the brightness and, once that is at its limit, lowers the saturation.
        // At 190 the status colour turns into a pale shade behind the title, which has the full
        // colour.
        card->setStyleSheet(QStringLiteral("#statusCard { background: %1; border-radius: 10px; }")
                                .arg(colorName(status.color.lighter(190))));
        auto *cardRow = new QHBoxLayout(card);
        cardRow->setContentsMargins(12, 10, 12, 10);
        cardRow->addWidget(iconLabel(QStringLiteral("status"), status.color, card, 28), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = plainLabel(status.title, card);
        title->setObjectName(QStringLiteral("statusTitle"));
        title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colorName(status.color)));
        texts->addWidget(title);
        texts->addWidget(plainLabel(status.description, card));
        // The active status has no date key and so no date line. A status that has a key but no
        // stored date still gets the line, with the placeholder.
        if (!status.dateKey.isEmpty()) {
            auto *date = plainLabel(QStringLiteral("التاريخ: ") + _formatDate(s.value(status.dateKey)), card);
            date->setObjectName(QStringLiteral("statusDate"));
            date->setStyleSheet(QStringLiteral("color: #616161;"));
            texts->addWidget(date);
        }
        cardRow->addLayout(texts, 1);
        rows->addWidget(card);
    }

    struct DateRow
    {
        QString key;
        QString label;
        QColor color;
    };

    const QList<DateRow> dates{{QStringLiteral("deferDate"), QStringLiteral("تاريخ التأجيل"), kOrange},
                               {QStringLiteral("leftDate"), QStringLiteral("تاريخ ترك الدراسة"), kRed},
                               {QStringLiteral("graduateDate"), QStringLiteral("تاريخ التخرج"), kGreen}};
    // The box comes with its heading, so a first pass checks that at least one date exists before
    // it is made. Only the dates are looked at, not the flags.
    bool anyDate = false;
    for (const DateRow &date : dates)
        anyDate = anyDate || !missingText(s, date.key);
    if (anyDate) {
        body->addWidget(section(QStringLiteral("التواريخ المهمة"), QStringLiteral("calendar"), &rows,
                                QStringLiteral("importantDates")));
        for (const DateRow &date : dates)
            if (!missingText(s, date.key))
                addRow(rows, date.label, _formatDate(s.value(date.key)), date.color);
    }
    // Takes up the spare height of a tall window, so the sections keep their own heights and stay
    // at the top.
    body->addStretch(1);

    // Called once the content has its layout, as QScrollArea requires for the widget to be
    // visible. The scroll area owns the content from here on.
    scroll->setWidget(m_content);
    layout->addWidget(scroll, 1);
}

QWidget *StudentDetails::buildHeader()
{
    auto *header = new QWidget(m_content);
    header->setObjectName(QStringLiteral("detailsHeader"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *banner = new QFrame(header);
    banner->setObjectName(QStringLiteral("detailsBanner"));
    banner->setFixedHeight(130);
    banner->setStyleSheet(
        QStringLiteral("#detailsBanner { border-bottom-left-radius: 24px; border-bottom-right-radius: 24px; "
                       "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(colorName(Theme::primary()), colorName(Theme::primary().lighter(140))));
    auto *bannerLayout = new QVBoxLayout(banner);
    // Only this exact text selects the man; any other value, or none, selects the woman.
    const bool male = m_student.value(QStringLiteral("gender")).toString() == QStringLiteral("ذكر");
    // Man or woman, zero-width joiner, graduation cap.
    const QString emoji =
        male ? QStringLiteral("\U0001F468\u200D\U0001F393") : QStringLiteral("\U0001F469\u200D\U0001F393");
    auto *avatar = new Avatar(emoji, banner);
    avatar->setObjectName(QStringLiteral("avatar"));
    bannerLayout->addWidget(avatar, 0, Qt::AlignCenter);
    column->addWidget(banner);

    auto *card = new QFrame(header);
    card->setObjectName(QStringLiteral("nameCard"));
    card->setStyleSheet(QStringLiteral("#nameCard { background: white; border-radius: 16px; }"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 12, 16, 12);
    const QVariant name = m_student.value(QStringLiteral("stud_name"));
    // An absent name gets wording of its own instead of the general placeholder, since it stands
    // here without a label to explain it.
    auto *nameLabel =
        plainLabel(name.isNull() || !name.isValid() ? QStringLiteral("اسم غير محدد") : name.toString(), card);
    nameLabel->setObjectName(QStringLiteral("studentName"));
    nameLabel->setAlignment(Qt::AlignCenter);
    nameLabel->setWordWrap(true);
    QFont big = nameLabel->font();
    big.setPointSize(17);
    big.setBold(true);
    nameLabel->setFont(big);
    cardLayout->addWidget(nameLabel);
    auto *number =
        plainLabel(QStringLiteral("رقم الطالب: ") + m_student.value(QStringLiteral("stud_id")).toString(), card);
    number->setObjectName(QStringLiteral("studentNumber"));
    number->setAlignment(Qt::AlignCenter);
    number->setStyleSheet(QStringLiteral("color: #616161;"));
    cardLayout->addWidget(number);
    auto *badges = new QHBoxLayout;
    // The stretch on either side keeps the badges centred, whether there is one or three.
    badges->addStretch(1);
    for (const Status &status : _getStudentStatuses(m_student)) {
        auto *badge = plainLabel(status.title, card);
        badge->setObjectName(QStringLiteral("statusBadge"));
        badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 2px 10px;")
                                 .arg(colorName(status.color)));
        badges->addWidget(badge);
    }
    badges->addStretch(1);
    cardLayout->addLayout(badges);
    column->addWidget(card);
    return header;
}

QWidget *StudentDetails::section(const QString &title, const QString &icon, QVBoxLayout **rows, const QString &name)
{
    // The box is not yet part of the page: the caller adds it to the body. The caller's pointer is
    // written without a check, so it must be a real one, and the layout it receives belongs to the
    // box. The name also goes into the style selector, so it has to be a plain identifier.
    auto *box = new QFrame(m_content);
    box->setObjectName(name);
    // Styled by its own name: a box named apart keeps the white of the others.
    box->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 14px; }").arg(name));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);
    auto *heading = new QHBoxLayout;
    heading->addWidget(iconLabel(icon, Theme::primary(), box));
    auto *label = plainLabel(title, box);
    label->setObjectName(QStringLiteral("sectionTitle"));
    QFont bold = label->font();
    bold.setPointSize(13);
    bold.setBold(true);
    label->setFont(bold);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(Theme::primary())));
    heading->addWidget(label, 1);
    layout->addLayout(heading);
    *rows = layout;
    return box;
}

void StudentDetails::addRow(QVBoxLayout *rows, const QString &label, const QString &value, const QColor &color,
                            bool bold)
{
    auto *row = new QHBoxLayout;
    // The labels start as children of m_content and move to the section's box when the row's
    // layout is added to it at the end.
    auto *name = plainLabel(label, m_content);
    name->setStyleSheet(QStringLiteral("color: #616161;") + (bold ? QStringLiteral("font-weight: bold;") : QString()));
    row->addWidget(name);
    row->addWidget(plainLabel(QStringLiteral(": "), m_content));
    auto *text = plainLabel(value, m_content);
    // The name is built from the label, so a single value can be found on the page by the caption
    // beside it.
    text->setObjectName(QStringLiteral("value:") + label);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QString style;
    // The default argument is an invalid colour, which adds no rule and leaves the value in the
    // normal text colour.
    if (color.isValid())
        style += QStringLiteral("color: %1;").arg(colorName(color));
    if (bold)
        style += QStringLiteral("font-weight: bold;");
    text->setStyleSheet(style);
    row->addWidget(text, 1);
    rows->addLayout(row);
}

void StudentDetails::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears, so the flag limits the animation to the
    // first one.
    if (!m_shown) {
        m_shown = true;
        fadeIn();
    }
}

void StudentDetails::fadeIn()
{
    // Fades in and rises into place together, then drops the effect so scrolling stays cheap.
    auto *effect = new QGraphicsOpacityEffect(m_content);
    // Made transparent before the effect is attached, so the page does not flash at full opacity
    // before the fade begins.
    effect->setOpacity(0);
    m_content->setGraphicsEffect(effect);
    auto *group = new QParallelAnimationGroup(this);
    auto *fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setDuration(1000);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    auto *rise = new QVariantAnimation(group);
    rise->setDuration(1000);
    rise->setStartValue(40);
    rise->setEndValue(0);
    rise->setEasingCurve(QEasingCurve::OutCubic);
    // The cast holds because the constructor gave m_content a QVBoxLayout; changing that layout's
    // type means changing this line.
    auto *body = static_cast<QVBoxLayout *>(m_content->layout());
    // Only the top margin moves, from 40 down to 0. The others repeat the constructor's 16, 16 and
    // 24 and must be changed together with them, or the page would jump.
    connect(rise, &QVariantAnimation::valueChanged, this,
            [body](const QVariant &value) { body->setContentsMargins(16, value.toInt(), 16, 24); });
    group->addAnimation(fade);
    group->addAnimation(rise);
    QPointer<QWidget> content = m_content;
    // Removing the effect also deletes it, as the widget owns it.
    connect(group, &QAbstractAnimation::finished, this, [content] {
        if (content)
            content->setGraphicsEffect(nullptr);
    });
    // The group deletes itself when it ends, taking both animations with it, so no pointer to it
    // is kept.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void StudentDetails::showOptionsDialog(const QString &studentId)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("optionsDialog"));
    dialog.setWindowTitle(QStringLiteral("خيارات النظام"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setMinimumWidth(420);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->addWidget(iconLabel(QStringLiteral("settings"), Theme::primary(), &dialog, 26));
    auto *title = plainLabel(QStringLiteral("خيارات النظام"), &dialog);
    QFont bold = title->font();
    bold.setPointSize(15);
    bold.setBold(true);
    title->setFont(bold);
    heading->addWidget(title, 1);
    layout->addLayout(heading);

    struct Option
    {
        const char *name;
        QString label;
        QString description;
        QString icon;
        QColor color;
        // A function rather than a finished widget, so only the screen that is chosen gets built.
        std::function<QWidget *()> screen;
    };

    const QList<Option> options{
        {"optionPay", QStringLiteral("عرض الدفوعات"), QStringLiteral("مراجعة جميع المدفوعات والمستحقات"),
         QStringLiteral("money"), kGreen, [studentId] { return ScreenLinks::pay(studentId); }},
        {"optionCycles", QStringLiteral("عرض الدورات"), QStringLiteral("إدارة الدورات"), QStringLiteral("school"),
         kBlue, [studentId] { return ScreenLinks::cyclesManagement({}, studentId); }},
        {"optionSubscriptions", QStringLiteral("عرض الاشتراكات"), QStringLiteral("إدارة الاشتراكات والعضويات"),
         QStringLiteral("card"), kOrange, [studentId] { return ScreenLinks::subscribeManagement(studentId); }},
        {"optionAttendance", QStringLiteral("عرض الحضور"), QStringLiteral("متابعة سجل الحضور والغياب"),
         QStringLiteral("calendar"), Theme::primary(),
         [studentId] { return ScreenLinks::studentAttendance(studentId); }},
    };
    // Keeps the options clear of QDialog's own results, 0 for rejected and 1 for accepted. The
    // second option ends the dialog with 101, which gives index 1 below; cancelling gives 0 - 100
    // = -100 and opens nothing.
    constexpr int kFirstOption = 100;
    for (int i = 0; i < options.size(); ++i) {
        const Option &option = options.at(i);
        QPushButton *button = optionButton(option.label, option.description, option.icon, option.color, &dialog);
        button->setObjectName(QLatin1String(option.name));
        // The index is copied because the loop moves on; the dialog can be held by reference, as
        // it lives until this method returns and the connection ends with it.
        connect(button, &QPushButton::clicked, &dialog, [&dialog, i] { dialog.done(kFirstOption + i); });
        layout->addWidget(button);
    }
    auto *cancel = new QPushButton(QStringLiteral("إلغاء"), &dialog);
    cancel->setObjectName(QStringLiteral("cancelOptions"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    layout->addWidget(cancel, 0, Qt::AlignLeft);

    const int chosen = execDialog(&dialog) - kFirstOption;
    if (chosen < 0 || chosen >= options.size())
        return;
    // The dialog stands over the window; it steps aside for the screen and comes back after it.
    Route *route = SlideRightRoute(options.at(chosen).screen());
    QPointer<StudentDetails> self = this;
    // Reopening waits for the next pass of the event loop, so the new dialog does not run inside
    // the route's closing signal. The page may be destroyed in between, hence the guarded pointer.
    // The cycle of dialog and screen goes on until the dialog is cancelled.
    connect(route, &Route::closed, this, [self, studentId] {
        QTimer::singleShot(0, self, [self, studentId] {
            if (self)
                self->showOptionsDialog(studentId);
        });
    });
}

} // namespace calvetra
