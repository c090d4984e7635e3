#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace calvetra::test {

// Types the text into the widget as a keyboard does, one character per key (QTest::keyClicks
// aborts on Arabic).
inline void typeText(QWidget *target, const QString &text)
{
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace calvetra::test
