/*
 * Fills the form from the stored unsaved measurements, then combines the typed fields with them
 * into a record and stores both. viewDidLoad starts the read; showUnsaved keeps its result in
 * measureArray_, number_ and startTimes_, from which pressSaveBack builds red_ and save writes it.
 * Both database steps go through LockedRead, which takes one callback that returns false when the
 * step did not succeed and a second one that reports the failure.
 */
#include "history/SaveDataViewController.h"

#include "history/model/SaveForm.h"
#include "live/SideBarDirection.h"
#include "live/model/MeasurementCapture.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "storage/RecordTransactions.h"
#include "history/LockedRead.h"
#include "storage/ServiceDao.h"

#include "ui_SaveDataViewController.h"

namespace norvalis {

using ui::View;

namespace {

constexpr const char* kHomeBackNotification = "NSHomeBackBg";
constexpr const char* kClearTableNotification = "NSClearTable";
const QColor kCaptionGrey = ui::Colors::rgb(222, 222, 222);

std::string textOf(const ui::TextField& field)
{
    return field.text().toStdString();
}

} // namespace

SaveDataViewController::SaveDataViewController(QWidget* parent) : ui::Screen(parent) {}

SaveDataViewController::~SaveDataViewController() = default;

void SaveDataViewController::loadView()
{
    ui_ = std::make_unique<Ui::SaveDataViewController>();
    ui_->setupUi(this);
    resize(ui::MainScreen::size().toSize());
}

// The widget accessors return null until loadView has created ui_.
ui::TextField* SaveDataViewController::projectName() const { return ui_ ? ui_->projectName : nullptr; }
ui::TextField* SaveDataViewController::company() const { return ui_ ? ui_->company : nullptr; }
ui::TextField* SaveDataViewController::address() const { return ui_ ? ui_->address : nullptr; }
ui::TextField* SaveDataViewController::operators() const { return ui_ ? ui_->operators : nullptr; }
ui::TextField* SaveDataViewController::serialNumber() const { return ui_ ? ui_->serialNumber : nullptr; }
ui::Label* SaveDataViewController::sample() const { return ui_ ? ui_->sample : nullptr; }
ui::Label* SaveDataViewController::startTime() const { return ui_ ? ui_->startTime : nullptr; }
ui::Button* SaveDataViewController::saveButton() const { return ui_ ? ui_->saveButton : nullptr; }
ui::Button* SaveDataViewController::backButton() const { return ui_ ? ui_->backButton : nullptr; }

void SaveDataViewController::viewDidLoad()
{
    dao_ = LockedRead::database();
    red_ = RecordData();
    const double width = ui::MainScreen::size().width();
    auto* background = new ui::ImageView(QStringLiteral("izan_all_bg.png"), this);
    View::setFrame(*background, 0, 0, width, ui::MainScreen::size().height());
    // The background is created after the form's widgets and would be stacked above them; lowering
    // it keeps the fields and buttons visible.
    background->lower();
    // Colours every label found under the screen, so a label that needs another colour has to be
    // set after this loop.
    for (ui::Label* caption : findChildren<ui::Label*>())
        caption->setTextColor(kCaptionGrey);
    ui_->toolBar->setGeometry(0, 0, static_cast<int>(width), 44);
    ui_->toolBar->setImage(QStringLiteral("izan_contrast_tab.png"));
    ui_->formTitle->setTextColor(Qt::white);
    ui_->formTitle->setFont(ui::Fonts::named(QStringLiteral("Arial"), 18));
    ui_->saveButton->move(static_cast<int>(width) - 50, 0);
    ui_->saveButton->setImage(QStringLiteral("izan_home_button_save.png"));
    ui_->saveButton->onTouchUpInside([this] { pressSaveBack(); });
    ui_->backButton->setImage(QStringLiteral("izan_home_button_back.png"));
    ui_->backButton->onTouchUpInside([this] { pressBack(); });
    auto* divider = new ui::ImageView(QStringLiteral("izan_all_line.png"), this);
    // Covers rows 43 and 44, straddling the lower edge of the 44 high tool bar.
    View::setFrame(*divider, 0, 43, width, 2);
    View::addSubview(*this, *divider);

    // Both objects are built on *dao_, so dao_ must be set first. They are declared after it in
    // the class and are therefore destroyed before it.
    unsavedRead_ = std::make_unique<LockedRead>(*dao_);
    saveWrite_ = std::make_unique<LockedRead>(*dao_);
    unsavedRead_->run(
        [this] {
            // An empty list can simply mean that nothing is unsaved, so only lastError tells a
            // failed read. Returning false skips showUnsaved and leaves the form's state as it
            // was.
            std::vector<MeasureData> unsaved = dao_->findMeasureForm(false);
            if (!dao_->lastError().empty())
                return false;
            showUnsaved(std::move(unsaved));
            return true;
        },
        [this] { unsavedRead_->sayNotRead("save form"); });
}

void SaveDataViewController::showUnsaved(std::vector<MeasureData> unsaved)
{
    // With nothing unsaved, number_ is 0, startTimes_ stays empty and the labels, placeholders and
    // delegates are not set; pressSaveBack then supplies the start time itself.
    measureArray_ = std::move(unsaved);
    number_ = static_cast<int>(measureArray_.size());
    if (number_ < 1)
        return;
    // The first measurement in the list dates the whole session. If it carries no date, the time
    // of opening the form is used.
    startTimes_ = measureArray_.front().dateTime();
    if (startTimes_.empty())
        startTimes_ = getTimeNow();
    ui_->sample->setText(QString::number(number_));
    ui_->startTime->setText(QString::fromStdString(startTimes_));
    ui_->projectName->setPlaceholder(QStringLiteral("project"));
    ui_->company->setPlaceholder(QStringLiteral("Tarsel"));
    ui_->address->setPlaceholder(QStringLiteral("Corvella"));
    ui_->operators->setPlaceholder(QStringLiteral("Olvan"));
    ui_->serialNumber->setPlaceholder(QStringLiteral("12"));
    for (ui::TextField* field : {ui_->projectName, ui_->company, ui_->address, ui_->operators, ui_->serialNumber})
        setKeyWord(*field);
}

std::string SaveDataViewController::getTimeNow()
{
    return MeasurementCapture::getTimeNow();
}

void SaveDataViewController::setKeyWord(ui::TextField& field)
{
    field.setTextFieldDelegate(this);
}

bool SaveDataViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Return gives up the field's focus and nothing more; saving happens only through
    // pressSaveBack.
    field.resignFirstResponder();
    return true;
}

void SaveDataViewController::pressBack()
{
    dismissModal(true);
}

bool SaveDataViewController::escape()
{
    pressBack();
    return true;
}

void SaveDataViewController::pressSaveBack()
{
    // While the read is still being retried, number_ is 0 and measureArray_ is empty, so saving
    // would store a record with no samples attached.
    if (unsavedRead_->waiting())
        return; // the form does not know its measurements yet
    // The initialisers are positional and must follow the member order of SaveForm::Fields.
    const SaveForm::Fields fields{textOf(*ui_->projectName), textOf(*ui_->company), textOf(*ui_->address),
                                  textOf(*ui_->operators), textOf(*ui_->serialNumber)};
    // A form opened without unsaved measurements has no start time; the session is now.
    const std::string startTimes = startTimes_.empty() ? getTimeNow() : startTimes_;
    // The record is kept in a member because save may run again from the event loop after this
    // function has returned. Text typed during such a retry does not reach red_ unless save is
    // pressed again.
    red_ = SaveForm::record(fields, startTimes, number_);
    saveWrite_->run([this] { return save(); }, [this] {
        // Nothing was stored: the measurements stay unsaved and the session list stays full.
        Log::line("save form: the record was not saved: " + saveError_);
        ui::Alert::show(QStringLiteral("Tips"), QString::fromUtf8(kNotSavedMessage), ui::Alert::Callback());
    });
}

bool SaveDataViewController::save()
{
    // Cleared on each try, so the cause logged by pressSaveBack belongs to the last one.
    saveError_.clear();
    const std::int64_t recordId = RecordTransactions::saveRecord(*dao_, red_, measureArray_, &saveError_);
    // Id 0 means no record was stored. Leaving here keeps the form open and sends no notification.
    if (recordId == 0)
        return false;
    red_.setRecordId(recordId);
    // Set before the notifications go out, so code that reads it in response finds 0.
    sideBarDirection = 0;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.postNotificationName(kHomeBackNotification);
    center.postNotificationName(kClearTableNotification);
    dismissModal(true);
    return true;
}

} // namespace norvalis
