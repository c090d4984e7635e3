/*
 * A label that sets its own text, pixel-sized bold font and direction once, on construction.
 */
#include "shell/H1.h"

namespace calvetra {

H1::H1(QWidget *parent)
    : QLabel(QStringLiteral("Calvetra"), parent)
{
    setObjectName(QStringLiteral("H1"));
    setLayoutDirection(Qt::RightToLeft);
    QFont f = font();
    f.setPixelSize(18);
    f.setBold(true);
    setFont(f);
}

} // namespace calvetra
