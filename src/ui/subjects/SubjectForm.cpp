/*
 * Builds the shared title form as a stack of two pages, one with the field and button and one with
 * a progress indicator. It saves nothing itself: the owning screen connects to button() and
 * title(), and calls setSaving() around its database work.
 */
#include "subjects/SubjectForm.h"

#include "common/AppBar.h"
#include "shell/Theme.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// An open book.
QIcon bookIcon()
{
    // 48 device pixels at ratio 2 give a 24 by 24 drawing area, so the coordinates below run from
    // 3 to 21.
    QPixmap pixmap(48, 48);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::primary(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(12, 6), QPointF(12, 20));
    // The pages mirror each other around the spine at x = 12: their outer edges at 3 and 21 are
    // both 9 away.
    p.drawPolyline(QPolygonF({QPointF(12, 6), QPointF(3, 4), QPointF(3, 18), QPointF(12, 20)}));
    p.drawPolyline(QPolygonF({QPointF(12, 6), QPointF(21, 4), QPointF(21, 18), QPointF(12, 20)}));
    return QIcon(pixmap);
}

} // namespace

SubjectForm::SubjectForm(const QString &hint, const QString &buttonText, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    auto *fields = new QWidget(m_stack);
    auto *layout = new QVBoxLayout(fields);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    m_title = new QLineEdit(fields);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setPlaceholderText(hint);
    // AlignAbsolute keeps the text on the right even in a right-to-left layout, where Qt would
    // otherwise swap the sides.
    m_title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    m_title->setMinimumHeight(40);
    m_title->addAction(bookIcon(), QLineEdit::TrailingPosition);
    layout->addWidget(m_title);
    m_button = new QPushButton(buttonText, fields);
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
    // The order of these two calls fixes the indexes setSaving relies on: 0 for the fields, 1 for
    // the indicator.
    m_stack->addWidget(fields);
    m_stack->addWidget(busy);
}

void SubjectForm::setSaving(bool saving)
{
    m_stack->setCurrentIndex(saving ? 1 : 0);
}

} // namespace calvetra
