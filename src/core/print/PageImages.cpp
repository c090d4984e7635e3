/*
 * Lets a document be painted as on a printer while each page becomes an image. A QPainter opened
 * on PageImages gets its engine from paintEngine, and the engine repeats state changes and drawing
 * calls on a second painter that works on the current page's image. startPage opens an image and
 * its list of texts, and finishPage moves the image into the device's pages, so a page shows up
 * there only after newPage or the end of painting.
 */
#include "print/PageImages.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

namespace calvetra {

// Hands every drawing call on to a painter on the image of the page being drawn. It takes every
// feature, so the document's painter passes transforms, clips and text on instead of emulating them.
class PageImageEngine : public QPaintEngine
{
public:
    explicit PageImageEngine(PageImages &device)
        : QPaintEngine(AllFeatures)
        , m_device(device)
    {
    }

    // Painting on the same device again drops the pages and texts of the earlier run.
    bool begin(QPaintDevice *) override
    {
        m_device.m_pages.clear();
        m_device.m_texts.clear();
        return startPage();
    }

    bool end() override
    {
        finishPage();
        return true;
    }

    // Works only while a painter is active on the device. The finished page stays in the list even
    // if the next one cannot be started.
    bool nextPage()
    {
        if (!isActive())
            return false;
        finishPage();
        if (!startPage())
            return false;
        // updateState reports only what changes, so a pen or font set on an earlier page would be
        // missing here without this copy.
        copyState(*painter());
        return true;
    }

    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        // The transform first: a clip comes in the coordinates in force when it was set.
        if (dirty & DirtyTransform)
            m_painter.setTransform(state.transform());
        if (dirty & DirtyPen)
            m_painter.setPen(state.pen());
        if (dirty & DirtyBrush)
            m_painter.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            m_painter.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyBackground)
            m_painter.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            m_painter.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyFont)
            m_painter.setFont(state.font());
        if (dirty & DirtyHints) {
            // setRenderHints only adds hints, so the old ones are turned off first; otherwise
            // antialiasing that the document switched off would stay on.
            m_painter.setRenderHints(m_painter.renderHints(), false);
            m_painter.setRenderHints(state.renderHints());
        }
        if (dirty & DirtyCompositionMode)
            m_painter.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            m_painter.setOpacity(state.opacity());
        if (dirty & DirtyClipRegion)
            m_painter.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipPath)
            m_painter.setClipPath(state.clipPath(), state.clipOperation());
        // Comes last because setting a clip region or path also turns clipping on, which would
        // undo a state that has it off.
        if (dirty & DirtyClipEnabled)
            m_painter.setClipping(state.isClipEnabled());
    }

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;

    void drawRects(const QRectF *rects, int count) override { m_painter.drawRects(rects, count); }

    void drawLines(const QLineF *lines, int count) override { m_painter.drawLines(lines, count); }

    void drawEllipse(const QRectF &rect) override { m_painter.drawEllipse(rect); }

    void drawPath(const QPainterPath &path) override { m_painter.drawPath(path); }

    void drawPoints(const QPointF *points, int count) override { m_painter.drawPoints(points, count); }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        switch (mode) {
        case PolylineMode:
            m_painter.drawPolyline(points, count);
            break;
        case ConvexMode:
            m_painter.drawConvexPolygon(points, count);
            break;
        case OddEvenMode:
            m_painter.drawPolygon(points, count, Qt::OddEvenFill);
            break;
        case WindingMode:
            m_painter.drawPolygon(points, count, Qt::WindingFill);
            break;
        }
    }

    void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override
    {
        m_painter.drawPixmap(rect, pixmap, source);
    }

    void drawTiledPixmap(const QRectF &rect, const QPixmap &pixmap, const QPointF &offset) override
    {
        m_painter.drawTiledPixmap(rect, pixmap, offset);
    }

    void drawImage(const QRectF &rect, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override
    {
        m_painter.drawImage(rect, image, source, flags);
    }

    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        // The last list belongs to the page being drawn, as startPage appends one for each page.
        m_device.m_texts.last().append(item.text());
        m_painter.drawTextItem(at, item);
    }

    Type type() const override { return User; }

private:
    bool startPage()
    {
        m_page = QImage(m_device.width(), m_device.height(), QImage::Format_RGB32);
        if (m_page.isNull())
            return false;
        // QImage keeps its resolution in dots per metre, and an inch is 0.0254 m: 72 dots per inch
        // become 2835.
        const int dotsPerMeter = qRound(m_device.resolution() / 0.0254);
        m_page.setDotsPerMeterX(dotsPerMeter);
        m_page.setDotsPerMeterY(dotsPerMeter);
        m_page.fill(Qt::white);
        m_device.m_texts.append(QStringList());
        return m_painter.begin(&m_page);
    }

    void finishPage()
    {
        // After a failed start there is no active painter, so no empty page is added.
        if (!m_painter.isActive())
            return;
        // The painter must let go of the image before it is stored. Clearing m_page afterwards
        // leaves the list as the holder of the pixels.
        m_painter.end();
        m_device.m_pages.append(m_page);
        m_page = QImage();
    }

    // A new page's painter starts blank; it takes on what the document's painter has set.
    void copyState(const QPainter &from)
    {
        // The combined transform includes the document painter's window and viewport, which this
        // painter does not have. It is set before the clip path, which is given in logical
        // coordinates.
        m_painter.setTransform(from.combinedTransform());
        m_painter.setPen(from.pen());
        m_painter.setBrush(from.brush());
        m_painter.setBrushOrigin(from.brushOrigin());
        m_painter.setBackground(from.background());
        m_painter.setBackgroundMode(from.backgroundMode());
        m_painter.setFont(from.font());
        m_painter.setRenderHints(from.renderHints());
        m_painter.setCompositionMode(from.compositionMode());
        m_painter.setOpacity(from.opacity());
        if (from.hasClipping())
            m_painter.setClipPath(from.clipPath());
    }

    PageImages &m_device;
    QImage m_page;
    // Declared after m_page so that it is destroyed first, while the image it may still be
    // painting on exists.
    QPainter m_painter;
};

// The engine is made before m_pages and m_texts exist, so its constructor may keep the reference
// but not touch them.
PageImages::PageImages(int dotsPerInch)
    : QPdfWriter(QString())
    , m_engine(std::make_unique<PageImageEngine>(*this))
{
    setResolution(dotsPerInch);
}

// Defined here because unique_ptr needs the complete engine class to delete it.
PageImages::~PageImages() = default;

bool PageImages::newPage()
{
    return m_engine->nextPage();
}

QSizeF PageImages::pagePointSize() const
{
    // The full sheet, margins included.
    return pageLayout().fullRect(QPageLayout::Point).size();
}

QPaintEngine *PageImages::paintEngine() const
{
    return m_engine.get();
}

} // namespace calvetra
