#pragma once

#include "storage/CaptureVerdict.h"
#include "storage/MeasureData.h"
#include "storage/RecordData.h"

#include <QByteArray>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace norvalis {

class RecordReport;
class ServiceDao;

// The record as a test report a customer accepts: a PDF of as many pages as the record needs,
// A4 or US Letter with 15 mm margins. The first page has the title, the record's details, the
// limits in force at capture and a summary; then a table of every reading (No, Data Name,
// Function, Parameters, Result, Limit, Verdict, Comments) whose cells wrap inside their
// columns, whose header repeats on every page and whose rows are never split across pages;
// every page has a footer with the project, the date and "Page N of M"; the last page has the
// place to sign. The verdicts are the ones stored with the captures, never judged again.
// Widget-free: the report screen and norvalis-cli write the same file.
class TestReport {
public:
    enum class Paper { A4, Letter };
    // The setting that chooses the paper: "a4" (the default) or "letter".
    static constexpr const char* kPaperSizeKey = "paperSize";

    struct Summary {
        int readings = 0;
        int passed = 0;
        int failed = 0;
        int notJudged = 0;
    };

    TestReport(std::optional<RecordData> record, std::vector<MeasureData> measures,
               std::map<std::int64_t, CaptureVerdict> verdicts, Paper paper = Paper::A4);
    // The record's report with the verdicts stored with its captures, read through `dao`.
    static TestReport of(const RecordReport& report, ServiceDao& dao, Paper paper);
    // The paper of a setting's text: "letter" (any case) is Letter, anything else A4.
    static Paper paperOf(const std::optional<std::string>& setting);
    // The paper the standard user defaults choose.
    static Paper paperSetting();

    Summary summary() const;
    // "PASS", "FAIL" or "" for a measurement.
    std::string verdictText(const MeasureData& measure) const;
    Paper paper() const { return paper_; }

    // The whole document; empty when Qt could not draw it. Needs a QGuiApplication (fonts).
    QByteArray document() const;
    // Writes the document whole or not at all; false with the cause in `error`.
    bool write(const std::filesystem::path& path, std::string* error = nullptr) const;

private:
    const CaptureVerdict* verdictOf(const MeasureData& measure) const;

    std::optional<RecordData> record_;
    std::vector<MeasureData> measures_;
    std::map<std::int64_t, CaptureVerdict> verdicts_;
    Paper paper_;
};

} // namespace norvalis
