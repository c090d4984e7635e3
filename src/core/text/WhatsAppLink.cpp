#include "text/WhatsAppLink.h"

#include <QUrlQuery>

namespace calvetra {

QUrl whatsAppChatLink(const QString &phone)
{
    // Encoded up front: QUrlQuery alone would keep "+" (read as a space by form decoders) and
    // decode a "%41" in the number into "A".
    const QByteArray value = QUrl::toPercentEncoding(QStringLiteral("+964") + phone);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("phone"), QString::fromLatin1(value));
    QUrl link;
    link.setScheme(QStringLiteral("whatsapp"));
    link.setHost(QStringLiteral("send"));
    link.setQuery(query);
    return link;
}

} // namespace calvetra
