#include "students/StudentChoice.h"

#include "db/DatabaseManager.h"
#include "text/NameSearch.h"

#include <QComboBox>
#include <QDebug>
#include <QHash>

namespace calvetra::students {

namespace {
QString text(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}
} // namespace

StudentFilter::StudentFilter(Rows all)
    : m_all(std::move(all))
{
    m_position.reserve(m_all.size());
    for (qsizetype i = 0; i < m_all.size(); ++i)
        m_position.insert(m_all.at(i).value(QStringLiteral("stud_id")).toLongLong(), i);
    if (m_all.isEmpty())
        return;
    try {
        DatabaseManager::instance().refreshStudentSearch();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
    }
}

Rows StudentFilter::matching(const QString &query) const
{
    if (NameQuery(query).isEmpty())
        return m_all;
    QList<qint64> ids;
    try {
        ids = DatabaseManager::instance().findStudentIds(query);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
        return {};
    }
    Rows found;
    for (qint64 id : std::as_const(ids)) {
        const auto at = m_position.constFind(id);
        if (at != m_position.constEnd())
            found << m_all.at(*at);
    }
    return found;
}

void StudentChoiceModel::setRows(Rows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int StudentChoiceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StudentChoiceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return QString(text(row, "class_title") + QStringLiteral(" / ") + text(row, "fullname"));
    if (role == Qt::UserRole)
        return text(row, "stud_id");
    return {};
}

void fillStudentChoice(QComboBox *box, Rows rows, const QString &chosenId)
{
    const QSignalBlocker blocker(box);
    auto *model = qobject_cast<StudentChoiceModel *>(box->model());
    if (!model) {
        model = new StudentChoiceModel(box);
        box->setModel(model);
    }
    qsizetype selected = -1;
    if (!chosenId.isEmpty()) {
        for (qsizetype i = 0; i < rows.size() && selected < 0; ++i) {
            if (text(rows.at(i), "stud_id") == chosenId)
                selected = i;
        }
    }
    model->setRows(std::move(rows));
    box->setCurrentIndex(int(selected));
}

} // namespace calvetra::students
