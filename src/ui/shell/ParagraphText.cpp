#include "shell/ParagraphText.h"

namespace calvetra {

ParagraphText::ParagraphText(const QString &text, QWidget *parent)
    : QLabel(parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("ParagraphText"));
    setLayoutDirection(Qt::RightToLeft);
    setWordWrap(true);
    // Plain text would take its direction from the first letter and justify mixed lines badly;
    // the rich text paragraph is told its direction.
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("<p dir=\"rtl\" align=\"justify\">%1</p>").arg(text.toHtmlEscaped()));
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
}

} // namespace calvetra
