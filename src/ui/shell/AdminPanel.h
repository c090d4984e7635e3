#pragma once

#include <QWidget>

namespace calvetra {

// The data administration page of the home screen: the menu that opens every register.
class AdminPanel : public QWidget
{
    Q_OBJECT

public:
    explicit AdminPanel(QWidget *parent = nullptr);

    // The menu entries in their order (1 to 13).
    struct Entry
    {
        int order;
        QString label;
        QString icon;
    };

    static const QList<Entry> &entries();
};

} // namespace calvetra
