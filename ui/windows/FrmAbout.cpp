#include "ui/windows/FrmAbout.h"

#include "core/Version.h"
#include "settings/ContactDetails.h"
#include "ui/AppContext.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/UiServices.h"
#include "ui/windows/Fonts.h"
#include "ui/windows/PlaceControl.h"
#include "ui/windows/ReadmeWindow.h"
#include "ui/windows/Twips.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace quarvel::ui {
namespace {

QLabel* textLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                  int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->move(twips(left), twips(top));
    label->adjustSize();
    return label;
}

QFont addressFont()
{
    return namedFont(QStringLiteral("MS Sans Serif"), 8.25, true);
}

// Far more than the read-me holds; a bound on what the fallback window reads.
constexpr qint64 kLargestReadme = 1 << 20;

} // namespace

frmAbout::frmAbout(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_context(context)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(twips(5625), twips(2610));
    createControls();
    connect(btnReadMe, &QPushButton::clicked, this, &frmAbout::btnReadMe_Click);
    setWindowTitle(QStringLiteral("Quarvel v%1.%2").arg(kVersionMajor).arg(kVersionMinor));
}

void frmAbout::createControls()
{
    // First, so that it lies behind the items it frames.
    Shape1 = placeControl(new QFrame(this), "Shape1", twipsRect(120, 840, 3255, 1695));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);

    Image1 = placeControl(new QLabel(this), "Image1", twipsRect(1920, 930, 480, 480));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveFDIcon).pixmap(Image1->size()));

    Label2 = textLabel(this, "Label2", QStringLiteral("Homepage URL:"), captionFont(), 240, 1080);
    Label3 = textLabel(this, "Label3", QString::fromUtf8(settings::kHomepageAddress), addressFont(),
                       240, 1440);
    Line1 = placeControl(new QFrame(this), "Line1", twipsRect(240, 1680, 2880, 15));
    Line1->setFrameStyle(QFrame::HLine | QFrame::Plain);
    Label4 = textLabel(this, "Label4", QStringLiteral("Email Support:"), captionFont(), 240, 1800);
    Label5 = textLabel(this, "Label5", QString::fromUtf8(settings::kSupportAddress), addressFont(),
                       240, 2160);
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnReadMe = placeControl(new QPushButton(QStringLiteral("ReadMe"), this), "btnReadMe",
                             twipsRect(1785, 1740, 855, 375));
    btnReadMe->setAutoDefault(false);
    fitFrameToAddresses();
}

void frmAbout::fitFrameToAddresses()
{
    // The fonts that stand in for the named ones may be wider: the frame
    // grows to hold the longer address, and the box with it.
    const int margin = Label3->x() - Shape1->x();
    const int needed = std::max(Label3->geometry().right(), Label5->geometry().right()) + margin;
    if (needed <= Shape1->geometry().right())
        return;
    Shape1->resize(needed - Shape1->x() + 1, Shape1->height());
    setFixedWidth(std::max(width(), Shape1->geometry().right() + 1 + Shape1->x()));
}

void frmAbout::btnReadMe_Click()
{
    // The viewer reports a missing file itself.
    const QString path = m_context.programFolder + QStringLiteral("/Readme.txt");
    if (!m_context.services.openInTextViewer(path))
        showReadmeHere(path);
}

void frmAbout::showReadmeHere(const QString& path)
{
    QFile file(path);
    QString reason;
    // Only a plain file: a pipe under that name would never end.
    if (QFileInfo(path).exists() && !QFileInfo(path).isFile())
        reason = QStringLiteral("It is not a plain file.");
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    if (!reason.isEmpty()) {
        m_context.services.showMessage(this,
                                       QStringLiteral("The read-me could not be opened:") +
                                           kNewLine + path + kNewLine + reason,
                                       QStringLiteral("Error !"), MessageIcon::Critical,
                                       MessageButtons::Ok);
        return;
    }
    // A child of the box: a window of the main program would be blocked
    // while the box is open.
    auto* window = new ReadmeWindow(QStringLiteral("Readme.txt"),
                                    QString::fromUtf8(file.read(kLargestReadme)), this);
    window->show();
}

} // namespace quarvel::ui
