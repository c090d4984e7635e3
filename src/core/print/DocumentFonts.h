#pragma once

#include <QFont>
#include <QString>

namespace calvetra {

// The two fonts of every printed document, loaded from the program's resources on first use
// (":/assets/fonts/Hacen Tunisia.ttf" and its bold file). Both files carry one family, whose name
// Qt reports when the file is registered; bold picks the bold file. Needs a QGuiApplication.
namespace DocumentFonts {

// The family registered for the regular (or bold) document font file.
QString family(bool bold = false);

// The document font at a size in page points. The table-document builder paints in points, so the
// size is a pixel size of the painter's coordinates; sizes are rounded to whole points.
QFont font(qreal points, bool bold = false);

} // namespace DocumentFonts

} // namespace calvetra
