#pragma once

#include <QDate>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QSoundEffect;
class QStackedWidget;
class QToolButton;

namespace calvetra {

class Attendance_Provider;
class CardListView;
class CardReaderListener;
class LottieWidget;
class PresentDelegate;

// The attendance page of the home screen: the setup (shift, sections, level, day, lecture), the
// counters, the card reader while capture is on, and the students present, latest first. All its
// data lives in the shared attendance holder; the page shows it and calls its operations.
class Attendance_Manage : public QWidget
{
    Q_OBJECT

public:
    explicit Attendance_Manage(QWidget *parent = nullptr);
    ~Attendance_Manage() override;

    // Wider than this, the setup and the present list stand side by side.
    static constexpr int kWideLayout = 600;

    // The listener exists only while capture is on.
    CardReaderListener *cardReader() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCardPart1();
    QWidget *buildCardPart2();
    QWidget *buildCardReader();
    QWidget *buildAttendanceStudent();

    void redraw();
    void redrawPresent();
    void placeAddButton();
    void applyLayout();

    void openSections();
    void openDayPicker();
    void openLectures();
    void toggleCapture();
    void openOverview(const QString &mode);
    void openManualEntry();
    void onCodeRead(const QString &code);
    void confirmDelete(const QVariantMap &row);
    void playSound();

    Attendance_Provider &_dataXProvider;

    QToolButton *m_panelButton = nullptr;
    QBoxLayout *m_body = nullptr;
    QScrollArea *m_setupScroll = nullptr;
    QWidget *m_setupCard = nullptr;
    QFrame *m_stackRule = nullptr;
    QLabel *m_latestLabel = nullptr;

    QWidget *m_panel = nullptr;
    QPropertyAnimation *m_panelAnimation = nullptr;
    int m_panelTarget = -1;
    QComboBox *m_studyBox = nullptr;
    QPushButton *m_sectionsButton = nullptr;
    QComboBox *m_classBox = nullptr;
    QLineEdit *m_dayField = nullptr;
    QLabel *m_dayLabel = nullptr;
    QPushButton *m_lectureButton = nullptr;
    QWidget *m_lectureDetails = nullptr;
    QLabel *m_subjectLabel = nullptr;
    QLabel *m_teacherLabel = nullptr;
    QLabel *m_classLabel = nullptr;
    QLabel *m_periodLabel = nullptr;

    QPushButton *m_captureButton = nullptr;
    QPushButton *m_totalButton = nullptr;
    QPushButton *m_presentButton = nullptr;
    QPushButton *m_absentButton = nullptr;

    QWidget *m_readerBlock = nullptr;
    QPointer<CardReaderListener> m_reader;
    QPointer<LottieWidget> m_animation;

    QStackedWidget *m_presentStack = nullptr;
    CardListView *m_presentList = nullptr;
    PresentDelegate *m_presentDelegate = nullptr;
    // The rows the list shows, kept to tell a new load from a mere notification.
    QList<QVariantMap> m_shownRows;
    QDate m_shownDay;

    QToolButton *m_addButton = nullptr;
    QSoundEffect *m_sound = nullptr;
};

} // namespace calvetra
