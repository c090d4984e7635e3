#include "common/WheelGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>

namespace calvetra {

namespace {

QWidget *holdsAValue(QObject *object)
{
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return combo;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(object))
        return spin;
    return nullptr;
}

class WheelFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            // A wheel over a field would otherwise give it the focus first, and then the value.
            QWidget *field = holdsAValue(watched);
            if (field && field->focusPolicy() == Qt::WheelFocus)
                field->setFocusPolicy(Qt::StrongFocus);
        } else if (event->type() == QEvent::Wheel) {
            // Ignored, the event goes on to the parents: the page scrolls.
            QWidget *field = holdsAValue(watched);
            if (field && !field->hasFocus()) {
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void WheelGuard::enable(QApplication &app)
{
    static QPointer<WheelFilter> filter;
    if (filter)
        return;
    filter = new WheelFilter(&app);
    app.installEventFilter(filter);
}

} // namespace calvetra
