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

Result print(const DocumentBuilder &build, const QString &docName, PaperSize paper)
{
    if (script())
        return script()(build, docName, paper);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return Result::NoPrinter;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(docName);
    // The builder sets the page again; a roll's length is known only once it is laid out.
    printer.setPageSize(PageFormat::standard(paper).qPageSize());
    return build(printer, paper) ? Result::Printed : Result::Failed;
}

} // namespace calvetra::DefaultPrinter
