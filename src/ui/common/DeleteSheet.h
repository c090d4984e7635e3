#pragma once

#include <QString>
#include <functional>

class QPainter;
class QRect;
class QWidget;

namespace calvetra {

class BottomSheet;

// The delete confirmation of the teaching registers: the question, the name of what goes, and
// "حذف الان". `remove` throws (or returns false) when the delete did not happen; the sheet then
// stays open with the failure message. On success the sheet reports, runs `reload` and closes.
class DeleteSheet
{
public:
    static BottomSheet *open(QWidget *screen, const QString &nameLine, bool &deleting, std::function<bool()> remove,
                             std::function<void()> reload);

    // The card button that opens it: "حذف" with the red delete icon.
    static void paintButton(QPainter *painter, const QRect &rect);
};

} // namespace calvetra
