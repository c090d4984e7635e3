#pragma once

#include <QString>

namespace calvetra {

// The key-value preferences store (text values). Tests point it at a file of their own.
namespace Preferences {

inline constexpr const char *kSelectedLevelType = "selectedLevelType";
inline constexpr const char *kStartDate = "start_date";
inline constexpr const char *kEndDate = "end_date";
inline constexpr const char *kStartTime = "startTime";
inline constexpr const char *kEndTime = "endTime";
inline constexpr const char *kLastMoney = "last_money";
// The paper receipts print on: "A4", "Letter" or "80mm".
inline constexpr const char *kReceiptPaper = "receipt_paper";
// The maker's contact entries of the About screen; an entry without its key is not shown.
inline constexpr const char *kContactTelegram = "about/telegram";
inline constexpr const char *kContactPictures = "about/pictures";
inline constexpr const char *kContactVideo = "about/video";
inline constexpr const char *kContactPhone = "about/phone";

// A null QString when the key is absent.
QString value(const char *key);
void setValue(const char *key, const QString &value);
void remove(const char *key);

// Use an INI file instead of the platform's store (an empty path returns to the platform's).
void useFile(const QString &path);

} // namespace Preferences

} // namespace calvetra
