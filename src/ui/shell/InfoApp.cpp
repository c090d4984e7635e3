/*
 * Builds a form from a table of fields, fills it from the settings in memory, and writes it back
 * to the database as one JSON record. A picked picture is checked and held on the screen until
 * saving, when it takes the place of the stored logo. After a successful write the settings are
 * read back from storage, the picture area is refreshed from them, and the home holder is told of
 * the change. A failed save keeps the typed texts and the picked picture for another try.
 */
#include "shell/InfoApp.h"

#include "common/AppBar.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "common/PlainLabel.h"
#include "common/Seams.h"
#include "db/DatabaseManager.h"
#include "settings/AppSettings.h"
#include "settings/reloadInstituteSettings.h"
#include "shell/ShellIcons.h"
#include "state/Home_Provider.h"
#include "state/Providers.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {
constexpr int kPictureSize = 120;

// Decodes the whole data instead of trusting a file name, so empty or damaged bytes count as no
// picture.
bool isPicture(const QByteArray &bytes)
{
    return !bytes.isEmpty() && !QImage::fromData(bytes).isNull();
}
} // namespace

// Each field's key is both the name of its edit box and its key in the saved record. The order of
// the table sets the order on screen and must match the list of texts in _loadData.
InfoApp::InfoApp(QWidget *parent)
    : QWidget(parent)
    , m_fields{
          {"titleApp", QStringLiteral("عنوان المعهد"), QStringLiteral("ادخل عنوان المعهد رجاءاً")},
          {"subTitleApp", QStringLiteral("رمز المعهد"), QStringLiteral("ادخل رمز المعهد رجاءاً")},
          {"descriptionApp", QStringLiteral("الوصف"), QStringLiteral("ادخل الوصف رجاءاً")},
          {"theYear", QStringLiteral("السنة"), QStringLiteral("السنة الدراسية")},
          {"theAddress", QStringLiteral("العنوان"), QStringLiteral("العنوان")},
          {"thePhone", QStringLiteral("الهاتف"), QStringLiteral("رقم الهاتف")},
      }
    , m_picture(new QToolButton(this))
{
    setObjectName(QStringLiteral("InfoApp"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBar(QStringLiteral("معلومات المعهد"), this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);

    auto *column = new QWidget(scroll);
    auto *centre = new QHBoxLayout(column);
    auto *form = new QVBoxLayout;
    form->setSpacing(2);
    centre->addStretch(1);
    centre->addLayout(form, 4);
    centre->addStretch(1);
    form->setContentsMargins(0, 16, 0, 24);

    // Taken by reference, because the loop stores the new edit box and error label in the table
    // for loading, checking and saving to use later.
    for (Field &field : m_fields) {
        auto *label = plainLabel(field.label, column);
        form->addWidget(label);
        field.edit = new QLineEdit(column);
        field.edit->setObjectName(QLatin1String(field.key));
        field.edit->setMinimumHeight(34);
        // The year and the phone begin with digits: they start where the Arabic fields start.
        field.edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        form->addWidget(field.edit);
        field.error = plainLabel(field.emptyMessage, column);
        field.error->setObjectName(QLatin1String(field.key) + QStringLiteral("Error"));
        field.error->setStyleSheet(QStringLiteral("color: #B3261E;"));
        field.error->hide();
        form->addWidget(field.error);
        form->addSpacing(4);
    }

    m_picture->setObjectName(QStringLiteral("pictureArea"));
    m_picture->setFixedSize(kPictureSize, kPictureSize);
    m_picture->setIconSize(QSize(kPictureSize - 10, kPictureSize - 10));
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setToolTip(QStringLiteral("اختيار الشعار"));
    m_picture->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #E0E0E0; border-radius: 12px;"
                                            " background: white; }"));
    connect(m_picture, &QToolButton::clicked, this, &InfoApp::_pickImage);
    form->addSpacing(8);
    form->addWidget(m_picture, 0, Qt::AlignHCenter);
    form->addSpacing(16);

    auto *save = new QPushButton(QStringLiteral("حفظ"), column);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setProperty("raised", true);
    save->setMinimumHeight(40);
    save->setCursor(Qt::PointingHandCursor);
    connect(save, &QPushButton::clicked, this, &InfoApp::_saveSettings);
    form->addWidget(save);
    form->addStretch(1);
    scroll->setWidget(column);

    // Comes after the loop and the picture set-up, since it writes into the edit boxes and uses
    // the picture's icon size.
    _loadData();
    watchForLeaving(this);
}

void InfoApp::_loadData()
{
    const InstituteSettings &settings = AppSettings::current();
    // After a wipe the old values are still in memory, but the screen starts empty.
    if (!settings.present) {
        showPicture({});
        return;
    }
    // Matched to m_fields by position alone, so a field added to the table needs its value at the
    // same place here.
    const QStringList texts = {settings.titleApp, settings.subTitleApp, settings.descriptionApp,
                               settings.theYear,  settings.theAddress,  settings.thePhone};
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_fields[i].edit->setText(texts.at(i));
    showPicture(settings.logoApp);
}

void InfoApp::showPicture(const QByteArray &bytes)
{
    QImage image;
    if (!bytes.isEmpty())
        image = QImage::fromData(bytes);
    if (image.isNull()) {
        // Empty bytes and bytes that do not decode both end here, so the placeholder and an empty
        // m_shownPicture go together.
        m_shownPicture.clear();
        m_picture->setIcon(ShellIcons::icon(QStringLiteral("image"), QColor(0x9E, 0x9E, 0x9E)));
        return;
    }
    m_shownPicture = bytes;
    const QSize size = m_picture->iconSize();
    // Fitted into 110 by 110 without distortion: a 400 by 200 picture becomes 110 by 55. Only the
    // icon is scaled, while m_shownPicture keeps the original bytes.
    m_picture->setIcon(QIcon(QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
}

void InfoApp::_pickImage()
{
    const QString file = FileDialogs::getImageFileName(this, QStringLiteral("اختيار الشعار"));
    // An empty name means nothing was chosen, and a picture picked earlier stays in place.
    if (file.isEmpty())
        return;
    QFile in(file);
    QByteArray bytes;
    // A file that cannot be opened leaves the bytes empty, so it is turned down by the same check
    // and message as a file that is not a picture.
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    // Only a file that really decodes as a picture may become the logo of every printed page.
    if (!isPicture(bytes)) {
        showMessage(QStringLiteral("الملف المختار ليس صورة"), this);
        return;
    }
    m_chosenPicture = bytes;
    showPicture(bytes);
}

bool InfoApp::validate()
{
    bool valid = true;
    // Goes through all the fields without stopping at the first empty one, so every error label is
    // shown or hidden in one pass. Spaces alone count as empty, though the text is saved as typed.
    for (Field &field : m_fields) {
        const bool empty = field.edit->text().trimmed().isEmpty();
        field.error->setVisible(empty);
        valid = valid && !empty;
    }
    return valid;
}

void InfoApp::_saveSettings()
{
    // Ignores a second save while one is running. Every exit below must clear the flag, or the
    // button would stay dead.
    if (m_saving || !validate())
        return;
    m_saving = true;

    const InstituteSettings &settings = AppSettings::current();
    QByteArray logo = m_chosenPicture;
    if (logo.isEmpty()) {
        // Without a new picture the stored logo is kept; a first save (or one after a wipe, whose
        // screen showed no logo) stores the built-in one.
        logo = settings.present && isPicture(settings.logoApp) ? settings.logoApp : AppSettings::defaultLogo();
    }
    // JSON holds text and not raw bytes, so the logo is stored as Base64, which turns every 3
    // bytes into 4 characters.
    QJsonObject record{{QStringLiteral("infoApp"), 1},
                       {QStringLiteral("logoApp"), QString::fromLatin1(logo.toBase64())}};
    for (const Field &field : m_fields)
        record.insert(QLatin1String(field.key), field.edit->text());

    bool saved = false;
    try {
        // An empty result means that the write failed, and it is handled below just like an
        // exception.
        saved = DatabaseManager::instance()
                    .saveSettings(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)))
                    .has_value();
    } catch (const std::exception &) {
        saved = false; // the connection could not be opened; the store logs its own failures
    }
    // A failed write leaves the settings in memory as they were, even when an older row exists.
    if (!saved || !reloadInstituteSettings()) {
        // m_chosenPicture is left alone here, so the next try saves the same picture.
        m_saving = false;
        showMessage(QStringLiteral("لم يتم حفظ بنجاح"), this);
        return;
    }
    // The picked picture is now the stored logo, so later saves take it from the settings.
    // Clearing it only after the reload keeps it available if that step fails.
    m_chosenPicture.clear();
    showPicture(AppSettings::current().logoApp); // the logo now stored, the built-in one included
    providers::home().change();
    m_saving = false;
    markSaved(this);
    showMessage(QStringLiteral("تم الحفظ بنجاح"), this);
}

} // namespace calvetra
