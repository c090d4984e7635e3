/*
 * Builds the common look of the warning bands: a text that takes the free width and a button wired
 * to DamageBanner::openBackupPage(). Text and visibility are left to the subclasses.
 */
#include "backup/WarningBanner.h"

#include "backup/DamageBanner.h"
#include "common/PlainLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace calvetra {

WarningBanner::WarningBanner(const QString &name, const QString &textName, const QString &buttonName,
                             const QColor &color, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    setLayoutDirection(Qt::RightToLeft);
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // As tall as its text: the screens below keep the rest of the window.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The object name limits the rules to this band: with damageBanner the first one becomes
    // "#damageBanner { background: #b71c1c; }". The name must therefore be valid as a style sheet
    // selector.
    setStyleSheet(QStringLiteral("#%1 { background: %2; }"
                                 "#%1 QLabel { color: white; font-weight: bold; }"
                                 "#%1 QPushButton { color: %2; background: white; border: none;"
                                 " border-radius: 4px; padding: 6px 14px; font-weight: bold; }")
                      .arg(name, color.name()));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    m_text = plainLabel(this);
    m_text->setObjectName(textName);
    m_text->setWordWrap(true);
    // Without AlignAbsolute, Qt would mirror AlignRight to the left in a right-to-left widget.
    m_text->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(m_text, 1);
    auto *open = new QPushButton(QStringLiteral("صفحة النسخة الاحتياطية"), this);
    open->setObjectName(buttonName);
    open->setCursor(Qt::PointingHandCursor);
    connect(open, &QPushButton::clicked, this, &DamageBanner::openBackupPage);
    layout->addWidget(open);
}

} // namespace calvetra
