/*
 * Stacks a busy indicator, a text and a card list, and shows one of them by load state and row
 * count.
 */
#include "common/ListBody.h"

#include "common/AppBar.h"
#include "common/CardList.h"
#include "common/PlainLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace calvetra {

ListBody::ListBody(const QString &emptyText, QWidget *parent)
    : QStackedWidget(parent)
    , m_empty(plainLabel(emptyText, this))
    , m_list(new CardListView(this))
{
    auto *busy = new QWidget(this);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new ProgressIndicator(busy), 0, Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    // The busy page must be added first, since showState() picks it by index 0.
    addWidget(busy);
    addWidget(m_empty);
    addWidget(m_list);
}

// Pass false only after the model is filled: the row count is read once, here.
void ListBody::showState(bool loading)
{
    if (loading)
        setCurrentIndex(0);
    else
        setCurrentWidget(m_list->rowModel()->rowCount() == 0 ? static_cast<QWidget *>(m_empty) : m_list);
}

} // namespace calvetra
