#pragma once

#include <QLabel>

namespace calvetra {

// The product heading: "Calvetra" in bold at size 18, right to left.
class H1 : public QLabel
{
    Q_OBJECT

public:
    explicit H1(QWidget *parent = nullptr);
};

} // namespace calvetra
