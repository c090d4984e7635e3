#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace calvetra {

class CardListView;
class ProgressIndicator;

// The degree list: one card per degree, newest first, with its state in colour. A card opens the
// sending screen of its degree; "+" opens the form of a new one. Both reload the list on return.
class Degree : public QWidget
{
    Q_OBJECT

public:
    explicit Degree(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void getData();
    void redraw();
    void openSend(int index);
    void openAdd();

    CardListView *m_list;
    ProgressIndicator *m_progress;
    QLabel *m_empty;
    QPushButton *m_add;
};

} // namespace calvetra
