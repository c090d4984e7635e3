/*
 * Shows live camera pictures and has a worker thread search some of them for a code. Frames reach
 * decode() from the video sink through onVideoFrame(), or directly through feedFrame(); the worker
 * posts its answer back to onDecoded() on the interface thread, so the flags are touched on that
 * thread alone and need no lock. m_decoding keeps one picture in work at a time. A code found, or
 * the back button, leads to finish(), after which further frames are ignored.
 */
#include "common/CameraScannerPage.h"

#include "common/PlainLabel.h"
#include "common/ScannerDecoder.h"
#include "common/ScannerView.h"

#include <QCamera>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace calvetra {

namespace {
// Reading a frame takes a while; a few frames a second find a code held up to the camera as fast.
constexpr int kDecodeIntervalMs = 250;

const QString kNoCameraText = QStringLiteral("لا توجد كاميرا متصلة بهذا الحاسوب");
const QString kCameraRefusedText = QStringLiteral("تعذر تشغيل الكاميرا، تأكد من السماح للبرنامج باستخدامها");
} // namespace

CameraScannerPage::CameraScannerPage(QWidget *parent)
    : QWidget(parent)
    , m_body(new QStackedWidget(this))
    , m_view(new ScannerView(this))
    , m_status(plainLabel(this))
    , m_starting(new QProgressBar(this))
{
    setObjectName(QStringLiteral("CameraScannerPage"));
    setWindowTitle(QStringLiteral("وجه الباركود باتجاه الكاميرا"));

    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setAutoRaise(true);
    auto *title = plainLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto *bar = new QHBoxLayout;
    bar->addWidget(back);
    bar->addWidget(title, 1);

    m_status->setObjectName(QStringLiteral("status"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    // An empty range turns the bar into a moving busy indicator with no percentage.
    m_starting->setRange(0, 0);
    m_starting->setTextVisible(false);
    m_starting->setMaximumWidth(240);
    auto *starting = new QWidget(this);
    auto *startingLayout = new QVBoxLayout(starting);
    startingLayout->addWidget(m_starting, 0, Qt::AlignCenter);

    // The starting page must go in first, since startCamera() selects it as index 0.
    m_body->addWidget(starting);
    m_body->addWidget(m_view);
    m_body->addWidget(m_status);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_body, 1);

    connect(back, &QToolButton::clicked, this, &CameraScannerPage::finish);
    // Comes last because startCamera() may switch pages at once, so all three must already be in
    // m_body.
    startCamera();
}

CameraScannerPage::~CameraScannerPage()
{
    if (m_camera)
        m_camera->stop();
    // quit() lets a decode already running finish, and wait() blocks until it has. Only then can
    // m_decoder be deleted from here, as its thread no longer runs, and a QThread must not be
    // destroyed while running.
    m_decoderThread.quit();
    m_decoderThread.wait();
    delete m_decoder;
}

QString CameraScannerPage::statusText() const
{
    return m_body->currentWidget() == m_status ? m_status->text() : QString();
}

void CameraScannerPage::startCamera()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    // Qt asks the system for access when the camera starts; a refusal comes back as a camera error.
    qDebug().noquote() << (device.isNull() ? QStringLiteral("Permission is denied")
                                           : QStringLiteral("Permission is granted"));
    if (device.isNull()) {
        showStatus(kNoCameraText);
        return;
    }
    m_camera = new QCamera(device, this);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraScannerPage::onVideoFrame);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &error) {
        qDebug().noquote() << QStringLiteral("Camera error: ") + error;
        m_camera->stop();
        showStatus(kCameraRefusedText);
    });
    // The busy page stays up until the first readable frame makes onVideoFrame() switch to the
    // picture, or an error brings up the status text.
    m_body->setCurrentIndex(0);
    m_camera->start();
}

void CameraScannerPage::showStatus(const QString &text)
{
    m_status->setText(text);
    m_body->setCurrentWidget(m_status);
}

void CameraScannerPage::onVideoFrame(const QVideoFrame &frame)
{
    if (m_handedBack || m_closed)
        return;
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    if (m_body->currentWidget() != m_view)
        m_body->setCurrentWidget(m_view);
    m_view->setFrame(image);
    // Each frame is shown, but one arriving during a decode, or under 250 ms after the last decode
    // began, is not searched. With decodes of 100 ms, a frame at 200 ms is only displayed and one
    // at 260 ms is decoded.
    if (!m_decoding && (!m_sinceDecode.isValid() || m_sinceDecode.elapsed() >= kDecodeIntervalMs))
        decode(image);
}

void CameraScannerPage::feedFrame(const QImage &frame)
{
    if (m_handedBack || m_closed || frame.isNull())
        return;
    if (m_decoding) {
        // Overwrites a picture already waiting, so a slow decode never builds up a queue.
        m_pending = frame;
        return;
    }
    decode(frame);
}

void CameraScannerPage::decode(const QImage &frame)
{
    // The thread starts with the first picture, so a page that never gets one runs no worker. The
    // decoder is a bare QObject without a parent, because an object with a parent cannot be moved
    // to another thread; it only gives the queued calls a thread to run in.
    if (!m_decoder) {
        m_decoder = new QObject;
        m_decoder->moveToThread(&m_decoderThread);
        m_decoderThread.start();
    }
    m_decoding = true;
    m_sinceDecode.start();
    // The page waits for this thread before it goes away, so the answer always finds it.
    QMetaObject::invokeMethod(
        m_decoder,
        [this, frame] {
            const QString code = decodeBarcode(frame);
            QMetaObject::invokeMethod(
                this, [this, code] { onDecoded(code); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void CameraScannerPage::onDecoded(const QString &code)
{
    // Cleared even when the page is already done, before the early return.
    m_decoding = false;
    if (m_handedBack || m_closed)
        return;
    if (!code.isEmpty()) {
        // Set before the signal, so frames arriving while its slots run cannot hand back a second
        // code. The page must outlive those slots, since finish() still runs on it.
        m_handedBack = true;
        m_pending = QImage();
        if (m_camera)
            m_camera->stop();
        emit codeScanned(code);
        finish();
        return;
    }
    if (!m_pending.isNull()) {
        const QImage next = m_pending;
        // Emptied before decoding; otherwise the same picture would be read again after every
        // empty answer.
        m_pending = QImage();
        decode(next);
    }
}

void CameraScannerPage::finish()
{
    // Keeps closed() to one emission when the back button is clicked after a code has already
    // ended the page.
    if (m_closed)
        return;
    m_closed = true;
    m_pending = QImage();
    if (m_camera)
        m_camera->stop();
    emit closed();
}

} // namespace calvetra
