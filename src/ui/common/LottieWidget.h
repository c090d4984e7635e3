#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

namespace rlottie {
class Animation;
}

namespace calvetra {

// Plays a Lottie animation (a resource path such as ":/assets/images/Animation/card_Reader.json")
// in a loop, drawn with rlottie.
class LottieWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LottieWidget(const QString &resourcePath, QWidget *parent = nullptr);
    ~LottieWidget() override;

    bool isLoaded() const { return m_animation != nullptr; }
    int frameCount() const;
    int currentFrame() const { return m_frame; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<rlottie::Animation> m_animation;
    QImage m_image;
    int m_frame = 0;
    int m_timer = 0;
    int m_intervalMs = 33;
};

} // namespace calvetra
