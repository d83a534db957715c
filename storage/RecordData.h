#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace norvalis {

// One saved test session: a row of the table recordfrom. Its key column is named dataId in the
// table and recordId everywhere else. endTime holds the date (with its trailing blank) and dates
// the time of day, whatever the names suggest: rows already stored read that way.
class RecordData {
public:
    std::int64_t recordId() const { return recordId_; }
    void setRecordId(std::int64_t recordId) { recordId_ = recordId; }
    const std::string& projectName() const { return projectName_; }
    void setProjectName(std::string projectName) { projectName_ = std::move(projectName); }
    const std::string& company() const { return company_; }
    void setCompany(std::string company) { company_ = std::move(company); }
    const std::string& operators() const { return operators_; }
    void setOperators(std::string operators) { operators_ = std::move(operators); }
    const std::string& addres() const { return addres_; }
    void setAddres(std::string addres) { addres_ = std::move(addres); }
    const std::string& startTime() const { return startTime_; }
    void setStartTime(std::string startTime) { startTime_ = std::move(startTime); }
    const std::string& endTime() const { return endTime_; }
    void setEndTime(std::string endTime) { endTime_ = std::move(endTime); }
    const std::string& dates() const { return dates_; }
    void setDates(std::string dates) { dates_ = std::move(dates); }
    int samples() const { return samples_; }
    void setSamples(int samples) { samples_ = samples; }
    const std::string& serial() const { return serial_; }
    void setSerial(std::string serial) { serial_ = std::move(serial); }

    bool operator==(const RecordData&) const = default;

private:
    std::int64_t recordId_ = 0;
    std::string projectName_;
    std::string company_;
    std::string operators_;
    std::string addres_;
    std::string startTime_;
    std::string endTime_;
    std::string dates_;
    int samples_ = 0;
    std::string serial_;
};

} // namespace norvalis
