#include "cycles/CyclesManagement.h"

#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "common/CardList.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "cycles/CycleCardDelegate.h"
#include "cycles/CycleForm.h"
#include "cycles/CyclesAdd.h"
#include "cycles/CyclesEdit.h"
#include "db/DatabaseManager.h"
#include "shell/ScreenLinks.h"
#include "text/Numbers.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {

enum Page { Loading, Empty, List };

QString textOr(const Row &row, const char *key, const QString &absent)
{
    const QVariant value = row.value(QLatin1String(key));
    return value.isValid() && !value.isNull() ? value.toString() : absent;
}

} // namespace

CyclesManagement::CyclesManagement(const QString &teacherId, const QString &studentId, QWidget *parent)
    : QWidget(parent)
    , m_teacherId(teacherId)
    , m_studentId(studentId)
{
    setObjectName(QStringLiteral("CyclesManagement"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("أدارة الدورات"), this);
    bar->addRefreshAction([this] { getData(); });
    layout->addWidget(bar);

    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);
    auto *busy = new QWidget(m_body);
    (new QVBoxLayout(busy))->addWidget(new ProgressIndicator(busy), 0, Qt::AlignCenter);
    m_body->addWidget(busy);
    auto *empty = plainLabel(QStringLiteral("لايوجد بيانات حالياً"), m_body);
    empty->setObjectName(QStringLiteral("emptyText"));
    empty->setAlignment(Qt::AlignCenter);
    m_body->addWidget(empty);

    m_list = new CardListView(m_body);
    // A card grows when its financial section opens, so cards are measured one by one; a list of
    // cycles stays short enough for that.
    m_list->setUniformItemSizes(false);
    m_delegate = new CycleCardDelegate(m_list);
    m_list->setCardDelegate(m_delegate);
    connect(m_list, &CardListView::buttonClicked, this, &CyclesManagement::onButton);
    m_body->addWidget(m_list);

    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setIcon(AppBar::glyph(QStringLiteral("add"), Qt::white));
    m_add->setIconSize(QSize(26, 26));
    m_add->setFixedSize(56, 56);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setToolTip(QStringLiteral("أضافة دورة جديدة"));
    m_add->setStyleSheet(QStringLiteral("QToolButton { background: #673AB7; border-radius: 16px; }"
                                        "QToolButton:hover { background: #5E35B1; }"));
    connect(m_add, &QToolButton::clicked, this, &CyclesManagement::openAdd);

    getData();
}

void CyclesManagement::getData()
{
    m_loading = true;
    m_body->setCurrentIndex(Loading);
    // The report answers an empty list on failure, which shows as no cycles.
    Rows rows = DatabaseManager::instance().fetchCycleFinancialReport(m_studentId, m_teacherId);
    for (int i = 0; i < rows.size(); ++i)
        rows[i].insert(QStringLiteral("position"), i + 1);
    m_rows = rows;
    m_delegate->closeAll();
    m_list->rowModel()->setRows(std::move(rows));
    m_loading = false;
    m_body->setCurrentIndex(m_rows.isEmpty() ? Empty : List);
}

void CyclesManagement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_add->move(width() - m_add->width() - 20, height() - m_add->height() - 20);
    m_add->raise();
}

void CyclesManagement::onButton(const QString &id, int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const Row &cycle = m_rows.at(row);
    if (id == QLatin1String("finance"))
        toggleFinance(row);
    else if (id == QLatin1String("students"))
        SlideRightRoute(ScreenLinks::cyclesDashboard(cycle.value(QStringLiteral("cycle_id")).toString()));
    else if (id == QLatin1String("edit"))
        openEdit(cycle);
    else if (id == QLatin1String("delete"))
        confirmDelete(cycle);
}

void CyclesManagement::toggleFinance(int row)
{
    const Row &cycle = m_rows.at(row);
    m_delegate->setOpen(cycle, !m_delegate->isOpen(cycle));
    emit m_delegate->sizeHintChanged(m_list->rowModel()->index(row));
    m_list->viewport()->update();
}

void CyclesManagement::openEdit(const Row &row)
{
    auto *edit = new CyclesEdit(
        textOr(row, "cycle_id", {}), textOr(row, "title", {}), textOr(row, "duration", {}),
        editableNumber(row.value(QStringLiteral("cost"))), textOr(row, "currency", {}),
        editableNumber(row.value(QStringLiteral("institute_percentage"))), textOr(row, "teach_id", {}),
        textOr(row, "sub_id", {}), textOr(row, "day", QStringLiteral("null")),
        textOr(row, "time_start", QStringLiteral("null")), textOr(row, "time_end", QStringLiteral("null")),
        CycleForm::readDate(textOr(row, "startDate", {})), CycleForm::readDate(textOr(row, "endDate", {})));
    if (Route *route = SlideRightRoute(edit))
        connect(route, &Route::closed, this, &CyclesManagement::getData);
}

void CyclesManagement::openAdd()
{
    if (Route *route = SlideRightRoute(new CyclesAdd))
        connect(route, &Route::closed, this, &CyclesManagement::getData);
}

void CyclesManagement::confirmDelete(const Row &row)
{
    const qint64 id = row.value(QStringLiteral("cycle_id")).toLongLong();
    auto *sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("deleteSheet"));
    sheet->addLine(QStringLiteral("هل انت متاكد من عملية الحذف"));
    sheet->addDivider();
    sheet->addLine(QStringLiteral("العنوان : ") + textOr(row, "teacher_name", {}) + QStringLiteral(" - ") +
                   textOr(row, "subject_title", {}));
    sheet->addDivider();
    QPushButton *confirm =
        sheet->addButton(QStringLiteral("حذف الان"), AppBar::glyph(QStringLiteral("delete"), Qt::white));
    confirm->setObjectName(QStringLiteral("deleteNowButton"));
    connect(confirm, &QPushButton::clicked, this, [this, sheet, confirm, id] {
        if (m_deleting)
            return;
        m_deleting = true;
        confirm->setEnabled(false);
        int deleted = 0;
        try {
            deleted = DatabaseManager::instance().deleteCycle(id);
        } catch (const std::exception &error) {
            qDebug().noquote() << QString::fromUtf8(error.what());
        }
        m_deleting = false;
        if (deleted > 0) {
            showMessage(QStringLiteral("تم الحذف بنجاح"), this);
            getData();
            sheet->dismiss();
        } else {
            showMessage(QStringLiteral("لم يتم حذف بنجاح"), this);
            confirm->setEnabled(true);
        }
    });
    sheet->open();
}

} // namespace calvetra
