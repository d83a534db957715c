#include "shell/BluetoothConnectionHelpViewController.h"

#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/text/TextMeasure.h"
#include "platform/ui/View.h"

namespace norvalis {

// "Connected" stands in typographic quotes, "Disconnected" in plain ones, as the text has it.
const QString BluetoothConnectionHelpViewController::kHelpText = QString::fromUtf8(
    "Click the record icon in the app and confirm opening the bluebooth connecting. Press the item to "
    "pair. If connect successfully, show \u201CConnected\u201D and automatically jump to recording "
    "screen. Otherwise show \"Disconnected\" and stay in the bluebooth connecting screen.");

BluetoothConnectionHelpViewController::BluetoothConnectionHelpViewController(QWidget* parent)
    : InformationScreen(parent)
{
}

void BluetoothConnectionHelpViewController::viewDidLoad()
{
    ui::View::setBackground(*this, ui::Colors::rgb(20, 0, 100));
    addTitleBar(QStringLiteral("Bluetooth Connection"), QRectF(screenWidth() / 2 - 95, 0, 200, 44), 43);

    auto* picture = new ui::ImageView(QStringLiteral("izan_help_blue_img2.png"), this);
    ui::View::setFrame(*picture, 20, 60, 270, 200);
    auto* panel = new ui::ImageView(QStringLiteral("izan_home_bg.png"), this);
    ui::View::setFrame(*panel, 20, 255, 280, 160);

    scroll_ = new ui::ScrollView(this);
    ui::View::setFrame(*scroll_, 20, 260, 300, 366.5);
    text_ = new ui::Label(kHelpText, scroll_->contentView());
    text_->setFont(ui::Fonts::system(14));
    text_->setTextColor(Qt::white);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label is as large as the text wrapped at 260 points, at most 400 high. The content
    // reaches to the label's far edges, so that its inset does not clip the last characters.
    const QSizeF size = TextMeasure::size(kHelpText, text_->font(), 260, 400);
    const QRectF frame(QPointF(15, 5), size);
    ui::View::setFrame(*text_, frame);
    scroll_->setContentSize(QSizeF(frame.right(), frame.bottom()));
}

} // namespace norvalis
