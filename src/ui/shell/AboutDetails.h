#pragma once

#include <QWidget>

namespace calvetra {

// The developer's card: the photo in a ring, the name, "@" and the town, and the job line.
class AboutDetails : public QWidget
{
    Q_OBJECT

public:
    AboutDetails(const QString &tag, const QString &name, const QString &town, const QString &job, const QString &photo,
                 QWidget *parent = nullptr);

    QString tag() const { return m_tag; }

    // A picture asset cut to a circle of the given diameter.
    static QPixmap roundPhoto(const QString &asset, int diameter);

private:
    QString m_tag;
};

} // namespace calvetra
