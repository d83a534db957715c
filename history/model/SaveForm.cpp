/*
 * Builds the record to store from the save form's texts: empty fields are filled first, then the
 * start text is cut into date and time of day.
 */
#include "history/model/SaveForm.h"

#include <utility>

namespace norvalis {

namespace {
void orDefault(std::string& text, const char* fallback)
{
    if (text.empty())
        text = fallback;
}
} // namespace

SaveForm::Fields SaveForm::withDefaults(Fields fields)
{
    orDefault(fields.projectName, kEmptyProjectName);
    orDefault(fields.company, kEmptyField);
    orDefault(fields.address, kEmptyField);
    orDefault(fields.operators, kEmptyField);
    orDefault(fields.serialNumber, kEmptyField);
    return fields;
}

RecordData SaveForm::record(const Fields& fields, const std::string& startTimes, int number)
{
    const Fields filled = withDefaults(fields);
    RecordData red;
    red.setProjectName(filled.projectName);
    red.setCompany(filled.company);
    red.setOperators(filled.operators);
    red.setAddres(filled.address);
    red.setStartTime(startTimes);
    // With "2024-05-01 10:20:30" the end time field gets "2024-05-01 ", blank included, and the
    // dates field below gets "10:20:30".
    red.setEndTime(endTimeOf(startTimes));
    red.setDates(datesOf(startTimes));
    red.setSamples(number);
    red.setSerial(filled.serialNumber);
    return red;
}

std::string SaveForm::endTimeOf(const std::string& startTimes)
{
    return startTimes.substr(0, kDateLength);
}

std::string SaveForm::datesOf(const std::string& startTimes)
{
    // substr throws when its start is past the end, so short texts are caught first.
    return startTimes.size() > kDateLength ? startTimes.substr(kDateLength) : std::string();
}

} // namespace norvalis
