#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace calvetra {

class CardListView;
class ProgressIndicator;

// The students of a degree's class level with both phone numbers. "واتساب" opens a chat with the
// number; once the user confirms the marks went out, the number is recorded as sent and no longer
// offered. The floating button switches the degree's state; "حذف نهائياً" deletes the degree with
// its sendings and closes the screen.
class DegreeSend : public QWidget
{
    Q_OBJECT

public:
    // `index` is the degree's place in the degree list, whose row holds its state.
    DegreeSend(const QString &degreeId, const QString &title, int index, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void getData();
    void redraw();
    void sendWhatsApp(int row, int phone);
    void changeState();
    void deleteDegree();

    QString m_degreeId;
    int m_index;
    CardListView *m_list;
    ProgressIndicator *m_progress;
    QLabel *m_empty;
    QPushButton *m_state;
    ProgressIndicator *m_stateProgress;
};

} // namespace calvetra
