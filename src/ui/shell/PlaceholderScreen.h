#pragma once

#include <QWidget>

namespace calvetra {

// Stands in for a screen that is not built yet: its header and "قيد الإنشاء".
class PlaceholderScreen : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderScreen(const QString &title, bool backArrow = true, QWidget *parent = nullptr);
};

} // namespace calvetra
