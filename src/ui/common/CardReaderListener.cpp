/*
 * Watches key releases across the whole application and gathers printable characters into a code,
 * which Enter hands over through codeRead(). A pause longer than kGapMs throws away what was
 * gathered, so slow typing does not pile up into a code. Keys are only observed, so the focused
 * widget still receives them.
 */
#include "common/CardReaderListener.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

namespace calvetra {

CardReaderListener::CardReaderListener(QObject *parent)
    : QObject(parent)
{
    static QElapsedTimer monotonic;
    // One steady clock serves all listeners, unaffected by changes to the system time.
    if (!monotonic.isValid())
        monotonic.start();
    m_clock = [] { return monotonic.elapsed(); };
    QCoreApplication::instance()->installEventFilter(this);
}

CardReaderListener::~CardReaderListener()
{
    // The application object may already be gone when a listener is destroyed late.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void CardReaderListener::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_buffer.clear();
    // -1 means no key yet, so a replacement clock must not return negative times.
    m_lastKey = -1;
}

void CardReaderListener::setClock(ClockFn clock)
{
    m_clock = std::move(clock);
}

bool CardReaderListener::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_enabled || event->type() != QEvent::KeyRelease || !watched->isWidgetType())
        return false;
    // A key release that nobody takes travels up to the parents; count it once.
    auto *widget = static_cast<QWidget *>(watched);
    if (event == m_lastEvent && m_lastReceiver && m_lastReceiver != widget && widget->isAncestorOf(m_lastReceiver))
        return false;
    m_lastEvent = event;
    m_lastReceiver = widget;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat())
        return false;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString text = key->text();
    // Keeps to printable Latin-1; Arabic letters are passed over and do not renew the gap.
    const bool character = text.size() == 1 && text.at(0).unicode() <= 255 && text.at(0).isPrint();
    if (!enter && !character)
        return false;

    const qint64 now = m_clock();
    // Applies to Enter too: pressed late or alone, it emits an empty code.
    if (m_lastKey >= 0 && now - m_lastKey > kGapMs)
        m_buffer.clear();
    m_lastKey = now;
    if (enter) {
        const QString code = m_buffer;
        // Emptied before the signal, so a slot that opens a dialog starts with a fresh buffer.
        m_buffer.clear();
        emit codeRead(code);
    } else {
        m_buffer.append(text);
    }
    return false;
}

QString unknownCardMessage(const QString &code)
{
    // The two marks isolate the code as left-to-right text, so the Arabic around it cannot reorder
    // its characters.
    return QStringLiteral("لا يوجد طالب بهذه البطاقة: \u2066") + code + QStringLiteral("\u2069");
}

} // namespace calvetra
