#pragma once

#include "print/PageFormat.h"

#include <QString>
#include <functional>

class QPagedPaintDevice;

namespace calvetra {

// What the screens show when a document needs the institute's details and they were never saved.
inline const QString kSettingsMissingMessage = QStringLiteral("يرجى حفظ معلومات المعهد اولاً");

// What the screens show when the document file could not be written.
inline const QString kWriteFailedMessage = QStringLiteral("تعذر حفظ ملف الطباعة");

// Paints a whole document on a device laid out for the paper size; false when painting failed.
// Each document returns one, holding copies of its data, so the preview can lay the document out
// again for another paper size and print it on a printer.
using DocumentBuilder = std::function<bool(QPagedPaintDevice &device, PaperSize paper)>;

enum class PrintError {
    None,
    SettingsMissing, // the institute's details were never saved: nothing was written
    WriteFailed,     // the file in the temporary folder could not be written
};

// The answer of every printing function. Nothing is shown by the function: the screen opens the
// preview with filePath, fileName and build, or shows message().
struct PrintOutcome
{
    PrintError error = PrintError::None;
    QString filePath;                // the written PDF file
    QString fileName;                // the name the preview saves the document under
    DocumentBuilder build;           // the document again, for another paper size or a printer
    PaperSize paper = PaperSize::A4; // the paper the file was written on and the preview opens on
    bool rollPaper = false;          // whether the document also lays out on the 80 mm roll
    const char *paperKey = nullptr;  // the preference that remembers the paper chosen, if any

    bool ok() const { return error == PrintError::None; }

    // The Arabic message for the error; empty when ok.
    QString message() const;

    static PrintOutcome failed(PrintError error);
};

// Who may read a written document file.
enum class FileAccess {
    Default,   // as the system gives new files (a file the user saves)
    OwnerOnly, // the user alone (0600): receipts and documents in the shared temporary folder
};

// Paints the document into a PDF file whose text reads as the letters drawn, replacing an earlier
// file only once the new one is complete.
bool writePdf(const QString &path, const DocumentBuilder &build, PaperSize paper = PaperSize::A4,
              FileAccess access = FileAccess::Default);

// Writes the document on the paper as fileName (made safe) in the temporary folder, readable by the
// user alone, and answers the outcome that opens the preview under previewName.
PrintOutcome writeToTemp(const QString &fileName, const QString &previewName, const DocumentBuilder &build,
                         PaperSize paper = PaperSize::A4);

} // namespace calvetra
