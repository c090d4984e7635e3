/*
 * Builds the scrolling about page from fixed texts, stored contact addresses and the current data
 * path. Small helpers supply the tables and the recurring widgets, and the constructor stacks them
 * from top to bottom in one column. The contacts are read while the page is being built, so a
 * later change appears only on a newly built page. Clicks lead out in two ways: addresses and the
 * data folder go to UrlOpener, while the developer entry and the licences open further screens
 * through SlideRightRoute.
 */
#include "shell/About.h"

#include "app/Paths.h"
#include "common/AppBar.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "common/Seams.h"
#include "settings/Preferences.h"
#include "shell/AboutDetails.h"
#include "shell/H1.h"
#include "shell/ParagraphText.h"
#include "shell/ShellIcons.h"
#include "shell/Theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// The makers' details.
const QString kDeveloperName = QStringLiteral("فريق Calvetra");
const QString kDeveloperTown = QStringLiteral("العراق");
const QString kDeveloperJob = QStringLiteral("تصميم وتطوير برنامج Calvetra لإدارة المعاهد التعليمية وصيانته");
// Relative to the resource root; roundPhoto puts the \":/\" prefix in front.
const QString kDeveloperPhoto = QStringLiteral("assets/images/avatarm7-min.jpg");

// Describes one possible contact button; the address itself lives in the preferences. A non-empty
// scheme also marks the entry as a phone number, which changes how the page builds its link and
// lays out its button.
struct Contact
{
    // Becomes the object name of the button.
    const char *name;
    const char *key; // in the preferences store: the maker's address, absent when there is none
    QString icon;
    QString text;    // empty: the address itself is shown
    QString scheme;  // put before the stored text to make the address
};

// Only the entries the maker has filled in are shown; an invented address would send people nowhere.
QList<std::pair<Contact, QString>> configuredContacts()
{
    // Built on the first call and then reused; the order here is the order of the buttons on the
    // page.
    static const QList<Contact> all = {
        {"contactTelegram", Preferences::kContactTelegram, QStringLiteral("telegram"), QStringLiteral("قناة التلغرام"),
         QString()},
        {"contactPictures", Preferences::kContactPictures, QStringLiteral("picture"), QStringLiteral("حساب الصور"),
         QString()},
        {"contactVideo", Preferences::kContactVideo, QStringLiteral("video"), QStringLiteral("قناة الفيديو"), QString()},
        {"contactPhone", Preferences::kContactPhone, QStringLiteral("numbers"), QString(), QStringLiteral("tel:")},
    };
    QList<std::pair<Contact, QString>> shown;
    for (const Contact &contact : all) {
        // Trimmed before the test, so a value of nothing but spaces counts as not set and stray
        // spaces never reach the link.
        const QString value = Preferences::value(contact.key).trimmed();
        if (!value.isEmpty())
            shown.append({contact, value});
    }
    return shown;
}

// The fonts that ship inside the program, each with its licence text.
struct BundledFont
{
    QString family;
    QString licence; // resource path
};

// The list is a function-local static, so the returned reference stays valid after the call.
const QList<BundledFont> &bundledFonts()
{
    static const QList<BundledFont> list = {
        {QStringLiteral("Cairo"), QStringLiteral(":/assets/fonts/OFL-Cairo.txt")},
        {QStringLiteral("Tajawal"), QStringLiteral(":/assets/fonts/OFL-Tajawal.txt")},
        {QStringLiteral("Noto Kufi Arabic"), QStringLiteral(":/assets/fonts/OFL-NotoKufiArabic.txt")},
    };
    return list;
}

// A licence's whole text, as written.
class LicenceText : public QWidget
{
public:
    // The font entry is read only during construction, so the caller's copy need not outlive it.
    LicenceText(const BundledFont &font, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("LicenceText"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AppBar(QStringLiteral("ترخيص الخط ") + font.family, this));
        auto *text = new QPlainTextEdit(this);
        text->setObjectName(QStringLiteral("licenceText"));
        text->setReadOnly(true);
        // The licence text keeps its left-to-right layout even when the application runs right to
        // left.
        text->setLayoutDirection(Qt::LeftToRight);
        // The path starts with \":/\", so the text is read from the resources built into the
        // program and not from the disk. If it can't be opened, the page still appears with an
        // empty text area.
        QFile file(font.licence);
        if (file.open(QIODevice::ReadOnly))
            text->setPlainText(QString::fromUtf8(file.readAll()));
        layout->addWidget(text, 1);
    }
};

// Makes a button that looks like a link. The caller gives it an object name and connects its
// click; the parent owns it.
QPushButton *linkButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 4px 10px; border: none; }"
                                         "QPushButton:hover { background: #F3EDF7; border-radius: 8px; }")
                              .arg(Theme::primary().name()));
    return button;
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    QFont bold = label->font();
    // font() gives the label's current font, so only the weight of this copy changes before it is
    // set back.
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// One list item is one paragraph on the page. Adjacent literals inside an item are joined into a
// single string, so the space at the end of a source line is what keeps two words apart.
const QStringList &paragraphs()
{
    static const QStringList list = {
        QStringLiteral("Calvetra برنامج متكامل لتنظيم وإدارة الجوانب المتعددة للمعهد التعليمي، يجمع في مكان واحد سجلات "
                       "الطلاب والمعلمين والمواد الدراسية والدورات والحضور والمدفوعات، ويعمل على حاسوب المعهد "
                       "دون حاجة إلى اتصال بالإنترنت."),
        QStringLiteral("أولاً، يقدم النظام إحصائيات تفصيلية عن المعهد وطلابه: أعداد الطلاب في كل مرحلة وشعبة ودوام، "
                       "وإيرادات الدورات وحصة المعهد وحصص المعلمين، مع مخططات توضح سير العمل، فتكون الصورة كاملة "
                       "أمام الإدارة في كل وقت."),
        QStringLiteral("ثانيًا، يتيح إدارة بيانات الطلاب بسهولة: تسجيل الطالب بكل معلوماته وبطاقته، وتعديل بياناته "
                       "والبحث عنها، ونقل الطلاب بين المراحل ودمج الشعب، ومتابعة الطلاب المتخرجين."),
        QStringLiteral("ثالثًا، ينظم الحضور والغياب، فيسجل حضور الطلاب في كل محاضرة بقارئ البطاقات أو يدويًا، ويعرض "
                       "الحاضرين والغائبين، ويصدر تقارير الحضور ليوم أو أسبوع أو شهر أو سنة أو لفترة يختارها "
                       "المستخدم، جاهزة للطباعة."),
        QStringLiteral("رابعًا، يدير المدفوعات والرسوم: اشتراك الطلاب في الدورات، وتسجيل الدفعات وطباعة وصولات تحمل "
                       "رمزًا يمكن التحقق منه بالكاميرا، ومعرفة المبلغ المدفوع والمتبقي على كل طالب، إلى جانب تسجيل "
                       "مصاريف المعهد."),
        QStringLiteral("باختصار، Calvetra أداة لإدارة المعهد بكفاءة وشفافية، توفر الوقت والجهد، وتحفظ البيانات في "
                       "ملف واحد مع نسخ احتياطية، وتعين الإدارة على اتخاذ قراراتها بثقة."),
    };
    return list;
}

// A width of 0 leaves the line free to fill its layout; a positive width fixes it, and the caller
// then centres it through the layout's alignment.
QFrame *divider(QWidget *parent, int width = 0)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    if (width > 0)
        line->setFixedWidth(width);
    line->setStyleSheet(QStringLiteral("background: #D0D0D0;"));
    return line;
}

// The list entry of the developer: title and one-line subtitle, the photo at the end.
class DeveloperEntry : public QWidget
{
public:
    explicit DeveloperEntry(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("developerEntry"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 8, 16, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *title = plainLabel(kDeveloperName + QStringLiteral(" - ") + kDeveloperTown, this);
        title->setObjectName(QStringLiteral("developerTitle"));
        QFont f = title->font();
        f.setPixelSize(16);
        title->setFont(f);
        auto *subtitle = plainLabel(this);
        subtitle->setObjectName(QStringLiteral("developerJob"));
        subtitle->setStyleSheet(QStringLiteral("color: #616161;"));
        // One line: longer job lines are cut with an ellipsis.
        subtitle->setText(subtitle->fontMetrics().elidedText(kDeveloperJob, Qt::ElideRight, 480));
        // The label holds only the shortened text, so the tooltip is where the full job line can
        // still be read.
        subtitle->setToolTip(kDeveloperJob);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        auto *photo = plainLabel(this);
        photo->setObjectName(QStringLiteral("developerPhoto"));
        photo->setPixmap(AboutDetails::roundPhoto(kDeveloperPhoto, 44));
        layout->addWidget(photo);
    }

protected:
    // Qt delivers the release to the widget that was pressed even when the pointer has moved away
    // since. The rect test therefore lets the user cancel by letting go outside the entry.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            SlideRightRoute(
                new AboutDetails(QStringLiteral("1"), kDeveloperName, kDeveloperTown, kDeveloperJob, kDeveloperPhoto));
    }
};

} // namespace

About::About(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("About"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBar(QStringLiteral("حولنا"), this));

    auto *scroll = new QScrollArea(this);
    // The column follows the width of the viewport, which lets the wrapping texts fit the window
    // instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);

    auto *column = new QWidget(scroll);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->setSpacing(8);

    auto *version = plainLabel(QStringLiteral("V ") + QCoreApplication::applicationVersion(), column);
    version->setObjectName(QStringLiteral("versionText"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    auto *heading = new H1(column);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    layout->addWidget(divider(column));
    layout->addWidget(new DeveloperEntry(column));
    layout->addWidget(divider(column, 160), 0, Qt::AlignHCenter);

    // Kept in a local because the emptiness check after the loop needs the same result.
    const QList<std::pair<Contact, QString>> contacts = configuredContacts();
    for (const auto &[contact, value] : contacts) {
        // Only the phone entry has a scheme; the other stored values are already complete
        // addresses.
        const bool phone = !contact.scheme.isEmpty();
        auto *button = new QPushButton(ShellIcons::icon(contact.icon, Theme::primary()),
                                       contact.text.isEmpty() ? value : contact.text, column);
        button->setObjectName(QLatin1String(contact.name));
        // Spaces are taken out of the link but not out of the caption: \"12 34 56\" shows as typed
        // and opens \"tel:123456\". remove changes its string in place, so it works on a copy of
        // the const value.
        const QUrl url(phone ? contact.scheme + QString(value).remove(QLatin1Char(' ')) : value);
        // The property only exposes the address on the button; the click uses its own captured
        // copy, so changing the property wouldn't change where the button leads.
        button->setProperty("url", url);
        button->setFlat(true);
        button->setIconSize(QSize(26, 26));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 12px; border: none; }"
                                             "QPushButton:hover { background: #F3EDF7; border-radius: 8px; }"));
        if (phone)
            button->setLayoutDirection(Qt::LeftToRight); // the number reads left to right
        connect(button, &QPushButton::clicked, this, [url] { UrlOpener::open(url); });
        layout->addWidget(button, 0, Qt::AlignLeft);
        // Added on top of the layout's own spacing of 8, so two contact buttons stand 12 pixels
        // apart.
        layout->addSpacing(4);
    }
    // Without contacts this line would sit directly under the one that follows the developer
    // entry.
    if (!contacts.isEmpty())
        layout->addWidget(divider(column, 160), 0, Qt::AlignHCenter);

    // Where the institute's data lives, and a way to it.
    layout->addWidget(sectionTitle(QStringLiteral("مكان البيانات"), column));
    auto *folderRow = new QHBoxLayout;
    auto *folder = plainLabel(QDir::toNativeSeparators(Paths::databaseDir()), column);
    folder->setObjectName(QStringLiteral("dataFolder"));
    folder->setLayoutDirection(Qt::LeftToRight);
    // Lets the user select the path with the mouse and copy it.
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder->setWordWrap(true);
    folderRow->addWidget(folder, 1);
    QPushButton *open = linkButton(QStringLiteral("فتح المجلد"), column);
    open->setObjectName(QStringLiteral("openDataFolder"));
    connect(open, &QPushButton::clicked, this, [] {
        // Creates the folder and any missing parents before the file manager is asked to open it;
        // an existing folder is left as it is. The path is asked for again at the click, not taken
        // from the label.
        QDir().mkpath(Paths::databaseDir());
        // fromLocalFile turns a file path into a proper file URL, including drive letters and
        // characters that have a special meaning in URLs.
        UrlOpener::open(QUrl::fromLocalFile(Paths::databaseDir()));
    });
    folderRow->addWidget(open);
    layout->addLayout(folderRow);

    layout->addWidget(sectionTitle(QStringLiteral("الخطوط المرفقة"), column));
    for (const BundledFont &font : bundledFonts()) {
        auto *row = new QHBoxLayout;
        auto *name = plainLabel(font.family + QStringLiteral(" - SIL Open Font License 1.1"), column);
        name->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(name, 1);
        QPushButton *licence = linkButton(QStringLiteral("نص الترخيص"), column);
        // The family name keeps the object names of the rows distinct, as in \"licence:Cairo\".
        licence->setObjectName(QStringLiteral("licence:") + font.family);
        // Captures a copy of the entry and builds a new licence page at each click.
        connect(licence, &QPushButton::clicked, this, [font] { SlideRightRoute(new LicenceText(font)); });
        row->addWidget(licence);
        layout->addLayout(row);
    }

    layout->addWidget(divider(column, 160), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    for (const QString &text : paragraphs()) {
        layout->addWidget(new ParagraphText(text, column));
        // A spacer doesn't get the layout's spacing a second time, so 8 from the layout and 15 - 8
        // = 7 from here put paragraphs 15 pixels apart. The subtraction keeps that gap if the
        // spacing is changed to another value up to 15.
        layout->addSpacing(15 - layout->spacing());
    }
    // Takes up spare height at the bottom, so a tall window doesn't spread the rows apart.
    layout->addStretch(1);
    // Comes last because QScrollArea needs the widget's layout to be in place before the widget is
    // set.
    scroll->setWidget(column);
}

} // namespace calvetra
