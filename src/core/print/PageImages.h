#pragma once

#include <QImage>
#include <QList>
#include <QPdfWriter>
#include <QSizeF>
#include <QStringList>
#include <memory>

namespace calvetra {

class PageImageEngine;

// A paged device whose pages are images on white at the given resolution, with the texts drawn on
// each page kept in the order they were drawn. The screens show a document's page with it and the
// tests read the pages back.
//
// It is a QPdfWriter only because QPagedPaintDevice cannot be subclassed outside Qt; the writer keeps
// the page layout and the metrics and never writes anything.
class PageImages : public QPdfWriter
{
public:
    explicit PageImages(int dotsPerInch = 72);
    ~PageImages() override;

    bool newPage() override;

    int pageCount() const { return int(m_pages.size()); }

    const QList<QImage> &pages() const { return m_pages; }

    // The pieces of text drawn on the page, in the order they were drawn.
    QStringList texts(int page) const { return m_texts.value(page); }

    // The sheet's size as the builder laid it out, in points.
    QSizeF pagePointSize() const;

protected:
    QPaintEngine *paintEngine() const override;

private:
    friend class PageImageEngine;

    std::unique_ptr<PageImageEngine> m_engine;
    QList<QImage> m_pages;
    QList<QStringList> m_texts;
};

} // namespace calvetra
