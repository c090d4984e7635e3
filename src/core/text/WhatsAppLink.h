#pragma once

#include <QString>
#include <QUrl>

namespace calvetra {

// The WhatsApp chat link for a phone number stored without its country code:
// whatsapp://send?phone=<"+964" and the number exactly as stored, percent-encoded as one value>.
// Whatever the stored text holds ("&", "=", "#", "%", spaces), it stays inside that one value.
QUrl whatsAppChatLink(const QString &phone);

} // namespace calvetra
