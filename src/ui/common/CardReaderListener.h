#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <functional>

namespace calvetra {

// Listens to every key release of the application while it exists and is enabled, whatever has
// the focus. Characters that follow each other within 200 ms are gathered; Enter hands them over
// as one code. Typing by hand, slower than that, never forms a code.
class CardReaderListener : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kGapMs = 200;

    explicit CardReaderListener(QObject *parent = nullptr);
    ~CardReaderListener() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Milliseconds of a monotonic clock; tests replace it to type fast or slow.
    using ClockFn = std::function<qint64()>;
    void setClock(ClockFn clock);

signals:
    // The gathered characters on Enter (possibly empty).
    void codeRead(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_buffer;
    const QEvent *m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
    qint64 m_lastKey = -1;
    bool m_enabled = true;
    ClockFn m_clock;
};

// What a screen says when a card read matches no student: short, with the code read (kept left to
// right inside the Arabic sentence).
QString unknownCardMessage(const QString &code);

} // namespace calvetra
