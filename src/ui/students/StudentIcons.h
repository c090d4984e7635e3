#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace calvetra::StudentIcons {

// Icons the student screens need beyond the common glyphs: "filter", "filterOff", "searchOff",
// "person", "phone", "mobile", "location", "school", "pause", "exit", "grade", "calendar",
// "calendarEdit", "scanner", "shuffle", "sort", "saveAs".
QIcon icon(const QString &name, const QColor &color = Qt::black);

} // namespace calvetra::StudentIcons
