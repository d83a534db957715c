#pragma once

#include "storage/RecordData.h"

#include <string>

namespace norvalis {

// What the save form turns its fields into: the record to store. Widget-free.
class SaveForm {
public:
    struct Fields {
        std::string projectName;
        std::string company;
        std::string address;
        std::string operators;
        std::string serialNumber;
    };
    static constexpr const char* kEmptyProjectName = " ";
    static constexpr const char* kEmptyField = "---";
    // Characters of a start time that form the date with the blank after it.
    static constexpr std::size_t kDateLength = 11;

    // The fields after defaults: an empty project name becomes " ", any other empty field
    // "---"; texts are otherwise kept as typed, blanks included.
    static Fields withDefaults(Fields fields);
    // The record of a session that started at `startTimes` with `number` measurements.
    static RecordData record(const Fields& fields, const std::string& startTimes, int number);
    // The date with its trailing blank (the first 11 characters) and the time of day (from the
    // 12th on); a shorter text gives what it has and an empty time.
    static std::string endTimeOf(const std::string& startTimes);
    static std::string datesOf(const std::string& startTimes);
};

} // namespace norvalis
