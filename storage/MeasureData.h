/*
 * Carries one measurement as plain values behind getters and setters. Nothing is checked or
 * converted here, and no setter touches another field, so whoever saves a measurement must set the
 * record id and the record name together.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace norvalis {

// One captured measurement: a row of the table measurefrom. While unsaved its recordName is
// the empty text and its recordId 0; saving gives it its record's id and project name.
class MeasureData {
public:
    std::int64_t dataId() const { return dataId_; }
    void setDataId(std::int64_t dataId) { dataId_ = dataId; }
    std::int64_t recordId() const { return recordId_; }
    void setRecordId(std::int64_t recordId) { recordId_ = recordId; }
    // The text getters return references into this object: copy the text if it must outlive the
    // object or a later call of the matching setter.
    const std::string& dataName() const { return dataName_; }
    // Taking the text by value and moving it lets a caller hand over a temporary without a copy.
    void setDataName(std::string dataName) { dataName_ = std::move(dataName); }
    const std::string& function() const { return function_; }
    void setFunction(std::string function) { function_ = std::move(function); }
    const std::string& parameters() const { return parameters_; }
    void setParameters(std::string parameters) { parameters_ = std::move(parameters); }
    const std::string& result() const { return result_; }
    void setResult(std::string result) { result_ = std::move(result); }
    const std::string& dateTime() const { return dateTime_; }
    void setDateTime(std::string dateTime) { dateTime_ = std::move(dateTime); }
    const std::string& comments() const { return comments_; }
    void setComments(std::string comments) { comments_ = std::move(comments); }
    const std::string& recordName() const { return recordName_; }
    void setRecordName(std::string recordName) { recordName_ = std::move(recordName); }

    // Compares every field, both ids included, so a measurement and its copy stop being equal once
    // one is given a new id. Times are compared as text.
    bool operator==(const MeasureData&) const = default;

private:
    // Ids start at 0, so two default-constructed objects compare equal.
    std::int64_t dataId_ = 0;
    std::int64_t recordId_ = 0;
    std::string dataName_;
    std::string function_;
    std::string parameters_;
    std::string result_;
    std::string dateTime_;
    std::string comments_;
    std::string recordName_;
};

} // namespace norvalis
