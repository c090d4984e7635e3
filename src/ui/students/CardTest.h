#pragma once

#include "db/Rows.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace calvetra {

class CardReaderListener;

// Shows whose a card is: the code the reader typed and the student holding it.
class CardTest : public QWidget
{
    Q_OBJECT

public:
    explicit CardTest(QWidget *parent = nullptr);

    bool isWaitingForCard() const { return m_waiting; }

    QString code() const { return m_code; }

    const Rows &foundRows() const { return m_found; }

private:
    void toggleWaiting();
    void qr_check(const QString &code);
    void refresh();

    bool m_waiting = false;
    bool m_lookingUp = false;
    QString m_code = QStringLiteral("null");
    Rows m_found;

    QPushButton *m_button;
    QWidget *m_waitingLine;
    QWidget *m_result;
    QLabel *m_details;
    QWidget *m_person;
    QLabel *m_avatar;
    CardReaderListener *m_reader;
};

} // namespace calvetra
