#include "payments/CashierPrinter.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace calvetra::DefaultPrinter {

namespace {
Script &script()
{
    static Script answer;
    return answer;
}
} // namespace

void setScript(Script answer)
{
    script() = std::move(answer);
}

Result print(const DocumentBuilder &build, const QString &docName)
{
    if (script())
        return script()(build, docName);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return Result::NoPrinter;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(docName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return build(printer, PaperSize::A4) ? Result::Printed : Result::Failed;
}

} // namespace calvetra::DefaultPrinter
