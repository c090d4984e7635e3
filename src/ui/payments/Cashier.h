#pragma once

#include "db/Rows.h"
#include "print/PrintOutcome.h"

#include <QImage>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableView;
class QTimer;

namespace calvetra {

class CardReaderListener;
class CashierTableModel;

// "أمين الصندوق": the front desk's payment screen, worked from the keyboard. A card read (or a
// name searched) shows the student and one row per subscribed cycle with what remains; Enter
// puts the remaining amount in, Enter again records the payment and shows its receipt; Ctrl+P
// prints it, F2 previews it, Escape waits for the next card.
class Cashier : public QWidget
{
    Q_OBJECT

public:
    enum class Stage {
        Waiting, // for a card or a name
        Student, // a student's cycles are shown, one selected
        Amount,  // the amount of the selected cycle is being typed
        Paid,    // the payment was recorded, its receipt is shown
    };

    explicit Cashier(QWidget *parent = nullptr);

    Stage stage() const { return m_stage; }

    CardReaderListener *cardReader() const { return m_reader; }

    QTableView *cyclesView() const { return m_cyclesView; }

    // The student shown (stud_id, fullname, class, classType, study, isFree); empty while waiting.
    const Row &student() const { return m_student; }

    // The last payment recorded here and its receipt.
    std::optional<qint64> lastPayment() const { return m_payId; }

    const PrintOutcome &receipt() const { return m_receipt; }

    // A card read: the student holding the code, or the message that nobody does.
    void readCard(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onCodeRead(const QString &code);
    void search();
    void moveResult(int step);
    void pickResult();
    void showStudent(const Row &student);
    void loadCycles(std::optional<qint64> keepCycle);
    void fillAmount();
    void save();
    void showReceipt();
    void showReceiptPage();
    void fitReceiptPage();
    void printReceipt();
    void previewReceipt();
    void openTill();
    void backToWaiting();
    void setStage(Stage stage);
    void focusStage();
    void refocusLater();
    void tell(const QString &message);

    Stage m_stage = Stage::Waiting;
    Row m_student;
    Rows m_results;
    std::optional<qint64> m_payId;
    PrintOutcome m_receipt;
    QImage m_receiptPage; // the receipt's page as painted, before it is fitted to its box
    PaperSize m_receiptPaper = PaperSize::A4;

    CardReaderListener *m_reader;
    QTimer *m_searchTimer;
    QLineEdit *m_search;
    QListWidget *m_resultsView;
    QLabel *m_notice;
    QWidget *m_studentPanel;
    QLabel *m_studentName;
    QLabel *m_studentInfo;
    QLabel *m_noCycles;
    CashierTableModel *m_cycles;
    QTableView *m_cyclesView;
    QWidget *m_payBar;
    QLineEdit *m_amount;
    QLabel *m_currency;
    QComboBox *m_method;
    QWidget *m_receiptPanel;
    QLabel *m_receiptTitle;
    QLabel *m_receiptImage;
    QLabel *m_hints;
};

} // namespace calvetra
