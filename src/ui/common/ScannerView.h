#pragma once

#include <QImage>
#include <QWidget>

namespace calvetra {

// The camera picture of the scanner page, scaled to fit with its proportions kept, under a
// square frame that shows where to hold the code.
class ScannerView : public QWidget
{
public:
    explicit ScannerView(QWidget *parent = nullptr);

    void setFrame(const QImage &frame);

    const QImage &frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_frame;
};

} // namespace calvetra
