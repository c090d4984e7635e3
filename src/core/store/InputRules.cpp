/*
 * Decides which names and amounts the store accepts: a problem function returns the reason for a
 * refusal, or an empty text, and its throwing partner raises that same reason or hands back the
 * value to keep.
 */
#include "store/InputRules.h"

#include "text/Bidi.h"
#include "text/Formats.h"

#include <cmath>

namespace calvetra {

namespace {

bool isBidiControl(QChar ch)
{
    const char16_t c = ch.unicode();
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString storedName(const QString &name)
{
    QString kept = name;
    // Removed before trimming, or a space in front of a trailing control would survive.
    kept.removeIf(isBidiControl);
    return kept.trimmed();
}

QString nameProblem(const QString &name)
{
    if (storedName(name).size() > kMaxNameLength)
        return QStringLiteral("الاسم أطول من المسموح، أقصى طول للاسم %1 حرفاً")
            .arg(isolateLtr(QString::number(kMaxNameLength)));
    return {};
}

QString saneName(const QString &name)
{
    if (const QString problem = nameProblem(name); !problem.isEmpty())
        throw InputRefused(problem);
    return storedName(name);
}

QString amountProblem(double amount)
{
    // NaN fails both range comparisons, so only isfinite stops it; zero passes.
    if (!std::isfinite(amount) || amount < 0)
        return QStringLiteral("يرجى إدخال رقم صحيح");
    if (amount > kMaxAmount)
        return QStringLiteral("يرجى إدخال رقم صحيح، أكبر مبلغ مقبول %1").arg(isolateLtr(TextMoney(kMaxAmount)));
    return {};
}

double saneAmount(double amount)
{
    if (const QString problem = amountProblem(amount); !problem.isEmpty())
        throw InputRefused(problem);
    return amount;
}

} // namespace calvetra
