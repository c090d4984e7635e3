/*
 * Shows cycles as cards built from a financial report and answers the buttons on those cards.
 * load() fetches and numbers the rows for the list's model, and a press comes back through
 * cardButton() as a button id and a row index, which leads to a toggle, another screen or a
 * confirmed delete. The model holds the rows while the delegate holds which cards are open, so
 * load() resets both together.
 */
#include "cycles/CyclesManagement.h"

#include "common/ExcelExport.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "cycles/CycleCardDelegate.h"
#include "cycles/CycleForm.h"
#include "cycles/CyclesAdd.h"
#include "cycles/CyclesEdit.h"
#include "db/DatabaseManager.h"
#include "export/Sheets.h"
#include "shell/ScreenLinks.h"
#include "text/Numbers.h"

#include <QToolButton>

namespace calvetra {

namespace {

// Gives `absent` only for a missing or NULL column; an empty text in the row is returned as it is.
QString textOr(const Row &row, const char *key, const QString &absent)
{
    const QVariant value = row.value(QLatin1String(key));
    return value.isValid() && !value.isNull() ? value.toString() : absent;
}

} // namespace

CyclesManagement::CyclesManagement(const QString &teacherId, const QString &studentId, QWidget *parent)
    : ManageScreen(QStringLiteral("أدارة الدورات"), QStringLiteral("لايوجد بيانات حالياً"), QStringLiteral("cycle_id"),
                   parent)
    , m_teacherId(teacherId)
    , m_studentId(studentId)
{
    setObjectName(QStringLiteral("CyclesManagement"));
    addExcelButton(appBar(), [this] {
        exportToExcel(this, QStringLiteral("تقرير الدورات"),
                      {{QStringLiteral("الدورات"), xlsx::sheets::cyclesReport(), rows()}});
    });
    addRefreshAction();
    list()->setObjectName(QStringLiteral("cycleList"));
    // A card grows when its financial section opens, so cards are measured one by one; a list of
    // cycles stays short enough for that.
    list()->setUniformItemSizes(false);
    // load() goes through m_delegate, so it must not run before this assignment.
    m_delegate = new CycleCardDelegate(list());
    setCardDelegate(m_delegate);
    connect(addFloatingButton(QStringLiteral("أضافة دورة جديدة")), &QToolButton::clicked, this,
            [this] { openOnTop(new CyclesAdd); });
}

void CyclesManagement::load(RowListModel *model)
{
    // The report answers an empty list on failure, which shows as no cycles.
    Rows rows = DatabaseManager::instance().fetchCycleFinancialReport(m_studentId, m_teacherId);
    // Cards are numbered from 1 in report order: the row at index 0 gets position 1.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].insert(QStringLiteral("position"), i + 1);
    // Closed before the new rows go in, so no section is carried over from the previous load.
    m_delegate->closeAll();
    model->setRows(std::move(rows));
}

void CyclesManagement::cardButton(const QString &id, int row)
{
    if (row < 0 || row >= rows().size())
        return;
    // A copy, so the values used below do not depend on the model keeping its rows.
    const Row cycle = rows().at(row);
    if (id == QLatin1String("finance")) {
        toggleFinance(row);
    } else if (id == QLatin1String("students")) {
        SlideRightRoute(ScreenLinks::cyclesDashboard(cycle.value(QStringLiteral("cycle_id")).toString()));
    } else if (id == QLatin1String("edit")) {
        openEdit(cycle);
    } else if (id == QLatin1String("delete")) {
        // The lambda carries only the id, not the row; a result of 0 or less counts as a failed
        // delete.
        const qint64 cycleId = cycle.value(QStringLiteral("cycle_id")).toLongLong();
        confirmDelete(QStringLiteral("العنوان : ") + textOr(cycle, "teacher_name", {}) + QStringLiteral(" - ") +
                          textOr(cycle, "subject_title", {}),
                      [cycleId] { return DatabaseManager::instance().deleteCycle(cycleId) > 0; });
    }
}

void CyclesManagement::toggleFinance(int row)
{
    const Row &cycle = rows().at(row);
    m_delegate->setOpen(cycle, !m_delegate->isOpen(cycle));
    // The view has to be told that this one card changed height, or the cards below it would keep
    // their old places.
    emit m_delegate->sizeHintChanged(list()->rowModel()->index(row));
    list()->viewport()->update();
}

void CyclesManagement::openEdit(const Row &row)
{
    // An absent day or time is passed as the word "null", while the other absent texts are passed
    // empty.
    auto *edit = new CyclesEdit(
        textOr(row, "cycle_id", {}), textOr(row, "title", {}), textOr(row, "duration", {}),
        editableNumber(row.value(QStringLiteral("cost"))), textOr(row, "currency", {}),
        editableNumber(row.value(QStringLiteral("institute_percentage"))), textOr(row, "teach_id", {}),
        textOr(row, "sub_id", {}), textOr(row, "day", QStringLiteral("null")),
        textOr(row, "time_start", QStringLiteral("null")), textOr(row, "time_end", QStringLiteral("null")),
        CycleForm::readDate(textOr(row, "startDate", {})), CycleForm::readDate(textOr(row, "endDate", {})));
    openOnTop(edit);
}

} // namespace calvetra
