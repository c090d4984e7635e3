#pragma once

#include <QString>
#include <Qt>

namespace calvetra {

// Pieces of one direction kept whole inside a text of the other direction, with the Unicode
// isolates (LRI, RLI, FSI ... PDI): a Latin name, a time or a code never swaps places with the
// Arabic words around it. An empty piece stays empty.

// A left-to-right piece: times, dates, years, codes, paths.
QString isolateLtr(const QString &text);

// A right-to-left piece.
QString isolateRtl(const QString &text);

// A piece whose direction comes from its own first letter: names and other typed texts.
QString isolateAuto(const QString &text);

// Every date written with hyphens in `text` (2026-12-15, with a time after it if one follows)
// isolated as one left-to-right piece. After Arabic words its numbers count as Arabic ones, and the
// hyphens no longer hold them together: "يوم 2026-12-15" would read 15-12-2026. For texts made
// elsewhere, such as the stored descriptions of the log of changes.
QString isolateDates(const QString &text);

// The paragraph direction a text reads in: right to left when its first strong letter outside
// isolates is Arabic, as a label decides it. For painting, where the painter's own direction would
// otherwise put a Latin name before its Arabic label.
Qt::LayoutDirection readingDirection(const QString &text);

// Qt::TextForceRightToLeft or Qt::TextForceLeftToRight for QPainter::drawText, by readingDirection.
int readingDirectionFlag(const QString &text);

// The lecture period as every screen and document shows it: the start time, " ألى ", the end
// time, read from the right whatever the direction of the line it sits in. The times keep their
// own text and read left to right.
QString lecturePeriod(const QString &start, const QString &end);

} // namespace calvetra
