#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace calvetra {

// The floating popup near the bottom of the window: the message in white bold on the primary colour
// and "موافق". It never sits over a button of the screen (it moves up above them), and it stays
// until "موافق" is pressed, another message replaces it, or the user moves to another screen.
class MessagePopup : public QWidget
{
    Q_OBJECT

public:
    MessagePopup(const QString &message, QWidget *host);

    QString text() const;

    // The popup shown now, or nullptr.
    static MessagePopup *current();

    // The user is leaving the screen: the popup goes, unless it was shown by the very action that
    // moves on (a save that closes its form reports on the screen below).
    static void dismissStale();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QLabel *m_label;
    bool m_fresh = true;
};

// Shows `message` over the window that holds `screen`, replacing the popup shown before at once.
void showMessage(const QString &message, QWidget *screen);

} // namespace calvetra
