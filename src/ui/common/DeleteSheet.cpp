/*
 * Shows a confirmation sheet, runs the caller's delete when it is confirmed, and paints the card
 * button for it. The caller's `deleting` flag is shared by reference: it blocks a second delete
 * while one runs, so it has to outlive the sheet. The callbacks run synchronously inside the
 * click, `remove` first and `reload` after a success.
 */
#include "common/DeleteSheet.h"

#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "common/MessagePopup.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <exception>

namespace calvetra {

BottomSheet *DeleteSheet::open(QWidget *screen, const QString &nameLine, bool &deleting, std::function<bool()> remove,
                               std::function<void()> reload)
{
    auto *sheet = new BottomSheet(screen);
    sheet->setObjectName(QStringLiteral("deleteSheet"));
    sheet->addLine(QStringLiteral("هل انت متاكد من عملية الحذف"));
    sheet->addDivider();
    sheet->addLine(nameLine);
    sheet->addDivider();
    QPushButton *button =
        sheet->addButton(QStringLiteral("حذف الان"), AppBar::glyph(QStringLiteral("delete"), Qt::white));
    button->setObjectName(QStringLiteral("deleteNow"));
    button->setEnabled(!deleting);
    // `remove` may end with the screen destroyed; the guard then reads null, and the handler
    // returns without using the button, the sheet or the screen.
    QPointer<QWidget> guard(screen);
    QObject::connect(button, &QPushButton::clicked, sheet, [=, &deleting] {
        if (deleting)
            return;
        deleting = true;
        button->setEnabled(false);
        bool removed = false;
        try {
            removed = remove();
        } catch (const std::exception &) {
        }
        deleting = false;
        if (!guard)
            return;
        // A false return and a caught std::exception both end here, and the button is enabled
        // again for another try.
        if (!removed) {
            button->setEnabled(true);
            showMessage(QStringLiteral("لم يتم حذف بنجاح"), screen);
            return;
        }
        showMessage(QStringLiteral("تم الحذف بنجاح"), screen);
        reload();
        sheet->dismiss();
    });
    sheet->open();
    return sheet;
}

void DeleteSheet::paintButton(QPainter *p, const QRect &rect)
{
    const QColor red(0xD3, 0x2F, 0x2F);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    p->fillPath(pill, QColor(0xFF, 0xEB, 0xEE));
    const QString text = QStringLiteral("حذف");
    const int textWidth = p->fontMetrics().horizontalAdvance(text);
    const int iconSize = 18;
    // Centres icon, 6 px gap and text as one group: in a rect 100 wide with text 30 wide, the icon
    // starts (100 - 30 - 18 - 6) / 2 = 23 px from the left.
    const int x = rect.left() + (rect.width() - textWidth - iconSize - 6) / 2;
    AppBar::glyph(QStringLiteral("delete"), red)
        .paint(p, QRect(x, rect.top() + (rect.height() - iconSize) / 2, iconSize, iconSize));
    p->setPen(red);
    p->drawText(QRect(x + iconSize + 6, rect.top(), textWidth + 2, rect.height()), Qt::AlignCenter, text);
}

} // namespace calvetra
