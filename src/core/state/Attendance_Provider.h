#pragma once

#include <QObject>

namespace calvetra {

// The shared setup of the attendance screen: shift, sections, level, day and lecture.
class Attendance_Provider : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void changed();
};

} // namespace calvetra
