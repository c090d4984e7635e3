#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace calvetra {

// The one bottom sheet of the program: a panel with a drag handle rising from the bottom edge of
// the screen's route, dark and translucent with white text, over a shade that closes it when
// clicked. Screens fill it with lines, dividers and buttons, then open() it. A screen pushed from
// the sheet covers it; the sheet is still open when the user comes back.
class BottomSheet : public QWidget
{
    Q_OBJECT

public:
    explicit BottomSheet(QWidget *screen);

    QVBoxLayout *content() const { return m_content; }
    QLabel *addLine(const QString &text);
    void addDivider();
    QPushButton *addButton(const QString &text, const QIcon &icon = {});
    QLabel *addCaption(const QString &text);

    void open();
    // Closes it (at once) and deletes it; emits closed().
    void dismiss();

    // The sheet open on the route of `screen`, or nullptr.
    static BottomSheet *openOn(const QWidget *screen);

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QWidget *m_panel;
    QVBoxLayout *m_content;
};

} // namespace calvetra
