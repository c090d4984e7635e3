/*
 * Paints a document into PDF bytes in memory, completes their text maps there, and only then
 * writes them to disk through QSaveFile, so a failure at any step leaves an earlier file at the
 * path as it was. The same builder that painted the file is kept in the outcome, so the preview
 * can paint the document again without reading the PDF back.
 */
#include "print/PrintOutcome.h"

#include "app/Paths.h"
#include "print/PdfTextMap.h"
#include "text/SafeFileName.h"

#include <QBuffer>
#include <QDir>
#include <QPdfWriter>
#include <QSaveFile>
#include <optional>

namespace calvetra {

namespace {
// The whole document in memory, with its text maps completed.
std::optional<QByteArray> paintPdf(const DocumentBuilder &build, PaperSize paper)
{
    QByteArray pdf;
    {
        // The inner block destroys the writer and then the buffer before the text maps are
        // completed: the buffer writes straight into pdf, so nothing may still be attached to it
        // when bytes are appended.
        QBuffer out(&pdf);
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setCreator(QStringLiteral("Calvetra"));
        if (!build(writer, paper))
            return std::nullopt;
    }
    PdfTextMap::complete(pdf);
    return pdf;
}
} // namespace

QString PrintOutcome::message() const
{
    switch (error) {
    case PrintError::None:
        return {};
    case PrintError::SettingsMissing:
        return kSettingsMissingMessage;
    case PrintError::WriteFailed:
        return kWriteFailedMessage;
    }
    return {};
}

PrintOutcome PrintOutcome::failed(PrintError error)
{
    PrintOutcome outcome;
    outcome.error = error;
    return outcome;
}

bool writePdf(const QString &path, const DocumentBuilder &build, PaperSize paper, FileAccess access)
{
    const std::optional<QByteArray> pdf = paintPdf(build, paper);
    if (!pdf)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The permissions are set while the file is still empty, so the content is never on disk under
    // wider ones.
    if (access == FileAccess::OwnerOnly) {
        const bool restricted = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#ifndef Q_OS_WIN
        if (!restricted) {
            file.cancelWriting();
            return false;
        }
#endif
        // Windows keeps the temporary folder to its user already; there the call only clears the
        // read-only flag, and its answer says nothing about who may read.
        Q_UNUSED(restricted);
    }
    // A short write counts as a failure too, and cancelling keeps commit from replacing the
    // earlier file with a cut one.
    if (file.write(*pdf) != pdf->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

PrintOutcome writeToTemp(const QString &fileName, const QString &previewName, const DocumentBuilder &build,
                         PaperSize paper)
{
    const QString path = QDir(Paths::tempDir()).filePath(safeFileName(fileName));
    if (!writePdf(path, build, paper, FileAccess::OwnerOnly))
        return PrintOutcome::failed(PrintError::WriteFailed);
    PrintOutcome outcome;
    outcome.filePath = path;
    outcome.fileName = safeFileName(previewName);
    outcome.build = build;
    outcome.paper = paper;
    return outcome;
}

} // namespace calvetra
