#pragma once

#include <QColor>

class QApplication;

namespace calvetra {

namespace Theme {

// The deep purple the colour scheme grows from, and the colours derived from it.
QColor primary();
QColor primaryWithAlpha(int alpha);
QColor onPrimary();

// Loads the fonts compiled into the program; returns the family registered for a file.
void loadFonts();
QString documentFontFamily(bool bold);

// Cairo everywhere, the purple palette, raised buttons white on purple.
void apply(QApplication &app);

} // namespace Theme

} // namespace calvetra
