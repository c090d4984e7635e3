/*
 * Builds a QLabel fixed to plain text; the overload without text starts empty and goes through the
 * first.
 */
#include "common/PlainLabel.h"

#include <QLabel>

namespace calvetra {

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *plainLabel(QWidget *parent)
{
    return plainLabel(QString(), parent);
}

} // namespace calvetra
