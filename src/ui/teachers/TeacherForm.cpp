/*
 * Builds the teacher input form and its busy view as two pages of one stack, and draws the small
 * field icons at run time. The constructor creates the fields through one helper, then the gender
 * choice and the button, and adds the pages in a fixed order. The form does not save anything: the
 * owning screen connects to the button, reads the fields and switches the pages around its
 * database call.
 */
#include "teachers/TeacherForm.h"

#include "common/AppBar.h"
#include "common/PlainLabel.h"
#include "shell/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// 48 pixels at a device pixel ratio of 2 give a drawing area of 24 by 24 units, so the icon
// coordinates run from 0 to 24 and stay sharp on dense screens. Without the fill the pixmap's
// contents would be undefined.
QPixmap canvas()
{
    QPixmap pixmap(48, 48);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Small line icons for the fields; the common glyphs have no person, phone or place.
QIcon fieldIcon(const QString &name)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::primary(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("person")) {
        p.drawEllipse(QPointF(12, 8), 4, 4);
        // QPainter counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // From 0 over 180 * 16 this is the upper half of the ellipse: shoulders rising from y 21
        // to 14.
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
    } else if (name == QLatin1String("phone")) {
        p.drawRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
        p.drawLine(QPointF(11, 18), QPointF(13, 18));
    } else if (name == QLatin1String("place")) {
        QPainterPath pin;
        pin.moveTo(12, 21);
        // Two mirrored curves run from the tip at (12, 21) up to (12, 3) and back, which closes
        // the outline.
        pin.cubicTo(4, 12, 5, 3, 12, 3);
        pin.cubicTo(19, 3, 20, 12, 12, 21);
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
    } else if (name == QLatin1String("work")) {
        p.drawRoundedRect(QRectF(3, 8, 18, 12), 2, 2);
        p.drawRect(QRectF(9, 4, 6, 4));
    } else {
        // A graduation cap.
        QPainterPath cap;
        cap.moveTo(2, 9);
        cap.lineTo(12, 4);
        cap.lineTo(22, 9);
        cap.lineTo(12, 14);
        cap.closeSubpath();
        p.drawPath(cap);
        p.drawLine(QPointF(6, 11), QPointF(6, 17));
        // Starting at 180 degrees, the half turn runs through the bottom, which gives the lower
        // half of the ellipse.
        p.drawArc(QRectF(6, 12, 12, 8), 180 * 16, 180 * 16);
    }
    return QIcon(pixmap);
}

} // namespace

TeacherForm::TeacherForm(const QString &buttonText, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_fields(new QWidget(m_stack))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    // Must be set before the first addField(), which appends to the layout it finds on m_fields.
    auto *layout = new QVBoxLayout(m_fields);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    m_name = addField(QStringLiteral("nameField"), QStringLiteral("اسم الاستاذ"), QStringLiteral("person"));
    m_phone = addField(QStringLiteral("phoneField"), QStringLiteral("الهاتف"), QStringLiteral("phone"));
    m_address = addField(QStringLiteral("addressField"), QStringLiteral("العنوان"), QStringLiteral("place"));
    m_specialty = addField(QStringLiteral("specialtyField"), QStringLiteral("التخصص"), QStringLiteral("work"));
    m_qualifications = addField(QStringLiteral("qualificationsField"), QStringLiteral("المؤهلات (سنه التخرج مثلا)"),
                                QStringLiteral("school"));

    auto *genderRow = new QHBoxLayout;
    genderRow->addStretch();
    m_gender = new QComboBox(m_fields);
    m_gender->setObjectName(QStringLiteral("genderBox"));
    // These texts are also the values: gender() returns the chosen one and setGender() searches
    // for it, so changing a word here would stop matching stored records.
    m_gender->addItems({QStringLiteral("ذكر"), QStringLiteral("أنثى")});
    m_gender->setMinimumWidth(120);
    genderRow->addWidget(m_gender);
    genderRow->addWidget(plainLabel(QStringLiteral("نوع الجنس"), m_fields));
    layout->addLayout(genderRow);

    m_button = new QPushButton(buttonText, m_fields);
    m_button->setObjectName(QStringLiteral("saveButton"));
    m_button->setProperty("raised", true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(42);
    layout->addSpacing(8);
    layout->addWidget(m_button);
    layout->addStretch();

    auto *busy = new QWidget(m_stack);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new ProgressIndicator(busy), 0, Qt::AlignCenter);
    // The order matters: the fields become page 0 and the indicator page 1, the indexes
    // setSaving() uses.
    m_stack->addWidget(m_fields);
    m_stack->addWidget(busy);
}

// Creates a line edit, appends it to the form and returns it. The parent widget owns it; the
// caller keeps only a pointer.
QLineEdit *TeacherForm::addField(const QString &objectName, const QString &hint, const QString &icon)
{
    auto *field = new QLineEdit(m_fields);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    // AlignAbsolute keeps the text on the right even in a right-to-left layout, where Qt would
    // otherwise mirror AlignRight to the left.
    field->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    field->setMinimumHeight(40);
    field->addAction(fieldIcon(icon), QLineEdit::TrailingPosition);
    m_fields->layout()->addWidget(field);
    return field;
}

QString TeacherForm::gender() const
{
    return m_gender->currentText();
}

// findText() gives -1 for a text that is not listed, an empty one included; the first entry is
// then selected, so the box is never left without a choice.
void TeacherForm::setGender(const QString &gender)
{
    const int index = m_gender->findText(gender);
    m_gender->setCurrentIndex(index >= 0 ? index : 0);
}

// Swapping the page also takes the fields and the button out of reach while the save runs. Their
// contents are kept.
void TeacherForm::setSaving(bool saving)
{
    m_stack->setCurrentIndex(saving ? 1 : 0);
}

} // namespace calvetra
