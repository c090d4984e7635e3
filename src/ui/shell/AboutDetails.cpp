/*
 * Shows the developer's details in a scrolling column headed by a photo set in a coloured ring.
 * roundPhoto does the image work: it loads a resource, crops it to a circle and returns a pixmap
 * at double resolution. It is static, so the ring here and the smaller entry on the about page
 * share it with different diameters. The ring prepares its pixmap once at construction and
 * afterwards only paints it.
 */
#include "shell/AboutDetails.h"

#include "common/AppBar.h"
#include "common/PlainLabel.h"
#include "shell/ParagraphText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// The photo inside a wider, semi-transparent white ring on a red-to-teal circle.
class PhotoRing : public QWidget
{
public:
    PhotoRing(const QString &photo, QWidget *parent)
        : QWidget(parent)
        , m_photo(AboutDetails::roundPhoto(photo, kPhoto))
    {
        setObjectName(QStringLiteral("photoRing"));
        // Painting derives every position from kOuter, so the widget must not be resized by its
        // layout.
        setFixedSize(kOuter, kOuter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Runs from corner to corner of the square, while the circle stops short of the corners;
        // it therefore shows roughly the middle 70 percent of the blend and never the two pure end
        // colours.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        QColor red(0xFF, 0x52, 0x52);
        QColor teal(0x00, 0x96, 0x88);
        red.setAlphaF(0.8f);
        teal.setAlphaF(0.8f);
        gradient.setColorAt(0, red);
        gradient.setColorAt(1, teal);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(rect());
        // The layers are painted from back to front and centred. The white disc is 220 - 24 = 196
        // wide and starts at 12; the photo is 160 wide and starts at 30. That leaves 12 pixels of
        // gradient outside and 18 pixels of white around the photo.
        const int ring = kOuter - 24;
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawEllipse(QRect((kOuter - ring) / 2, (kOuter - ring) / 2, ring, ring));
        p.drawPixmap((kOuter - kPhoto) / 2, (kOuter - kPhoto) / 2, m_photo);
    }

private:
    static constexpr int kOuter = 220;
    static constexpr int kPhoto = 160;
    QPixmap m_photo;
};

} // namespace

// The asset path is given without the \":/\" prefix, and the diameter is in logical pixels.
QPixmap AboutDetails::roundPhoto(const QString &asset, int diameter)
{
    const qreal ratio = 2.0; // sharp on high-density screens too
    QPixmap result(QSize(diameter, diameter) * ratio);
    // Set before the painter starts, so everything below is drawn in logical units: a diameter of
    // 44 is backed by 88 real pixels.
    result.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content; clearing it makes the corners outside the circle
    // transparent.
    result.fill(Qt::transparent);
    const QImage image(QStringLiteral(":/") + asset);
    QPainter p(&result);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, diameter, diameter));
    p.setClipPath(circle);
    // A missing or unreadable image gives a plain grey disc, so callers always get a pixmap of the
    // requested size.
    if (image.isNull()) {
        p.fillRect(QRectF(0, 0, diameter, diameter), QColor(0xBD, 0xBD, 0xBD));
    } else {
        const QImage scaled =
            image.scaled(QSize(diameter, diameter) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The scaled image covers the whole square and overhangs in one direction at most; the
        // overhang is cut equally from both sides. For a diameter of 160, a 400 by 600 photo
        // becomes 320 by 480, and the part used starts 80 pixels from the top.
        const QRectF source((scaled.width() - diameter * ratio) / 2, (scaled.height() - diameter * ratio) / 2,
                            diameter * ratio, diameter * ratio);
        p.drawImage(QRectF(0, 0, diameter, diameter), scaled, source);
    }
    return result;
}

// The tag is only stored for tag() and plays no part in the layout.
AboutDetails::AboutDetails(const QString &tag, const QString &name, const QString &town, const QString &job,
                           const QString &photo, QWidget *parent)
    : QWidget(parent)
    , m_tag(tag)
{
    setObjectName(QStringLiteral("AboutDetails"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBar(QStringLiteral("التفاصيل"), this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);

    auto *column = new QWidget(scroll);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    layout->addWidget(new PhotoRing(photo, column), 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    auto *nameLabel = plainLabel(name, column);
    nameLabel->setObjectName(QStringLiteral("detailsName"));
    QFont bold = nameLabel->font();
    bold.setBold(true);
    bold.setPixelSize(20);
    nameLabel->setFont(bold);
    nameLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(nameLabel);

    auto *townLabel = plainLabel(QStringLiteral("@") + town, column);
    townLabel->setObjectName(QStringLiteral("detailsTown"));
    townLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(townLabel);

    auto *jobLabel = new ParagraphText(job, column);
    jobLabel->setObjectName(QStringLiteral("detailsJob"));
    // A short line stays centred; a long one wraps, justified, in at most 560 pixels.
    jobLabel->setMaximumWidth(qMin(560, jobLabel->fontMetrics().horizontalAdvance(job) + 16));
    // Centred by stretches, not by alignment, so the label still wraps to the width it gets.
    auto *jobRow = new QHBoxLayout;
    jobRow->addStretch(1);
    // With 100 against 1 on either side, the label takes nearly the whole row until it reaches its
    // maximum width; the stretches then share the rest equally, which centres it.
    jobRow->addWidget(jobLabel, 100);
    jobRow->addStretch(1);
    layout->addLayout(jobRow);
    // Keeps the card at the top when the window is taller than its content.
    layout->addStretch(1);
    scroll->setWidget(column);
}

} // namespace calvetra
