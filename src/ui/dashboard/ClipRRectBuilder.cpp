/*
 * Paints a coloured tile with a label above a value. The texts and the colour are kept as members
 * and everything else is worked out anew in paintEvent(), so a new value needs only a repaint. The
 * tile's size never follows its texts; long texts are shortened, shrunk or wrapped to fit instead.
 */
#include "dashboard/ClipRRectBuilder.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace calvetra {

namespace {
constexpr int kValuePoints = 18;
constexpr int kSmallestValuePoints = 11;
} // namespace

ClipRRectBuilder::ClipRRectBuilder(const QColor &color, const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_label(label)
    , m_value(value)
{
    // The width can stretch up to 190; the height is pinned to 90 from both sides by
    // setFixedHeight().
    setMaximumSize(190, 90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(90);
}

void ClipRRectBuilder::setValue(const QString &value)
{
    m_value = value;
    update();
}

void ClipRRectBuilder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Large corners on one diagonal, small ones on the other.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal big = 28;
    const qreal small = 6;
    QPainterPath path;
    // Runs clockwise from the top edge. Each quadTo() bends towards the box's own corner, so top
    // left and bottom right get the large curve and the other two the small one.
    path.moveTo(box.left() + big, box.top());
    path.lineTo(box.right() - small, box.top());
    path.quadTo(box.topRight(), QPointF(box.right(), box.top() + small));
    path.lineTo(box.right(), box.bottom() - big);
    path.quadTo(box.bottomRight(), QPointF(box.right() - big, box.bottom()));
    path.lineTo(box.left() + small, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - small));
    path.lineTo(box.left(), box.top() + big);
    path.quadTo(box.topLeft(), QPointF(box.left() + big, box.top()));
    path.closeSubpath();

    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, m_color.lighter(135));
    gradient.setColorAt(1, m_color);
    painter.fillPath(path, gradient);

    painter.setPen(Qt::white);
    const QRectF inner = box.adjusted(10, 6, -10, -6);
    QFont labelFont = font();
    labelFont.setPointSize(10);
    labelFont.setWeight(QFont::Black);
    painter.setFont(labelFont);
    // The label takes 45 % of the inner height and the value the rest: of 74 pixels, 33.3 and
    // 40.7.
    const QRectF labelRect(inner.left(), inner.top(), inner.width(), inner.height() * 0.45);
    painter.drawText(labelRect, Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_label, Qt::ElideRight, int(labelRect.width())));

    // A figure in several currencies is longer: smaller type first, then a second line.
    QFont valueFont = font();
    valueFont.setWeight(QFont::Light);
    const QRectF valueRect(inner.left(), labelRect.bottom(), inner.width(), inner.height() - labelRect.height());
    int size = kValuePoints;
    // Sizes 18 to 12 are measured and the first that fits wins. If none does, the loop ends at 11
    // without measuring it.
    for (; size > kSmallestValuePoints; --size) {
        valueFont.setPointSize(size);
        if (QFontMetricsF(valueFont).horizontalAdvance(m_value) <= valueRect.width())
            break;
    }
    valueFont.setPointSize(size);
    painter.setFont(valueFont);
    // Measured again because 11 points may still be too wide; only then is the value wrapped.
    if (painter.fontMetrics().horizontalAdvance(m_value) <= valueRect.width())
        painter.drawText(valueRect, Qt::AlignCenter | Qt::TextSingleLine, m_value);
    else
        painter.drawText(valueRect, Qt::AlignCenter | Qt::TextWordWrap, m_value);
}

} // namespace calvetra
