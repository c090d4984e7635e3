/*
 * Builds a heading with a two-column grid of coloured tiles under it, and later replaces the texts
 * the tiles show. The constructor creates the tiles from a local table, each starting at "0", and
 * keeps their pointers in m_tiles. setFigures then matches texts to tiles purely by position, so
 * the table and the list in setFigures must stay in the same order. dashboardHeading stands apart
 * from the class because the earnings column uses it too.
 */
#include "dashboard/StudentDashboard.h"

#include "common/PlainLabel.h"
#include "dashboard/ClipRRectBuilder.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace calvetra {

// The label and the rule are children of the returned box, and the box is a child of parent, so
// the caller only has to place it in a layout.
QWidget *dashboardHeading(const QString &text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *label = plainLabel(text, box);
    QFont font = label->font();
    font.setPointSize(15);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto *rule = new QFrame(box);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    layout->addWidget(rule);
    return box;
}

StudentDashboard::StudentDashboard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StudentDashboard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(dashboardHeading(QStringLiteral("احصائية الطلاب"), this));

    struct Tile
    {
        const char *name;
        QString label;
        QColor color;
    };

    // The row order here fixes both the place in the grid and the figure received: "moneyTile" is
    // index 3, so it takes the fourth text in setFigures.
    const QList<Tile> tiles{
        {"studentsTile", QStringLiteral(": أجمالي الطلاب"), QColor(0x4C, 0xAF, 0x50)},
        {"attendanceTile", QStringLiteral(": أجمالي حضور الطلاب"), QColor(0xFF, 0x98, 0x00)},
        {"teachersTile", QStringLiteral(": أجمالي الاساتذة"), QColor(0xE9, 0x1E, 0x63)},
        {"moneyTile", QStringLiteral(": أجمالي الارباح"), QColor(0x21, 0x96, 0xF3)},
        {"freeTile", QStringLiteral(": طلاب مجانيين"), QColor(0x21, 0x21, 0x21)},
        {"owedTile", QStringLiteral(": أرباح مطلوبة"), QColor(0x9C, 0x27, 0xB0)},
        {"cyclesTile", QStringLiteral(": أجمالي الدورات"), QColor(0x60, 0x7D, 0x8B)},
        {"subscriptionsTile", QStringLiteral(": أجمالي الاشتراكات"), QColor(0x9E, 0x9E, 0x9E)},
        {"expensesTile", QStringLiteral(": أجمالي المصاريف"), QColor(0x00, 0x96, 0x88)},
    };
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    for (int i = 0; i < tiles.size(); ++i) {
        auto *tile = new ClipRRectBuilder(tiles.at(i).color, tiles.at(i).label, QStringLiteral("0"), this);
        tile->setObjectName(QLatin1String(tiles.at(i).name));
        // Fills row by row: index 4 lands at row 2, column 0, and index 8, the ninth tile, sits
        // alone in row 4.
        grid->addWidget(tile, i / 2, i % 2);
        m_tiles.append(tile);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
}

void StudentDashboard::setFigures(const DashboardFigures &figures)
{
    // One text per tile, in the order of the constructor's table. The loop runs over the tiles, so
    // a tile added there without a text here would index past the end of this list.
    const QStringList values{figures.students, figures.attendance,    figures.teachers,
                             figures.money,    figures.freeStudents,  figures.owed,
                             figures.cycles,   figures.subscriptions, figures.expenses};
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setValue(values.at(i));
}

} // namespace calvetra
