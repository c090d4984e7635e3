#pragma once

#include "common/CardList.h"

#include <QPixmap>

class QWidget;

namespace calvetra {

class BottomSheet;

// The student card of the student list and of the graduates list. The full card carries the
// postponement status and the eye, edit and delete buttons; the graduates' card only "تعديل".
class StudentCardDelegate : public CardDelegate
{
    Q_OBJECT

public:
    enum class Kind { Full, Graduate };

    explicit StudentCardDelegate(Kind kind, QObject *parent = nullptr);

    int cardHeight(const Row &row) const override;
    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override;
    QList<Button> buttons(const QRect &rect, const Row &row) const override;

    // Postponed students sit on a light shade; everyone else on white.
    static QColor backgroundFor(const Row &row);

private:
    Kind m_kind;
};

namespace students {

// A stored flag is set only when it holds 1 (older files may hold NULL).
bool flag(const Row &row, const char *key);

// The card code of a row, or "" when the row holds no card (NULL, "" or "null").
QString cardCode(const Row &row);

// A text column as the screens show it: "" for NULL and for the word "null".
QString text(const Row &row, const char *key);

// The round avatar of a gender ("أنثى" or anything else).
QPixmap avatar(const QString &gender, int size);

// The personal-data sheet of a student card, filled up to its first divider; the screen adds its
// buttons, then finishInfoSheet adds the closing divider and caption and opens it.
BottomSheet *openInfoSheet(QWidget *screen, const Row &row);
void finishInfoSheet(BottomSheet *sheet);

// "study / class / classType".
QString studyLine(const Row &row);

} // namespace students

} // namespace calvetra
