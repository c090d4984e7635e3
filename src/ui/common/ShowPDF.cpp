/*
 * Shows a document's pages in a preview and lets the same builder paint them again for a printer
 * or a PDF file. The view asks for its pages through paintRequested; the handler runs m_build on
 * the paper in m_paper and leaves the result in m_painted, which showPages returns. A paper change
 * goes through setPaperSize, which puts the old paper back when painting fails. print and save run
 * the builder afresh and do not reuse the pages shown. The two static dialog holders, when set,
 * stand in for the print and save dialogs of every ShowPDF.
 */
#include "common/ShowPDF.h"

#include "app/Paths.h"
#include "common/AppBar.h"
#include "common/BusyState.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "print/PdfTextMap.h"
#include "settings/Preferences.h"
#include "text/SafeFileName.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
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

// Sets only the name and the builder; the paper, the roll and the preference key keep
// PrintOutcome's defaults.
PrintOutcome builtOutcome(const QString &fileName, DocumentBuilder build)
{
    PrintOutcome outcome;
    outcome.fileName = fileName;
    outcome.build = std::move(build);
    return outcome;
}

QString askSavePath(QWidget *parent, const QString &suggested)
{
    if (saveDialog())
        return saveDialog()(parent, suggested);
    return QFileDialog::getSaveFileName(parent, QString(), suggested, QStringLiteral("PDF (*.pdf)"));
}
} // namespace

ShowPDF::ShowPDF(const QString &fileName, DocumentBuilder build, QWidget *parent)
    : ShowPDF(builtOutcome(fileName, std::move(build)), parent)
{
}

// The member order in the class matters: m_pagePrinter is declared before m_view, so the printer
// exists when the view is built on it.
ShowPDF::ShowPDF(const PrintOutcome &outcome, QWidget *parent)
    : QWidget(parent)
    , m_fileName(outcome.fileName)
    , m_build(outcome.build)
    , m_paper(outcome.paper)
    , m_paperKey(outcome.paperKey)
    , m_pagePrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , m_view(new QPrintPreviewWidget(m_pagePrinter.get(), this))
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
    QList<PaperSize> papers{PaperSize::A4, PaperSize::Letter};
    if (outcome.rollPaper)
        papers.append(PaperSize::Roll80);
    for (const PaperSize paper : papers)
        m_paperBox->addItem(paperName(paper), QVariant::fromValue(int(paper)));
    // findData gives -1 for a paper not in the list, which leaves the box with no choice shown.
    m_paperBox->setCurrentIndex(m_paperBox->findData(int(m_paper)));
    m_status->setObjectName(QStringLiteral("status"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(printButton);
    bar->addWidget(saveButton);
    bar->addWidget(m_paperBox);
    bar->addStretch();
    bar->addWidget(m_status);

    m_view->setObjectName(QStringLiteral("pagesView"));
    m_view->setViewMode(QPrintPreviewWidget::SinglePageView);
    // The signal cannot hand back a result, so m_painted carries it to showPages. Without a
    // builder it is false and nothing is painted.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { m_painted = m_build && m_build(*printer, m_paper); });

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
    // activated comes only from the user's choice, so setting the index from code does not call
    // this again.
    connect(m_paperBox, &QComboBox::activated, this, [this](int index) {
        if (!setPaperSize(PaperSize(m_paperBox->itemData(index).toInt())))
            m_paperBox->setCurrentIndex(m_paperBox->findData(int(m_paper)));
    });

    // Comes last, because painting needs the paintRequested connection made above.
    showPages();
}

// Left to the base class, the view would be deleted as a child widget only after m_pagePrinter, a
// member, was already destroyed.
ShowPDF::~ShowPDF()
{
    // The pages the view shows belong to its printer: the view goes first.
    delete m_view;
}

int ShowPDF::pageCount() const
{
    return m_view->pageCount();
}

void ShowPDF::setPrintDialog(PrintDialog dialog)
{
    printDialog() = std::move(dialog);
}

void ShowPDF::setSaveDialog(SaveDialog dialog)
{
    saveDialog() = std::move(dialog);
}

bool ShowPDF::showPages()
{
    // A roll is narrow and long: fitted to the width it would show its header alone.
    m_view->setZoomMode(m_paper == PaperSize::Roll80 ? QPrintPreviewWidget::FitInView
                                                     : QPrintPreviewWidget::FitToWidth);
    // Emits paintRequested before it returns, so m_painted and the page count below belong to this
    // painting.
    m_view->updatePreview();
    setStatus(QStringLiteral("عدد الصفحات : ") + QString::number(pageCount()));
    return m_painted;
}

void ShowPDF::setStatus(const QString &text)
{
    m_status->setText(text);
}

// The paper already shown counts as success, with no painting and no preference written.
bool ShowPDF::setPaperSize(PaperSize paper)
{
    if (paper == m_paper)
        return true;
    if (!m_build)
        return false;
    const PaperSize shown = m_paper;
    // Set before painting, since the paintRequested handler reads m_paper.
    m_paper = paper;
    if (!showPages()) {
        m_paper = shown;
        // The failed attempt may have replaced the pages, so the old paper is painted again. This
        // call writes the page count to the status, so the failure text has to come after it.
        showPages();
        setStatus(QStringLiteral("تعذر تجهيز الصفحات"));
        return false;
    }
    m_paperBox->setCurrentIndex(m_paperBox->findData(int(paper)));
    if (m_paperKey)
        Preferences::setValue(m_paperKey, paperName(paper));
    return true;
}

bool ShowPDF::print()
{
    if (!m_build)
        return false;
    // A printer of its own, so choices in the dialog do not touch the one behind the preview.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_fileName);
    printer.setPageSize(PageFormat::standard(m_paper).qPageSize());
    if (!askPrinter(printer, this))
        return false;
    // A sheet may have been switched to another in the printer's dialog; the document follows. The
    // roll, chosen here, stays: the dialog offers only the printer's named sizes.
    const QPageSize::PageSizeId chosen = printer.pageLayout().pageSize().id();
    // Local to this print: with A4 shown and Letter chosen, Letter is printed while the preview
    // stays on A4. With A3 chosen, the document keeps its A4 layout.
    PaperSize paper = m_paper;
    if (m_paper != PaperSize::Roll80 && (chosen == QPageSize::Letter || chosen == QPageSize::A4))
        paper = chosen == QPageSize::Letter ? PaperSize::Letter : PaperSize::A4;
    if (!m_build(printer, paper))
        return false;
    // Printing to a file writes a PDF through Qt alone: its text maps are completed the same way.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return PdfTextMap::completeFile(printer.outputFileName());
    return true;
}

bool ShowPDF::save()
{
    const QString suggested = QDir(Paths::documentsDir()).filePath(safeFileName(m_fileName));
    const QString path = askSavePath(this, suggested);
    // An empty path is a cancel and leaves the status text as it was.
    if (path.isEmpty())
        return false;
    const bool written = m_build && writePdf(path, m_build, m_paper);
    setStatus(written ? QStringLiteral("تم حفظ الملف") : QStringLiteral("تعذر حفظ الملف"));
    return written;
}

bool openPrintPreview(QWidget *from, std::function<PrintOutcome()> build)
{
    // The builder is moved into the task, so it does not depend on this call's argument still
    // existing when it runs.
    return runWhenBusyShown(from, [from, build = std::move(build)] {
        const PrintOutcome outcome = build();
        if (!outcome.ok())
            return showMessage(outcome.message(), from);
        SlideRightRoute(new ShowPDF(outcome));
    });
}

} // namespace calvetra
