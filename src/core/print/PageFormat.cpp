#include "print/PageFormat.h"

namespace calvetra {

PageFormat PageFormat::standard(PaperSize paper)
{
    return withMargins(paper, paper == PaperSize::A4 ? kTwoCentimetres : 72.0);
}

PageFormat PageFormat::withMargins(PaperSize paper, qreal margin)
{
    return PageFormat{paper, QMarginsF(margin, margin, margin, margin)};
}

QSizeF PageFormat::pageSize() const
{
    return qPageSize().size(QPageSize::Point);
}

QPageSize PageFormat::qPageSize() const
{
    return QPageSize(paper == PaperSize::A4 ? QPageSize::A4 : QPageSize::Letter);
}

} // namespace calvetra
