/*
 * Shows a course time in a read-only line and lets a click replace it through the time picker. The
 * raw text and the parsed time are kept side by side, and setText() is where both change, together
 * with what is displayed. A click reaches eventFilter(), which calls pick(), and a picked time
 * goes back through setText().
 */
#include "courses/TimeField.h"

#include "common/Pickers.h"
#include "common/Dialogs.h"
#include "common/PlainLabel.h"
#include "shell/Theme.h"
#include "text/Formats.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace calvetra {

namespace {

QIcon timerIcon()
{
    // 48 real pixels at a ratio of 2 give a 24 by 24 drawing area, so the coordinates below run
    // from 0 to 24.
    QPixmap pixmap(48, 48);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::primary(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawEllipse(QPointF(12, 13.5), 8, 8);
    p.drawLine(QPointF(12, 13.5), QPointF(12, 9));
    p.drawLine(QPointF(12, 13.5), QPointF(15, 15));
    p.drawLine(QPointF(10, 2.5), QPointF(14, 2.5));
    return QIcon(pixmap);
}

} // namespace

TimeField::TimeField(const QString &caption, const QString &hint, QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *label = plainLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: #616161;"));
    layout->addWidget(label);
    m_field->setReadOnly(true);
    m_field->setPlaceholderText(hint);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setMinimumHeight(40);
    m_field->setCursor(Qt::PointingHandCursor);
    m_field->setFocusPolicy(Qt::NoFocus);
    m_field->addAction(timerIcon(), QLineEdit::TrailingPosition);
    // Mouse events go to the line edit and not to this widget, so without the filter a click would
    // never reach pick().
    m_field->installEventFilter(this);
    layout->addWidget(m_field);
}

void TimeField::setText(const QString &text)
{
    m_text = text;
    m_time = parse12HourTime(text);
    m_field->setText(m_time ? text : QString());
}

// The picker starts at 8:00 when no readable time is held. A cancelled picker returns no value, so
// setText() is skipped.
void TimeField::pick()
{
    if (const std::optional<QTime> picked =
            pickTime(window(), m_time.value_or(QTime(8, 0)), m_field->placeholderText()))
        setText(convertTo12HourFormat(*picked));
}

// Reacts to the left button's release and consumes it; other events take their normal way.
bool TimeField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        pick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace calvetra
