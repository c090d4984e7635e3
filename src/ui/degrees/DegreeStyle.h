#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

namespace calvetra::degreeStyle {

// A degree is complete when its state is 1, whatever type the value was read as.
bool isComplete(const QVariant &state);

// "الحالة: تم الإرسال" / "الحالة: غير مكتملة".
QString stateLine(bool complete);
QColor stateTextColor(bool complete);
QColor stateDividerColor(bool complete);

// The sending screen's state button: "مكتملة" on teal / "غير مكتملة" on pink accent.
QString stateButtonText(bool complete);
QColor stateButtonColor(bool complete);

QColor primary();
QColor pinkAccent();

// A round floating button in `color`.
QString fabStyle(const QColor &color, int diameter = 56);

} // namespace calvetra::degreeStyle
