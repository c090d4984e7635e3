#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace calvetra {

// The warning across the top of the window while the database is damaged (DamageWarning): on the
// home screen, on every form that saves, during the splash. It stays until a restore or a wipe has
// replaced the file; its button leads to the backup page.
class DamageBanner : public QWidget
{
    Q_OBJECT

public:
    explicit DamageBanner(QWidget *parent = nullptr);

    // What the button does; the shell sets it once (it knows the home screen and the navigator).
    static void setOpenBackupAction(std::function<void()> action);

    static const QString &text();

private:
    void follow();

    QLabel *m_text;
    QPushButton *m_open;
};

} // namespace calvetra
