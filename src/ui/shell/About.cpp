#include "shell/About.h"

#include "common/AppBar.h"
#include "common/Navigator.h"
#include "common/Seams.h"
#include "shell/AboutDetails.h"
#include "shell/H1.h"
#include "shell/ParagraphText.h"
#include "shell/ShellIcons.h"
#include "shell/Theme.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace calvetra {

namespace {

// The makers' details. The links and the number are placeholders until the product's maker
// puts in its own.
const QString kDeveloperName = QStringLiteral("فريق Calvetra");
const QString kDeveloperTown = QStringLiteral("العراق");
const QString kDeveloperJob = QStringLiteral("تصميم وتطوير برنامج Calvetra لإدارة المعاهد التعليمية وصيانته");
const QString kDeveloperPhoto = QStringLiteral("assets/images/avatarm7-min.jpg");

struct Contact
{
    const char *name;
    QString icon;
    QString text;
    QString url;
};

const QList<Contact> &contacts()
{
    static const QList<Contact> list = {
        {"contactTelegram", QStringLiteral("telegram"), QStringLiteral("قناة التلغرام"),
         QStringLiteral("https://t.me/your-channel")},
        {"contactPictures", QStringLiteral("picture"), QStringLiteral("حساب الصور"),
         QStringLiteral("https://www.instagram.com/your-profile")},
        {"contactVideo", QStringLiteral("video"), QStringLiteral("قناة الفيديو"),
         QStringLiteral("https://www.youtube.com/@your-channel")},
        {"contactPhone", QStringLiteral("numbers"), QStringLiteral("+964 000 000 0000"),
         QStringLiteral("tel:+964000000000")},
    };
    return list;
}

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
        auto *title = new QLabel(kDeveloperName + QStringLiteral(" - ") + kDeveloperTown, this);
        title->setObjectName(QStringLiteral("developerTitle"));
        QFont f = title->font();
        f.setPixelSize(16);
        title->setFont(f);
        auto *subtitle = new QLabel(this);
        subtitle->setObjectName(QStringLiteral("developerJob"));
        subtitle->setStyleSheet(QStringLiteral("color: #616161;"));
        // One line: longer job lines are cut with an ellipsis.
        subtitle->setText(subtitle->fontMetrics().elidedText(kDeveloperJob, Qt::ElideRight, 480));
        subtitle->setToolTip(kDeveloperJob);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        auto *photo = new QLabel(this);
        photo->setObjectName(QStringLiteral("developerPhoto"));
        photo->setPixmap(AboutDetails::roundPhoto(kDeveloperPhoto, 44));
        layout->addWidget(photo);
    }

protected:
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
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);

    auto *column = new QWidget(scroll);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->setSpacing(8);

    auto *version = new QLabel(QStringLiteral("V ") + QCoreApplication::applicationVersion(), column);
    version->setObjectName(QStringLiteral("versionText"));
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    auto *heading = new H1(column);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    layout->addWidget(divider(column));
    layout->addWidget(new DeveloperEntry(column));
    layout->addWidget(divider(column, 160), 0, Qt::AlignHCenter);

    for (const Contact &contact : contacts()) {
        auto *button = new QPushButton(ShellIcons::icon(contact.icon, Theme::primary()), contact.text, column);
        button->setObjectName(QLatin1String(contact.name));
        button->setProperty("url", contact.url);
        button->setFlat(true);
        button->setIconSize(QSize(26, 26));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 12px; border: none; }"
                                             "QPushButton:hover { background: #F3EDF7; border-radius: 8px; }"));
        if (contact.url.startsWith(QLatin1String("tel:")))
            button->setLayoutDirection(Qt::LeftToRight); // the number reads left to right
        const QUrl url(contact.url);
        connect(button, &QPushButton::clicked, this, [url] { UrlOpener::open(url); });
        layout->addWidget(button, 0, Qt::AlignLeft);
        layout->addSpacing(4);
    }

    layout->addWidget(divider(column, 160), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    for (const QString &text : paragraphs()) {
        layout->addWidget(new ParagraphText(text, column));
        layout->addSpacing(15 - layout->spacing());
    }
    layout->addStretch(1);
    scroll->setWidget(column);
}

} // namespace calvetra
