#pragma once

#include <QWidget>

class QVariantAnimation;

namespace calvetra {

// The first screen: the greeting drops to the bottom while the card with the icon and the name
// grows in; after 3 seconds the main window page takes over.
class SplashScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SplashScreen(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *animate(qreal from, qreal to, int ms, const QEasingCurve &curve, qreal *target);
    void handOver();

    qreal m_dropDivisor = 2;
    qreal m_boxDivisor = 1.5;
    qreal m_welcomeOpacity = 0;
    qreal m_cardOpacity = 0.1;
    qreal m_fontSize = 80;
    qreal m_gradientToCentre = 0; // 0: top right to bottom left, 1: centre to centre
    bool m_gradientCentred = false;
    QPixmap m_icon;
};

} // namespace calvetra
