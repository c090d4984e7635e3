#pragma once

#include "common/CardList.h"

#include <QDate>
#include <QPixmap>
#include <QString>

class QWidget;

namespace calvetra {

class BottomSheet;

namespace AttendanceCards {

// The round picture of a student: the girl's avatar for "أنثى", the boy's otherwise.
QPixmap avatar(const QVariant &gender, int size);

// "منذُ …" of a recording: the attendance day combined with the row's HH:mm:ss time.
QString recordedAgo(const QDate &day, const QVariant &time);

// Paints a circle holding a picture.
void paintAvatar(QPainter *painter, const QRect &rect, const QVariant &gender);

// Paints text right-aligned (Arabic reads from the right edge whatever the painter's direction).
void paintRight(QPainter *painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
                Qt::Alignment vertical = Qt::AlignVCenter);

// The delete sheet of a present row: the question, the name, the tick "تأكيد الحذف" that enables
// "حذف الآن". The action answers whether the row went; the sheet closes only then.
BottomSheet *openDeleteSheet(QWidget *screen, const Row &row, std::function<bool()> deleteRow);

} // namespace AttendanceCards

// A present student: the latest recording large ("#1", a big picture), the others as cards with
// the shift badge. The first row of the model carries kFirstKey.
class PresentDelegate : public CardDelegate
{
    Q_OBJECT

public:
    static inline const QString kFirstKey = QStringLiteral("_first");

    explicit PresentDelegate(QObject *parent = nullptr)
        : CardDelegate(parent)
    {
    }

    void setDay(const QDate &day) { m_day = day; }

    void setShift(const QString &shift) { m_shift = shift; }

    int cardHeight(const Row &row) const override;
    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override;

private:
    QDate m_day;
    QString m_shift;
};

} // namespace calvetra
