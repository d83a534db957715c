#pragma once

#include "platform/ui/Screen.h"
#include "platform/ui/TextFieldDelegate.h"
#include "storage/MeasureData.h"
#include "storage/RecordData.h"

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class SaveDataViewController;
}

namespace norvalis {

class LockedRead;
class ServiceDao;

namespace ui {
class Button;
class Label;
class TextField;
} // namespace ui

// The save form: turns the unsaved measurements into a saved record with the project details
// typed here. Saving stores the record and attaches every measurement in one transaction; only
// then does the form tell the live screen ("NSHomeBackBg", "NSClearTable") and close. A save
// that fails keeps the form open with what was typed and says so. The back button (or Escape)
// closes the form without saving: the measurements stay unsaved.
class SaveDataViewController : public ui::Screen, public ui::TextFieldDelegate {
    Q_OBJECT
public:
    static constexpr const char* kNotSavedMessage = "The record could not be saved.";

    explicit SaveDataViewController(QWidget* parent = nullptr);
    ~SaveDataViewController() override;

    // The current local time as a date-time text.
    static std::string getTimeNow();
    void setKeyWord(ui::TextField& field);
    bool textFieldShouldReturn(ui::TextField& field) override;
    void pressSaveBack();
    void pressBack();
    bool escape() override;

    // What the form holds, for its tests.
    int number() const { return number_; }
    const std::string& startTimes() const { return startTimes_; }
    const RecordData& red() const { return red_; }
    ui::TextField* projectName() const;
    ui::TextField* company() const;
    ui::TextField* address() const;
    ui::TextField* operators() const;
    ui::TextField* serialNumber() const;
    ui::Label* sample() const;
    ui::Label* startTime() const;
    ui::Button* saveButton() const;
    ui::Button* backButton() const;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void showUnsaved(std::vector<MeasureData> unsaved);
    // Stores the record with its measurements; on success tells the live screen and closes.
    bool save();

    std::unique_ptr<Ui::SaveDataViewController> ui_;
    std::unique_ptr<ServiceDao> dao_;
    // Reading the unsaved measurements and saving never wait for another program's lock: both
    // are tried again from the event loop meanwhile.
    std::unique_ptr<LockedRead> unsavedRead_;
    std::unique_ptr<LockedRead> saveWrite_;
    std::string saveError_;
    RecordData red_;
    std::vector<MeasureData> measureArray_;
    int number_ = 0;
    std::string startTimes_;
};

} // namespace norvalis
