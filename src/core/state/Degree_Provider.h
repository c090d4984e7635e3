#pragma once

#include <QObject>

namespace calvetra {

// The shared lecture choice of the degree screens.
class Degree_Provider : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void changed();
};

} // namespace calvetra
