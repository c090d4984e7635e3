#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace calvetra {

// The floating popup at the bottom of the window: the message in white bold on the primary colour
// and "موافق". It stays until "موافق" is pressed or another message replaces it.
class MessagePopup : public QWidget
{
    Q_OBJECT

public:
    MessagePopup(const QString &message, QWidget *host);

    QString text() const;

    // The popup shown now, or nullptr.
    static MessagePopup *current();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QLabel *m_label;
};

// Shows `message` over the window that holds `screen`, replacing the popup shown before at once.
void showMessage(const QString &message, QWidget *screen);

} // namespace calvetra
