#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QWidget>

class QCamera;
class QLabel;
class QMediaCaptureSession;
class QProgressBar;
class QStackedWidget;
class QVideoFrame;
class QVideoSink;

namespace calvetra {

class ScannerView;

// The page "وجه الباركود باتجاه الكاميرا": reads frames from the computer's camera, looks for a QR
// code or barcode in them (a few frames a second, off the interface thread), and hands back the
// first non-empty code once. The opener listens:
//     connect(page, &CameraScannerPage::codeScanned, this, &PayCheck::checkCode);
//     connect(page, &CameraScannerPage::closed, this, /* pop the page */);
// With no camera, or when the camera cannot be opened (access refused), the page says so and waits
// for the back arrow.
class CameraScannerPage : public QWidget
{
    Q_OBJECT

public:
    explicit CameraScannerPage(QWidget *parent = nullptr);
    ~CameraScannerPage() override;

    // Looks for a code in the picture as if the camera had delivered it (also the test seam). While
    // a picture is being read, the latest one waits its turn; after a code was handed back, nothing.
    void feedFrame(const QImage &frame);

    bool hasCamera() const { return m_camera != nullptr; }

    // The text shown in place of the camera picture; empty while the camera runs.
    QString statusText() const;

signals:
    // Once, with the first non-empty code; closed() follows at once.
    void codeScanned(const QString &code);
    // The page is done: after a code, or from the back arrow (which returns nothing).
    void closed();

private:
    void startCamera();
    void showStatus(const QString &text);
    void onVideoFrame(const QVideoFrame &frame);
    void decode(const QImage &frame);
    void onDecoded(const QString &code);
    void finish();

    QStackedWidget *m_body;
    ScannerView *m_view;
    QLabel *m_status;
    QProgressBar *m_starting;

    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;

    QThread m_decoderThread;
    QObject *m_decoder = nullptr; // lives in m_decoderThread
    bool m_decoding = false;
    QImage m_pending;
    QElapsedTimer m_sinceDecode;
    bool m_handedBack = false;
    bool m_closed = false;
};

} // namespace calvetra
