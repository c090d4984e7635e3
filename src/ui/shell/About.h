#pragma once

#include <QWidget>

namespace calvetra {

// The version, the product name, the maker's entry and those of its contact entries that are set
// (Preferences::kContact…), where the data lives with a button that opens the folder, the bundled
// fonts with their licences, and what the program does.
class About : public QWidget
{
    Q_OBJECT

public:
    explicit About(QWidget *parent = nullptr);
};

} // namespace calvetra
