#pragma once

#include <QToolButton>

namespace calvetra {

// The round plus button floating over the bottom corner of a list screen.
class FloatingAddButton : public QToolButton
{
    Q_OBJECT

public:
    explicit FloatingAddButton(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
};

} // namespace calvetra
