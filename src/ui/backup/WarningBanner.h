#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace calvetra {

// A band across the top of the window, white bold text on `color`, with a button that leads to the
// backup page.
class WarningBanner : public QWidget
{
    Q_OBJECT

public:
    // The object names of the band, its text and its button.
    WarningBanner(const QString &name, const QString &textName, const QString &buttonName, const QColor &color,
                  QWidget *parent);

protected:
    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_text;
};

} // namespace calvetra
