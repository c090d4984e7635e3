#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace calvetra {

// A label that shows its text as typed. A QLabel left to guess takes a name such as
// "<img src=x>" for markup and draws it; every label of the program is made here instead.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);
QLabel *plainLabel(QWidget *parent);

} // namespace calvetra
