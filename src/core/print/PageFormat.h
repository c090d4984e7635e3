#pragma once

#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <optional>

namespace calvetra {

// The paper sizes the preview offers: sheets, and the 80 mm roll of receipt printers.
enum class PaperSize { A4, Letter, Roll80 };

// 80 mm in points: the roll's width. Its printers print the middle 72 mm.
inline constexpr qreal kRollWidth = 226.77;
inline constexpr qreal kRollMargin = 11.34; // 4 mm on each side

// A page of a printed document: paper and margins, in points (1/72 inch), portrait.
struct PageFormat
{
    PaperSize paper = PaperSize::A4;
    QMarginsF margins;
    // A roll's page is as long as what is printed on it; sheets ignore it.
    qreal rollLength = 841.89;

    // A4 with 2 cm margins, Letter with 1-inch margins: the table documents' default.
    static PageFormat standard(PaperSize paper = PaperSize::A4);

    // The paper with the same margin on all four sides (documents with their own margins).
    static PageFormat withMargins(PaperSize paper, qreal margin);

    // The 80 mm roll cut at length points, its printable 72 mm between the side margins.
    static PageFormat roll(qreal length, qreal topAndBottom);

    // 595.28 × 841.89 for A4, 612 × 792 for Letter, 226.77 × rollLength for the roll.
    QSizeF pageSize() const;
    QPageSize qPageSize() const;
};

// 2 cm in points.
inline constexpr qreal kTwoCentimetres = 56.69;

// "A4", "Letter", "80mm": the names the preview shows and the preferences keep.
QString paperName(PaperSize paper);
std::optional<PaperSize> paperFromName(const QString &name);

} // namespace calvetra
