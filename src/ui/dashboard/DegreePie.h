#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>

namespace calvetra {

inline const QColor kSentColour(0x00, 0x96, 0x88);
inline const QColor kNotSentColour(0xE9, 0x1E, 0x63);
// The disc of a list with no students either way.
inline const QColor kNoStudentsColour(0xE0, 0xE0, 0xE0);

// The pie of a degree list, `size` pixels square (drawn at twice the pixels for sharp screens): the
// students sent in teal from the top clockwise, those not sent in pink, over a legend of the two
// (the sent one first in reading order). A share that is not zero keeps a visible sliver however
// large the other.
QPixmap degreePie(qint64 sent, qint64 notSent, int size, const QFont &font, Qt::LayoutDirection direction);

} // namespace calvetra
