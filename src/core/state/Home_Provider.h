#pragma once

#include <QObject>

namespace calvetra {

// The ready flag watched by the loading strip of the main frame.
class Home_Provider : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool ready() const { return m_ready; }

    // Marks the frame ready and tells every watching screen to redraw.
    void change();

signals:
    void changed();

private:
    bool m_ready = true;
};

} // namespace calvetra
