#include "print/PrintOutcome.h"

#include "app/Paths.h"
#include "text/SafeFileName.h"

#include <QDir>
#include <QPdfWriter>
#include <QSaveFile>

namespace calvetra {

namespace {
bool paintPdf(QIODevice &out, const DocumentBuilder &build, PaperSize paper)
{
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("Calvetra"));
    return build(writer, paper);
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

bool writePdf(const QString &path, const DocumentBuilder &build, PaperSize paper)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!paintPdf(file, build, paper)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

PrintOutcome writeToTemp(const QString &fileName, const QString &previewName, const DocumentBuilder &build)
{
    const QString path = QDir(Paths::tempDir()).filePath(safeFileName(fileName));
    if (!writePdf(path, build))
        return PrintOutcome::failed(PrintError::WriteFailed);
    PrintOutcome outcome;
    outcome.filePath = path;
    outcome.fileName = safeFileName(previewName);
    outcome.build = build;
    return outcome;
}

} // namespace calvetra
