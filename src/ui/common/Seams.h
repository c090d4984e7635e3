#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace calvetra {

// File choosers go through here so tests can script the user's answer.
namespace FileDialogs {

enum class Kind { Open, Save, Image, Folder };

// Answers a dialog in tests: (kind, caption, suggested path) → chosen path, or "" for cancel.
using Script = std::function<QString(Kind, const QString &caption, const QString &suggested)>;
void setScript(Script script);

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter);
QString getImageFileName(QWidget *parent, const QString &caption);
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);

} // namespace FileDialogs

// Opens links (WhatsApp chats, phone calls, web pages) with the system's applications. Tests
// capture a scheme with QDesktopServices::setUrlHandler.
namespace UrlOpener {

bool open(const QUrl &url);

// Whether an application of the system takes links of this scheme. Opening a link without one
// still "succeeds" on Linux (xdg-open starts, then fails), so ask before.
bool systemHandles(const QString &scheme);
// Tests answer the question instead of the system.
void setHandlesScript(std::function<bool(const QString &scheme)> answer);

} // namespace UrlOpener

} // namespace calvetra
