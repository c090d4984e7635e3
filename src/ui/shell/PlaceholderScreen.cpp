/*
 * Shows an app bar with the given title and back-arrow choice over one centred line of text.
 */
#include "shell/PlaceholderScreen.h"

#include "common/AppBar.h"
#include "common/PlainLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace calvetra {

PlaceholderScreen::PlaceholderScreen(const QString &title, bool backArrow, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlaceholderScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(title, this, backArrow));
    auto *text = plainLabel(QStringLiteral("قيد الإنشاء"), this);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setAlignment(Qt::AlignCenter);
    // The stretch hands the label the height below the bar, so its text sits in the middle of that
    // space.
    layout->addWidget(text, 1);
}

} // namespace calvetra
