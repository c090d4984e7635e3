#pragma once

#include <QByteArray>
#include <QString>

namespace calvetra {

// The text of a PDF written by QPdfWriter, made complete for copying and searching.
//
// Qt maps each embedded glyph back to text through the font's cmap alone, so a glyph that shaping
// reaches only through GSUB (the joined Arabic letter forms, Cairo's dollar sign) carried no text.
// The document fonts name those glyphs in their cmap under compatibility code points: the Arabic
// presentation forms (U+FB50–U+FDFF, U+FE70–U+FEFF) and the fullwidth signs (U+FF01–U+FF5E); see
// assets/fonts/README.md. A reader would then copy those forms instead of the letters people type
// and search for, so this rewrites each /ToUnicode map so that a form stands for its letters
// (U+FEE3 → U+0645, U+FEFB → U+0644 U+0627, U+FF04 → "$"; a ligature's letters in the order
// Poppler reads them, see the .cpp), and a glyph Qt found under a control code (the font's space,
// reached through the tab) stands for a space.
//
// The change is an incremental update appended to the file: Qt's bytes stay as they are.
namespace PdfTextMap {

// The letters a text of compatibility forms stands for; other text is returned unchanged.
QString letters(const QString &text);

// The bytes to append to pdf (a whole file as Qt writes it) so that its text maps read as
// letters; empty when no map needs a change or the file is not laid out as expected.
QByteArray update(const QByteArray &pdf);

// Appends update(pdf) to pdf.
void complete(QByteArray &pdf);

// The same for a PDF file on disk (a printer's output file); false when it could not be read or
// written.
bool completeFile(const QString &path);

} // namespace PdfTextMap

} // namespace calvetra
