#include "common/Seams.h"

#include <QDesktopServices>
#include <QFileDialog>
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
    return QFileDialog::getOpenFileName(parent, caption, pictures,
                                        QStringLiteral("الصور (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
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

} // namespace UrlOpener

} // namespace calvetra
