#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace calvetra {

// The header of a screen: a back arrow that closes the screen's route, the title, and actions at
// the end. A screen with a list adds the reload action (it stands in for pull-to-refresh; F5 too).
class AppBar : public QWidget
{
    Q_OBJECT

public:
    explicit AppBar(const QString &title, QWidget *screen, bool backArrow = true);

    void setTitle(const QString &title);
    QString title() const;
    // Puts the title in the middle of the whole bar, whatever stands at its ends.
    void centreTitle();

    QToolButton *addAction(const QIcon &icon, const QString &tip, std::function<void()> action);
    QToolButton *addRefreshAction(std::function<void()> action);
    QHBoxLayout *actionsLayout() const { return m_actions; }

    // Icons drawn in the bar's colour, for screens that need the common glyphs.
    static QIcon glyph(const QString &name, const QColor &color = Qt::black);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_title;
    QHBoxLayout *m_actions;
    bool m_titleCentred = false;
};

// A centred busy indicator that spins while visible.
class ProgressIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressIndicator(QWidget *parent = nullptr, int size = 36, const QColor &color = QColor());

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_angle = 0;
    int m_timer = 0;
    QColor m_color;
};

} // namespace calvetra
