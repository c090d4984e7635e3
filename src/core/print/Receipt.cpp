#include "print/Receipt.h"

#include "print/PageImages.h"
#include "print/QrCode.h"
#include "print/TableDocument.h"
#include "settings/Preferences.h"
#include "text/ArabicNumberWords.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <cmath>
#include <cstdlib>

namespace calvetra {

namespace {
constexpr qreal kMargin = 30;
constexpr qreal kBandPadding = 14;
constexpr qreal kLogoSize = 80;
constexpr qreal kLogoPadding = 6;
constexpr qreal kQrSize = 160;
constexpr qreal kLineGap = 10;
constexpr qreal kLinePitch = 25;

// The 80 mm roll.
constexpr qreal kRollEnds = 10; // white above the logo and below the phone
constexpr qreal kRollLogo = 48;
constexpr qreal kRollQr = 113.39; // 40 mm: 15 printer dots a module at 203 dpi for a short number
constexpr qreal kRollQuiet = 8;   // with the margins, the QR code's quiet zone
constexpr qreal kRollProbeLength = 5000;
constexpr qreal kRollRuleInset = 2; // the rule's square ends stay inside the 72 mm

const QColor kDarkBlue(0x0D, 0x47, 0xA1);
const QColor kBlue(0x19, 0x76, 0xD2);
const QColor kLightGrey(0xE0, 0xE0, 0xE0);

QString text(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

QString money(const Row &row, const char *amount, const char *currency)
{
    return moneyText(row.value(QLatin1String(amount)), text(row, currency));
}

void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QBrush &brush)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, brush);
}

// The blue band across the top: the institute's name, the logo and the accounts label, spread
// from right to left. Returns its height.
qreal drawBand(TableDocument &doc, const InstituteHeader &header, qreal top)
{
    const QRectF content = doc.contentRect();
    const TextStyle title{24, true, Qt::white};
    const TextStyle subtitle{18, false, kLightGrey};
    const TextStyle label{16, true, kDarkBlue};
    const TextStyle year{14, false, kLightGrey};
    const QString yearText = QStringLiteral("السنة الدراسية : ") + isolateLtr(header.year);
    const QString labelText = QStringLiteral("قسم الحسابات");

    const qreal logoBox = kLogoSize + 2 * kLogoPadding;
    const qreal labelHeight = doc.textHeight(label) + 8;
    const qreal sideHeight = qMax(doc.textHeight(title) + doc.textHeight(subtitle), labelHeight + doc.textHeight(year));
    const qreal height = qMax(logoBox, sideHeight) + 2 * kBandPadding;
    const QRectF band(content.left(), top, content.width(), height);

    QLinearGradient gradient(band.topLeft(), band.topRight());
    gradient.setColorAt(0, kDarkBlue);
    gradient.setColorAt(1, kBlue);
    fillRounded(doc.painter(), band, 8, gradient);

    const QRectF inner = band.adjusted(kBandPadding, kBandPadding, -kBandPadding, -kBandPadding);
    const qreal sideWidth = (inner.width() - logoBox) / 2 - 10;

    // Right: the institute's name over its subtitle.
    qreal y = inner.center().y() - (doc.textHeight(title) + doc.textHeight(subtitle)) / 2;
    const QRectF right(inner.right() - sideWidth, y, sideWidth, doc.textHeight(title));
    doc.drawText(header.title, title, right, Qt::AlignRight | Qt::AlignVCenter);
    doc.drawText(header.subtitle, subtitle, right.translated(0, right.height()), Qt::AlignRight | Qt::AlignVCenter);

    // Centre: the logo in a white rounded box.
    const QRectF logo(inner.center().x() - logoBox / 2, inner.center().y() - logoBox / 2, logoBox, logoBox);
    fillRounded(doc.painter(), logo, 8, Qt::white);
    doc.drawImage(header.logo, logo.adjusted(kLogoPadding, kLogoPadding, -kLogoPadding, -kLogoPadding));

    // Left: the white label of the accounts department over the academic year.
    y = inner.center().y() - (labelHeight + doc.textHeight(year)) / 2;
    const qreal labelWidth = qMin(sideWidth, doc.textWidth(labelText, label) + 24);
    const QRectF labelRect(inner.left(), y, labelWidth, labelHeight);
    fillRounded(doc.painter(), labelRect, 8, Qt::white);
    doc.drawText(labelText, label, labelRect, Qt::AlignCenter);
    doc.drawText(yearText, year, QRectF(inner.left(), y + labelHeight, sideWidth, doc.textHeight(year)),
                 Qt::AlignLeft | Qt::AlignVCenter);
    return height;
}
} // namespace

ReceiptStamp receiptStamp(const QVariant &stored)
{
    return {shownDate(stored), shownTime(stored)};
}

QString amountInWords(const QVariant &money)
{
    const std::optional<qint64> whole = shownWholeAmount(money);
    if (!whole || std::llabs(*whole) >= 100'000'000'000'000LL)
        return {};
    return ArabicNumberWords::convert(QString::number(*whole));
}

namespace {
// The payment's lines, the first one bold: both layouts print the same.
QList<QPair<QString, bool>> receiptLines(const Row &payment)
{
    const ReceiptStamp stamp = receiptStamp(payment.value(QStringLiteral("date")));
    return {
        {QStringLiteral("رقم الدفع: ") + text(payment, "pay_id"), true},
        {QStringLiteral("الطالب: ") + text(payment, "student"), false},
        {QStringLiteral("المدرس: ") + text(payment, "teacher"), false},
        {QStringLiteral("التكلفة: ") + money(payment, "cost", "cycles_currency"), false},
        {QStringLiteral("المبلغ: ") + money(payment, "money", "currency"), false},
        {QStringLiteral("المبلغ كتابتاً: ") + amountInWords(payment.value(QStringLiteral("money"))), false},
        {QStringLiteral("طريقة الدفع: ") + text(payment, "payment_method"), false},
        {QStringLiteral("التاريخ: ") + isolateLtr(stamp.date), false},
        {QStringLiteral("الوقت: ") + isolateLtr(stamp.time), false},
    };
}

bool paintSheetReceipt(QPagedPaintDevice &device, PaperSize paper, const Row &payment, const InstituteHeader &header)
{
    TableDocument doc(device, PageFormat::withMargins(paper, kMargin));
    if (!doc.isActive())
        return false;

    doc.setCursor(doc.cursor() + drawBand(doc, header, doc.cursor()));
    doc.addRule(98);

    // Lines of 18 points at a fixed pitch: the document font's own leading would push the phone
    // number off the page.
    const QRectF content = doc.contentRect();
    qreal y = doc.cursor() + 4;
    for (const auto &[each, bold] : receiptLines(payment)) {
        doc.drawText(each, TextStyle{18, bold}, QRectF(content.left(), y, content.width(), kLinePitch));
        y += kLinePitch + kLineGap;
    }
    doc.setCursor(y);

    doc.addRule(48);
    doc.addQrCode(QrCode::encode(text(payment, "pay_id")), kQrSize);
    doc.addRule(98);

    doc.addText(header.address, TextStyle{21});
    doc.addText(header.phone, TextStyle{20});
    return doc.finish();
}

// The roll receipt, black on white for a thermal head, from the top of doc's page; answers where
// it ends.
qreal layOutRoll(TableDocument &doc, const Row &payment, const InstituteHeader &header)
{
    const qreal rule = 0.8;
    doc.addImage(header.logo, QSizeF(kRollLogo, kRollLogo));
    doc.addSpace(4);
    doc.addText(header.title, TextStyle{14, true});
    doc.addText(header.subtitle, TextStyle{11});
    doc.addText(QStringLiteral("قسم الحسابات"), TextStyle{11, true}, Qt::AlignHCenter, 0);
    doc.addText(QStringLiteral("السنة الدراسية : ") + isolateLtr(header.year), TextStyle{10});
    doc.addRule(kRollRuleInset, rule, Qt::black, 5);
    const QList<QPair<QString, bool>> lines = receiptLines(payment);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The amount paid stands out: it is what the customer checks.
        const bool amount = i == 4;
        doc.addText(lines[i].first, TextStyle{amount ? 13.0 : 11.0, lines[i].second || amount}, Qt::AlignRight, 2);
    }
    doc.addRule(kRollRuleInset, rule, Qt::black, 5);
    doc.addSpace(kRollQuiet);
    doc.addQrCode(QrCode::encode(text(payment, "pay_id")), kRollQr);
    doc.addSpace(kRollQuiet);
    doc.addRule(kRollRuleInset, rule, Qt::black, 5);
    doc.addText(header.address, TextStyle{10});
    doc.addText(header.phone, TextStyle{10});
    return doc.cursor();
}

bool paintRollReceipt(QPagedPaintDevice &device, const Row &payment, const InstituteHeader &header)
{
    // Laid out once on a long strip to learn its length, then on a page cut to that length.
    qreal end = 0;
    {
        PageImages strip(18);
        TableDocument probe(strip, PageFormat::roll(kRollProbeLength, kRollEnds));
        if (!probe.isActive())
            return false;
        end = layOutRoll(probe, payment, header);
        probe.finish();
    }
    TableDocument doc(device, PageFormat::roll(std::ceil(end + kRollEnds), kRollEnds));
    if (!doc.isActive())
        return false;
    layOutRoll(doc, payment, header);
    return doc.finish();
}
} // namespace

DocumentBuilder receiptDocument(const Row &payment, const InstituteHeader &header)
{
    return [payment, header](QPagedPaintDevice &device, PaperSize paper) {
        if (paper == PaperSize::Roll80)
            return paintRollReceipt(device, payment, header);
        return paintSheetReceipt(device, paper, payment, header);
    };
}

PaperSize receiptPaper()
{
    return paperFromName(Preferences::value(Preferences::kReceiptPaper)).value_or(PaperSize::A4);
}

PrintOutcome printReceipt(const Row &payment)
{
    if (!canPrintHeader())
        return PrintOutcome::failed(PrintError::SettingsMissing);
    const QString student = text(payment, "student");
    // writeToTemp makes both names safe: a student's name is data, never a path.
    PrintOutcome outcome =
        writeToTemp(QStringLiteral("pay_") + student + QStringLiteral(".pdf"), student + QStringLiteral(".pdf"),
                    receiptDocument(payment, InstituteHeader::fromSettings()), receiptPaper());
    outcome.rollPaper = true;
    outcome.paperKey = Preferences::kReceiptPaper;
    return outcome;
}

} // namespace calvetra
