#include "common/ShowPDF.h"

#include "app/Paths.h"
#include "common/AppBar.h"
#include "common/BusyState.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "text/SafeFileName.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QVBoxLayout>

namespace calvetra {

namespace {
ShowPDF::PrintDialog &printDialog()
{
    static ShowPDF::PrintDialog dialog;
    return dialog;
}

ShowPDF::SaveDialog &saveDialog()
{
    static ShowPDF::SaveDialog dialog;
    return dialog;
}

bool askPrinter(QPrinter &printer, QWidget *parent)
{
    if (printDialog())
        return printDialog()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString askSavePath(QWidget *parent, const QString &suggested)
{
    if (saveDialog())
        return saveDialog()(parent, suggested);
    return QFileDialog::getSaveFileName(parent, QString(), suggested, QStringLiteral("PDF (*.pdf)"));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

ShowPDF::ShowPDF(const PrintOutcome &outcome, QWidget *parent)
    : ShowPDF(outcome.filePath, outcome.fileName, outcome.build, parent)
{
}

ShowPDF::ShowPDF(const QString &pdfPath, const QString &fileName, DocumentBuilder build, QWidget *parent)
    : QWidget(parent)
    , m_fileName(fileName)
    , m_build(std::move(build))
    , m_document(new QPdfDocument(this))
    , m_view(new QPdfView(this))
    , m_paperBox(new QComboBox(this))
    , m_status(plainLabel(this))
{
    setObjectName(QStringLiteral("ShowPDF"));
    setWindowTitle(QStringLiteral("Print - طباعة"));
    setLayoutDirection(Qt::RightToLeft);

    auto *printButton =
        new QPushButton(QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)),
                        QStringLiteral("طباعة"), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    auto *saveButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("حفظ"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    m_paperBox->setObjectName(QStringLiteral("paperSize"));
    m_paperBox->addItem(QStringLiteral("A4"), QVariant::fromValue(int(PaperSize::A4)));
    m_paperBox->addItem(QStringLiteral("Letter"), QVariant::fromValue(int(PaperSize::Letter)));
    m_status->setObjectName(QStringLiteral("status"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(printButton);
    bar->addWidget(saveButton);
    bar->addWidget(m_paperBox);
    bar->addStretch();
    bar->addWidget(m_status);

    m_view->setObjectName(QStringLiteral("pdfView"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setDocument(m_document);

    // The same bar as every pushed screen: its title and the back arrow, laid out like theirs.
    auto *appBar = new AppBar(windowTitle(), this);
    appBar->setLayoutDirection(Qt::LeftToRight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(appBar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(9, 0, 9, 9);
    body->addLayout(bar);
    body->addWidget(m_view, 1);
    layout->addLayout(body, 1);

    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_paperBox, &QComboBox::activated, this, [this](int index) {
        if (!setPaperSize(PaperSize(m_paperBox->itemData(index).toInt())))
            m_paperBox->setCurrentIndex(m_paper == PaperSize::A4 ? 0 : 1);
    });

    showPdf(readFile(pdfPath));
}

ShowPDF::~ShowPDF()
{
    // The view's renderer only stops its render thread, never frees it; back on this thread it does.
    if (auto *renderer = m_view->findChild<QPdfPageRenderer *>())
        renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
    // The document reads from the buffer until it is closed.
    m_view->setDocument(nullptr);
    m_document->close();
}

void ShowPDF::setPrintDialog(PrintDialog dialog)
{
    printDialog() = std::move(dialog);
}

void ShowPDF::setSaveDialog(SaveDialog dialog)
{
    saveDialog() = std::move(dialog);
}

void ShowPDF::showPdf(const QByteArray &pdf)
{
    m_document->close();
    m_buffer.close();
    m_bytes = pdf;
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_document->load(&m_buffer);
    setStatus(QStringLiteral("عدد الصفحات : ") + QString::number(m_document->pageCount()));
}

void ShowPDF::setStatus(const QString &text)
{
    m_status->setText(text);
}

bool ShowPDF::setPaperSize(PaperSize paper)
{
    if (paper == m_paper)
        return true;
    if (!m_build)
        return false;
    const QByteArray pdf = pdfBytes(m_build, paper);
    if (pdf.isEmpty()) {
        setStatus(QStringLiteral("تعذر تجهيز الصفحات"));
        return false;
    }
    m_paper = paper;
    m_paperBox->setCurrentIndex(paper == PaperSize::A4 ? 0 : 1);
    showPdf(pdf);
    return true;
}

bool ShowPDF::print()
{
    if (!m_build)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_fileName);
    printer.setPageSize(QPageSize(m_paper == PaperSize::A4 ? QPageSize::A4 : QPageSize::Letter));
    if (!askPrinter(printer, this))
        return false;
    // The printer may have been switched to another paper in its dialog; the document follows.
    const QPageSize::PageSizeId chosen = printer.pageLayout().pageSize().id();
    const PaperSize paper = chosen == QPageSize::Letter ? PaperSize::Letter
                            : chosen == QPageSize::A4   ? PaperSize::A4
                                                        : m_paper;
    return m_build(printer, paper);
}

bool ShowPDF::save()
{
    const QString suggested = QDir(Paths::documentsDir()).filePath(safeFileName(m_fileName));
    const QString path = askSavePath(this, suggested);
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(m_bytes) == m_bytes.size() && file.commit();
    setStatus(written ? QStringLiteral("تم حفظ الملف") : QStringLiteral("تعذر حفظ الملف"));
    return written;
}

bool openPrintPreview(QWidget *from, std::function<PrintOutcome()> build)
{
    return runWhenBusyShown(from, [from, build = std::move(build)] {
        const PrintOutcome outcome = build();
        if (!outcome.ok())
            return showMessage(outcome.message(), from);
        SlideRightRoute(new ShowPDF(outcome));
    });
}

} // namespace calvetra
