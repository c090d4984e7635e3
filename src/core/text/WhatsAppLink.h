#pragma once

#include <QString>
#include <QUrl>

namespace calvetra {

// The WhatsApp chat link for a phone number stored without its country code:
// whatsapp://send?phone=<"+964" and the number exactly as stored, percent-encoded as one value>.
// Whatever the stored text holds ("&", "=", "#", "%", spaces), it stays inside that one value.
QUrl whatsAppChatLink(const QString &phone);

// The same chat in the browser, for a computer without the WhatsApp application:
// https://wa.me/<964 and the number's digits, the national 0 dropped>.
QUrl whatsAppWebLink(const QString &phone);

} // namespace calvetra
