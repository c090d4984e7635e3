/*
 * Builds page formats in points for sheets and the receipt roll, and converts them to Qt page
 * sizes and to and from their names. The factories all go through withMargins, so the roll's fixed
 * side margins are set in one place.
 */
#include "print/PageFormat.h"

namespace calvetra {

PageFormat PageFormat::standard(PaperSize paper)
{
    return withMargins(paper, paper == PaperSize::Letter ? 72.0 : kTwoCentimetres);
}

PageFormat PageFormat::withMargins(PaperSize paper, qreal margin)
{
    PageFormat format{paper, QMarginsF(margin, margin, margin, margin)};
    // On the roll the given margin counts for top and bottom only; the sides leave 226.77 − 2 ×
    // 11.34 = 204.09 points, the printable 72 mm.
    if (paper == PaperSize::Roll80)
        format.margins = QMarginsF(kRollMargin, margin, kRollMargin, margin);
    return format;
}

PageFormat PageFormat::roll(qreal length, qreal topAndBottom)
{
    PageFormat format = withMargins(PaperSize::Roll80, topAndBottom);
    format.rollLength = length;
    return format;
}

QSizeF PageFormat::pageSize() const
{
    if (paper == PaperSize::Roll80)
        return QSizeF(kRollWidth, rollLength);
    return qPageSize().size(QPageSize::Point);
}

QPageSize PageFormat::qPageSize() const
{
    switch (paper) {
    case PaperSize::A4:
        return QPageSize(QPageSize::A4);
    case PaperSize::Letter:
        return QPageSize(QPageSize::Letter);
    case PaperSize::Roll80:
        break;
    }
    // ExactMatch keeps Qt from replacing the roll with a standard size of nearly the same
    // measures.
    return QPageSize(QSizeF(kRollWidth, rollLength), QPageSize::Point, QStringLiteral("80mm"), QPageSize::ExactMatch);
}

QString paperName(PaperSize paper)
{
    switch (paper) {
    case PaperSize::A4:
        return QStringLiteral("A4");
    case PaperSize::Letter:
        return QStringLiteral("Letter");
    case PaperSize::Roll80:
        return QStringLiteral("80mm");
    }
    return {};
}

std::optional<PaperSize> paperFromName(const QString &name)
{
    // The name must match exactly, case included; others give nullopt.
    for (const PaperSize paper : {PaperSize::A4, PaperSize::Letter, PaperSize::Roll80}) {
        if (paperName(paper) == name)
            return paper;
    }
    return std::nullopt;
}

} // namespace calvetra
