#pragma once

#include "print/PrintOutcome.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;

namespace calvetra {

// The print preview screen "Print - طباعة": shows the pages of a document as its builder paints them,
// prints it, saves it as PDF under its file name, and lays it out again on A4, Letter or (receipts)
// the 80 mm roll.
//
// Opening it after a printing function:
//     const PrintOutcome outcome = printTable(rows, shift, sections, levelTitle);
//     if (!outcome.ok())
//         return showMessage(outcome.message(), this);
//     auto *preview = new ShowPDF(outcome);   // then push it like any other screen
// or, for a document built from a screen, openPrintPreview below.
class ShowPDF : public QWidget
{
    Q_OBJECT

public:
    // The name the document is saved under and the builder that paints it, shown on A4 first.
    ShowPDF(const QString &fileName, DocumentBuilder build, QWidget *parent = nullptr);
    // Shown on the outcome's paper, with the 80 mm roll among the papers when the document has a
    // roll layout; a paper chosen is kept under the outcome's preference key, when it has one.
    explicit ShowPDF(const PrintOutcome &outcome, QWidget *parent = nullptr);
    ~ShowPDF() override;

    // The number of pages shown.
    int pageCount() const;

    QString fileName() const { return m_fileName; }

    PaperSize paperSize() const { return m_paper; }

    // Asks for a printer (the print dialog) and paints the document on it at the printer's
    // resolution; false when cancelled or painting failed.
    bool print();

    // Asks where to save (the save dialog, suggesting the file name in the documents folder) and
    // writes the document shown as PDF; false when cancelled or writing failed.
    bool save();

    // Lays the document out on the paper and shows it; the page shown before stays when that fails.
    bool setPaperSize(PaperSize paper);

    // Test seams. The print dialog: sets up the printer and answers whether to print. The save
    // dialog: answers the chosen path, empty when cancelled. An empty function restores the real one.
    using PrintDialog = std::function<bool(QPrinter &printer, QWidget *parent)>;
    using SaveDialog = std::function<QString(QWidget *parent, const QString &suggestedPath)>;
    static void setPrintDialog(PrintDialog dialog);
    static void setSaveDialog(SaveDialog dialog);

private:
    // Paints the document again on the paper in force; false when painting failed.
    bool showPages();
    void setStatus(const QString &text);

    QString m_fileName;
    DocumentBuilder m_build;
    PaperSize m_paper = PaperSize::A4;
    const char *m_paperKey = nullptr;        // where the chosen paper is remembered
    bool m_painted = false;                  // whether the last painting of the pages shown worked
    std::unique_ptr<QPrinter> m_pagePrinter; // holds the pages the view shows
    QPrintPreviewWidget *m_view;
    QComboBox *m_paperBox;
    QLabel *m_status;
};

// Builds a document behind the busy state of `from` (it can take a while on a big institute) and
// pushes its preview; a failure is told on `from`. `build` runs later, so it holds copies of what it
// prints. False when `from` is already busy.
bool openPrintPreview(QWidget *from, std::function<PrintOutcome()> build);

} // namespace calvetra
