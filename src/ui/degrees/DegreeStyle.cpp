/*
 * Supplies the wording, colours and button style for a degree's two states; the stored value is
 * first reduced to a bool by isComplete, which the other functions then take.
 */
#include "degrees/DegreeStyle.h"

#include "shell/Theme.h"

namespace calvetra::degreeStyle {

bool isComplete(const QVariant &state)
{
    // Null or non-numeric values convert to 0 and count as not complete, while the text "1" counts
    // as complete.
    return state.toLongLong() == 1;
}

QString stateLine(bool complete)
{
    return QStringLiteral("الحالة: ") + (complete ? QStringLiteral("تم الإرسال") : QStringLiteral("غير مكتملة"));
}

QColor stateTextColor(bool complete)
{
    return complete ? QColor(0x21, 0x96, 0xF3) : QColor(0xFF, 0x52, 0x52);
}

QColor stateDividerColor(bool complete)
{
    return complete ? QColor(0x21, 0x96, 0xF3) : QColor(0xF4, 0x43, 0x36);
}

QString stateButtonText(bool complete)
{
    return complete ? QStringLiteral("مكتملة") : QStringLiteral("غير مكتملة");
}

QColor stateButtonColor(bool complete)
{
    return complete ? QColor(0x00, 0x96, 0x88) : pinkAccent();
}

QColor primary()
{
    return Theme::primary();
}

QColor pinkAccent()
{
    return QColor(0xFF, 0x40, 0x81);
}

QString fabStyle(const QColor &color, int diameter)
{
    // Half the diameter as radius turns a square button into a circle: 88 gives 44.
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %2px;"
                          " font-weight: bold; }"
                          "QPushButton:hover { background: %3; }")
        .arg(color.name())
        .arg(diameter / 2)
        .arg(color.darker(110).name());
}

} // namespace calvetra::degreeStyle
