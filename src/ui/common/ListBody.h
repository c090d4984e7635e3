#pragma once

#include <QStackedWidget>

class QLabel;

namespace calvetra {

class CardListView;

// The body of a list screen: a busy circle while the rows are read, then the empty text when there
// are none, or the cards.
class ListBody : public QStackedWidget
{
    Q_OBJECT

public:
    ListBody(const QString &emptyText, QWidget *parent = nullptr);

    CardListView *list() const { return m_list; }

    // The busy circle while loading; otherwise the empty text or the cards, by the list's rows.
    void showState(bool loading);

private:
    QLabel *m_empty;
    CardListView *m_list;
};

} // namespace calvetra
