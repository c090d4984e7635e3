#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace calvetra {

// The icons of the home screen, the administration menu and the About screen, drawn in one colour
// on a 48 × 48 canvas (the program carries no icon font).
namespace ShellIcons {

// Known names: home, homeFilled, contactMail, contactPhone, personOutline, person, backup, info,
// dashboard, group, findInPage, subject, cyclone, subscriptions, money, book, shuffle, payment,
// checkCircle, telegram, picture, video, numbers, image.
QIcon icon(const QString &name, const QColor &color = Qt::black);

} // namespace ShellIcons

} // namespace calvetra
