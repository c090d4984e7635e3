#pragma once

#include "common/CardList.h"
#include "db/Rows.h"

#include <QWidget>
#include <functional>

class QToolButton;

namespace calvetra {

class AppBar;
class ListBody;
class Route;

// What the register screens share: the app bar, the list body (busy circle, empty text, cards),
// the card buttons, the delete sheet, the add button and the reload. A reload shows the busy
// circle before it reads, and brings the reader back to the card they were on.
class ManageScreen : public QWidget
{
    Q_OBJECT

public:
    CardListView *list() const { return m_list; }

    // Reads the list again once the busy circle has been painted; a failed read keeps the list shown.
    void reload();

    bool isLoading() const { return m_loading; }

signals:
    // A reload has finished and the list shows its rows.
    void loaded();

protected:
    // `keyColumn` names each row (its id), so a reload finds the card the user was on.
    ManageScreen(const QString &title, const QString &emptyText, const QString &keyColumn, QWidget *parent);

    AppBar *appBar() const { return m_bar; }

    void setCardDelegate(CardDelegate *delegate);
    // The reload action of the app bar (and F5).
    void addRefreshAction();
    // The round add button in the bottom corner.
    QToolButton *addFloatingButton(const QString &tip = {});
    // A group of buttons kept in the bottom corner instead.
    void setCornerWidget(QWidget *corner);

    // Fills the model with the screen's rows (setRows or setPagedRows); may throw.
    virtual void load(RowListModel *model) = 0;
    // A card button was pressed.
    virtual void cardButton(const QString &id, int row) = 0;

    // Opens `screen` over this one; the list reloads when it closes.
    Route *openOnTop(QWidget *screen);
    // The delete confirmation for `nameLine`; `remove` throws or answers false when nothing went.
    void confirmDelete(const QString &nameLine, std::function<bool()> remove);

    void resizeEvent(QResizeEvent *event) override;

private:
    void readRows();

    AppBar *m_bar;
    ListBody *m_body;
    CardListView *m_list;
    QString m_keyColumn;
    ListPosition m_position;
    QWidget *m_corner = nullptr;
    int m_lastRow = -1;
    bool m_loading = false;
    bool m_readQueued = false;
    bool m_deleting = false;
};

} // namespace calvetra
