#pragma once

#include <QLabel>

namespace calvetra {

// A paragraph at size 15, justified, right to left (also when it opens with a Latin word).
class ParagraphText : public QLabel
{
    Q_OBJECT

public:
    explicit ParagraphText(const QString &text, QWidget *parent = nullptr);

    QString plainText() const { return m_text; }

private:
    QString m_text;
};

} // namespace calvetra
