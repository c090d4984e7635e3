/*
 * Puts a replaceable answer in front of the file dialogs and of the question whether the system
 * opens a link scheme. Each holder is a function-local static: while it is empty the call goes to
 * Qt or the system, and once set its answer is returned and no dialog or query starts. An answer
 * stays in force for later calls until another, or an empty one, replaces it.
 */
#include "common/Seams.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace calvetra {

namespace FileDialogs {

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

// A scripted path is returned as given; the filter is not applied to it.
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (script())
        return script()(Kind::Open, caption, dir);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)
{
    if (script())
        return script()(Kind::Save, caption, suggested);
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

QString getImageFileName(QWidget *parent, const QString &caption)
{
    // The logo is a picture: start where pictures are kept.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (script())
        return script()(Kind::Image, caption, pictures);
    // Only what the installed image plugins can read.
    QStringList patterns;
    // With png and jpg this gives "*.png *.jpg", the space-separated form a Qt file filter takes
    // in brackets.
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QFileDialog::getOpenFileName(parent, caption, pictures,
                                        QStringLiteral("الصور (%1)").arg(patterns.join(QLatin1Char(' '))));
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (script())
        return script()(Kind::Folder, caption, dir);
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

} // namespace FileDialogs

namespace UrlOpener {

bool open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

namespace {
std::function<bool(const QString &)> &handlesScript()
{
    static std::function<bool(const QString &)> answer;
    return answer;
}
} // namespace

void setHandlesScript(std::function<bool(const QString &scheme)> answer)
{
    handlesScript() = std::move(answer);
}

bool systemHandles(const QString &scheme)
{
    if (handlesScript())
        return handlesScript()(scheme);
#if defined(Q_OS_WIN)
    // A scheme Windows can open is a class with a "URL Protocol" value.
    const QSettings classes(QStringLiteral("HKEY_CLASSES_ROOT\\") + scheme, QSettings::NativeFormat);
    return classes.contains(QStringLiteral("URL Protocol"));
#elif defined(Q_OS_MACOS)
    // Makes no lookup, unlike the other two branches: the answer is yes for every scheme.
    Q_UNUSED(scheme);
    return true;
#else
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    // Waits at most three seconds. A missing xdg-mime, a timeout and a crash all count as no
    // handler; the exit code is not looked at.
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit) {
        query.kill();
        return false;
    }
    // xdg-mime prints the handler's desktop file name, or nothing when the scheme has none, so
    // text left after trimming means yes.
    return !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

} // namespace UrlOpener

} // namespace calvetra
