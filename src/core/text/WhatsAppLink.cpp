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

QUrl whatsAppWebLink(const QString &phone)
{
    QString digits;
    for (const QChar ch : phone) {
        if (ch.isDigit())
            digits += QChar(u'0' + ch.digitValue());
    }
    // An international number has no trunk 0: 0770… is 964770….
    if (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    QUrl link;
    link.setScheme(QStringLiteral("https"));
    link.setHost(QStringLiteral("wa.me"));
    link.setPath(QStringLiteral("/964") + digits);
    return link;
}

} // namespace calvetra
