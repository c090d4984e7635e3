#pragma once

#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>

namespace calvetra {

// The two paper sizes the preview offers.
enum class PaperSize { A4, Letter };

// A page of a printed document: paper and margins, in points (1/72 inch), portrait.
struct PageFormat
{
    PaperSize paper = PaperSize::A4;
    QMarginsF margins;

    // A4 with 2 cm margins, Letter with 1-inch margins: the table documents' default.
    static PageFormat standard(PaperSize paper = PaperSize::A4);

    // The paper with the same margin on all four sides (documents with their own margins).
    static PageFormat withMargins(PaperSize paper, qreal margin);

    // 595.28 × 841.89 for A4, 612 × 792 for Letter.
    QSizeF pageSize() const;
    QPageSize qPageSize() const;
};

// 2 cm in points.
inline constexpr qreal kTwoCentimetres = 56.69;

} // namespace calvetra
