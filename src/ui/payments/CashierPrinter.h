#pragma once

#include "print/PrintOutcome.h"

#include <QString>
#include <functional>

namespace calvetra {

// Printing straight to the default printer, without a dialog or a preview. Tests script it.
namespace DefaultPrinter {

enum class Result {
    Printed,
    NoPrinter, // the computer has no default printer
    Failed,    // the printer could not be painted on
};

// Paints the document on the default printer's paper of that size, under the document name.
Result print(const DocumentBuilder &build, const QString &docName, PaperSize paper = PaperSize::A4);

// Answers in place of the real printer; an empty function restores it.
using Script = std::function<Result(const DocumentBuilder &build, const QString &docName, PaperSize paper)>;
void setScript(Script script);

} // namespace DefaultPrinter

} // namespace calvetra
