#pragma once

#include <QByteArray>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace calvetra {

// The institute's details: name, code, description, year, address, phone and logo.
class InfoApp : public QWidget
{
    Q_OBJECT

public:
    explicit InfoApp(QWidget *parent = nullptr);

    // The picture bytes the picture area shows (empty while it shows the grey placeholder).
    QByteArray shownPicture() const { return m_shownPicture; }

private:
    struct Field
    {
        const char *key;
        QString label;
        QString emptyMessage;
        QLineEdit *edit = nullptr;
        QLabel *error = nullptr;
    };

    void _loadData();
    void _pickImage();
    void _saveSettings();
    bool validate();
    void showPicture(const QByteArray &bytes);

    QList<Field> m_fields;
    QToolButton *m_picture;
    QByteArray m_chosenPicture; // picked on this screen; empty when none was picked
    QByteArray m_shownPicture;
    bool m_saving = false;
};

} // namespace calvetra
