#pragma once

#include <QString>
#include <QTime>
#include <QWidget>
#include <optional>

class QLineEdit;

namespace calvetra {

// A time of a course: a caption over a field that cannot be typed into; a click opens the time
// picker at the time shown and writes the chosen time back as 12-hour text ("3:05 PM").
class TimeField : public QWidget
{
    Q_OBJECT

public:
    TimeField(const QString &caption, const QString &hint, QWidget *parent);

    // Sets the time text. A text that cannot be read shows no time; it is still what text()
    // gives until a time is picked, so saving without picking keeps it.
    void setText(const QString &text);

    QString text() const { return m_text; }

    std::optional<QTime> time() const { return m_time; }

    QLineEdit *field() const { return m_field; }

    // Opens the time picker; cancelling changes nothing.
    void pick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
    QString m_text;
    std::optional<QTime> m_time;
};

} // namespace calvetra
