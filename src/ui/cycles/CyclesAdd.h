#pragma once

#include "cycles/CycleForm.h"

namespace calvetra {

// The form of a new cycle. It starts from the dates and times last picked on it and keeps every
// value after a save, so the next cycle only needs what differs.
class CyclesAdd : public CycleForm
{
    Q_OBJECT

public:
    explicit CyclesAdd(QWidget *parent = nullptr);

private:
    void _loadSavedDates();
    void _updateDuration();
    void _saveDates();
    void timePicked(bool start, const QString &text) override;
    void datesPicked() override;
    void save() override;
};

} // namespace calvetra
