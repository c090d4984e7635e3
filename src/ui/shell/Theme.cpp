/*
 * Gives the application its look: font, palette, style sheet, and a style that places
 * right-to-left text in drop-down lists. apply sets all of these and may be called again, since
 * the style is installed only the first time. loadFonts fills a map from font file name to
 * registered family, shared by the whole process, and documentFontFamily reads it. Both apply and
 * documentFontFamily load the fonts first, so their callers need no separate step.
 */
#include "shell/Theme.h"

#include <QApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOptionComboBox>

namespace calvetra::Theme {

namespace {
QHash<QString, QString> &familiesByFile()
{
    static QHash<QString, QString> families;
    return families;
}

// A drop-down list shows its Arabic choice at the right edge of its field on left-to-right screens
// too, where the text fields put theirs; the arrow stays where it is.
class ComboTextStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        // Takes over only for the label of a non-editable box without an icon, on a left-to-right
        // screen, whose text is right-to-left; whatever else is asked for goes to the base style.
        if (element != CE_ComboBoxLabel || !box || box->editable || !box->currentIcon.isNull() ||
            box->direction != Qt::LeftToRight || !box->currentText.isRightToLeft()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect field = proxy()->subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget).adjusted(2, 0, -2, 0);
        painter->save();
        painter->setClipRect(field);
        // AlignAbsolute keeps AlignRight from being mirrored by the layout direction.
        proxy()->drawItemText(painter, field, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, box->palette,
                              box->state & State_Enabled, box->currentText, QPalette::ButtonText);
        painter->restore();
    }
};

} // namespace

QColor primary()
{
    // The style sheet in apply spells this colour as #673AB7, so the two must change together.
    return QColor(0x67, 0x3A, 0xB7);
}

QColor primaryWithAlpha(int alpha)
{
    QColor color = primary();
    color.setAlpha(alpha);
    return color;
}

QColor onPrimary()
{
    return Qt::white;
}

void loadFonts()
{
    // An empty map means no font has been registered yet; once one has, later calls return here.
    if (!familiesByFile().isEmpty())
        return;
    QDirIterator it(QStringLiteral(":/assets/fonts"), {QStringLiteral("*.ttf")});
    while (it.hasNext()) {
        const QString file = it.next();
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // Keyed by the bare file name: ":/assets/fonts/Hacen Tunisia.ttf" would be stored under
        // "Hacen Tunisia.ttf", the form documentFontFamily asks for. A file that fails to load has
        // no families and is left out.
        if (!families.isEmpty())
            familiesByFile().insert(file.section(QLatin1Char('/'), -1), families.first());
    }
}

QString documentFontFamily(bool bold)
{
    loadFonts();
    // A file that was not registered gives an empty string.
    return familiesByFile().value(bold ? QStringLiteral("Hacen Tunisia Bold.ttf") : QStringLiteral("Hacen Tunisia.ttf"));
}

void apply(QApplication &app)
{
    loadFonts();
    if (!app.property("calvetraStyled").toBool()) {
        app.setStyle(new ComboTextStyle);
        app.setProperty("calvetraStyled", true);
    }
    QFont font(QStringLiteral("Cairo"));
    font.setPointSizeF(10.5);
    app.setFont(font);

    QPalette palette = app.palette();
    palette.setColor(QPalette::Highlight, primary());
    palette.setColor(QPalette::HighlightedText, onPrimary());
    palette.setColor(QPalette::Window, QColor(0xFE, 0xF7, 0xFF));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Button, QColor(0xF3, 0xED, 0xF7));
    palette.setColor(QPalette::Link, primary());
    app.setPalette(palette);

    app.setStyleSheet(QStringLiteral(
        "QPushButton[raised=\"true\"] { background: #673AB7; color: white; border: none; border-radius: 18px;"
        " padding: 6px 18px; }"
        "QPushButton[raised=\"true\"]:hover { background: #7E57C2; }"
        "QPushButton[raised=\"true\"]:disabled { background: #C5B8DD; color: #F5F5F5; }"));
}

} // namespace calvetra::Theme
