#pragma once

#include <QColor>
#include <QWidget>

namespace calvetra {

// One tile of the totals: a box of at most 190 × 90 with unequal rounded corners, filled with a
// gradient of its colour, the label in heavy white type above the value in large light white type.
class ClipRRectBuilder : public QWidget
{
    Q_OBJECT

public:
    ClipRRectBuilder(const QColor &color, const QString &label, const QString &value, QWidget *parent = nullptr);

    QString label() const { return m_label; }

    QString value() const { return m_value; }

    void setValue(const QString &value);

    QSize sizeHint() const override { return {190, 90}; }

    QSize minimumSizeHint() const override { return {120, 90}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QString m_label;
    QString m_value;
};

} // namespace calvetra
