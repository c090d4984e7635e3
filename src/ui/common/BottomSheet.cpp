/*
 * Lays a dimmed sheet over a screen's route, or over its window when it has none, with a panel at
 * the bottom edge. The caller builds the sheet, fills it through the add methods, then calls
 * open(), which places the panel and slides it up. A press outside the panel leads to dismiss(),
 * which also destroys the sheet.
 */
#include "common/BottomSheet.h"

#include "common/Navigator.h"
#include "common/PlainLabel.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {
QWidget *hostFor(QWidget *screen)
{
    if (Route *route = Route::of(screen))
        return route;
    return screen->window();
}
} // namespace

BottomSheet::BottomSheet(QWidget *screen)
    : QWidget(hostFor(screen))
    , m_panel(new QWidget(this))
    , m_content(nullptr)
{
    setObjectName(QStringLiteral("BottomSheet"));
    m_panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    m_panel->setStyleSheet(QStringLiteral(
        "#bottomSheetPanel { background: rgba(33, 33, 33, 225); border-top-left-radius: 18px;"
        " border-top-right-radius: 18px; }"
        "#bottomSheetPanel QLabel { color: white; }"
        "#bottomSheetPanel QFrame[divider=\"true\"] { background: rgba(255,255,255,70); }"));
    auto *outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(24, 10, 24, 18);
    outer->setSpacing(8);
    auto *handle = new QFrame(m_panel);
    handle->setFixedSize(40, 5);
    handle->setStyleSheet(QStringLiteral("background: rgba(255,255,255,120); border-radius: 2px;"));
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    m_content = new QVBoxLayout;
    m_content->setSpacing(6);
    outer->addLayout(m_content);
    // The sheet is not in a layout of its host, so it watches the host's resize events to keep
    // covering it.
    parentWidget()->installEventFilter(this);
    hide();
}

QLabel *BottomSheet::addLine(const QString &text)
{
    auto *label = plainLabel(text, m_panel);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_content->addWidget(label);
    return label;
}

void BottomSheet::addDivider()
{
    auto *line = new QFrame(m_panel);
    // The panel's style sheet selects dividers by this property, which keeps the handle, also a
    // QFrame, out of that rule.
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    m_content->addWidget(line);
}

QPushButton *BottomSheet::addButton(const QString &text, const QIcon &icon)
{
    auto *button = new QPushButton(icon, text, m_panel);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("raised", true);
    m_content->addWidget(button);
    return button;
}

QLabel *BottomSheet::addCaption(const QString &text)
{
    auto *label = addLine(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,170);"));
    return label;
}

void BottomSheet::open()
{
    // Must come first: the animation takes its end position, its x and the sheet's height from the
    // geometry set here.
    place();
    show();
    raise();
    if (!Navigator::animationsEnabled())
        return;
    auto *slide = new QPropertyAnimation(m_panel, "pos", m_panel);
    slide->setDuration(250);
    // Starts just below the sheet's lower edge, so the panel rises into view.
    slide->setStartValue(QPoint(m_panel->x(), height()));
    slide->setEndValue(m_panel->pos());
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void BottomSheet::dismiss()
{
    // Listeners of closed() find the sheet hidden but still alive. Deletion waits for the event
    // loop, so this may run from the sheet's own mouse handler; pointers to the sheet must not be
    // kept afterwards.
    hide();
    emit closed();
    deleteLater();
}

BottomSheet *BottomSheet::openOn(const QWidget *screen)
{
    QWidget *host = hostFor(const_cast<QWidget *>(screen));
    // Sheets are direct children of their host, so a deeper search is not needed. One that is
    // still being filled, or dismissed and awaiting deletion, is hidden and does not count.
    for (BottomSheet *sheet : host->findChildren<BottomSheet *>(Qt::FindDirectChildrenOnly)) {
        if (sheet->isVisible())
            return sheet;
    }
    return nullptr;
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden sheet is skipped because open() places it anyway. The event is only observed and
    // still reaches the host.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::place()
{
    QWidget *host = parentWidget();
    setGeometry(host->rect());
    const int width = qMin(host->width(), 680);
    m_panel->setFixedWidth(width);
    m_panel->adjustSize();
    // In a host of 1000 by 800 the panel is 680 wide at x = 160. A hint of 300 puts it at y = 500,
    // and a taller one is capped at 720, so a strip of the dimmed area stays free above it.
    const int height = qMin(m_panel->sizeHint().height(), host->height() * 9 / 10);
    m_panel->setGeometry((host->width() - width) / 2, host->height() - height, width, height);
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    // The panel is a child, so its geometry and the press position share the sheet's coordinates.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 80));
}

} // namespace calvetra
