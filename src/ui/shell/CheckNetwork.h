#pragma once

#include <QWidget>

namespace calvetra {

// Wraps a screen with the loading strip over its top edge, shown while the home holder is not
// ready.
class CheckNetwork : public QWidget
{
    Q_OBJECT

public:
    explicit CheckNetwork(QWidget *screen, QWidget *parent = nullptr);

    QWidget *screen() const { return m_screen; }

    QWidget *strip() const { return m_strip; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QWidget *m_screen;
    QWidget *m_strip;
};

} // namespace calvetra
