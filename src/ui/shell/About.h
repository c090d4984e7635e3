#pragma once

#include <QWidget>

namespace calvetra {

// The version, the product name, the makers' contact entries and what the program does.
class About : public QWidget
{
    Q_OBJECT

public:
    explicit About(QWidget *parent = nullptr);
};

} // namespace calvetra
