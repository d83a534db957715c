#include "tests/team/TeamSample.h"

#include "storage/RecordTransactions.h"
#include "storage/ServiceDao.h"

#include <vector>

namespace norvalis::test {

void TeamSample::fill(const std::filesystem::path& file, int records, int measures, const std::string& tag)
{
    ServiceDao dao(file);
    dao.execSql("PRAGMA synchronous = OFF"); // test data only: no need to survive a power cut
    for (int r = 1; r <= records; ++r) {
        std::vector<MeasureData> saved;
        for (int m = 1; m <= measures; ++m) {
            MeasureData measure;
            measure.setDataName("S_" + std::to_string(m));
            measure.setFunction(m % 2 ? "RISO" : "LOOP L-PE");
            measure.setParameters("500V 'q' \\ 50%");
            measure.setResult(std::to_string(100 + m) + ".5 MΩ\ttab");
            measure.setDateTime("2026-12-18 10:" + std::to_string(10 + m % 50) + ":00");
            measure.setComments(" ");
            // Every other capture with the verdict it was given.
            std::optional<CaptureVerdict> verdict;
            if (m % 2)
                verdict = CaptureVerdict{0, m % 4 == 1 ? "pass" : "fail", std::to_string(100 + m), "MΩ", "≥ 1 MΩ",
                                         "insulation 500 V \"rule\"", "", "continuityMax=2\nbreakingCapacity=6"};
            measure.setDataId(dao.addCapture(
                measure, CaptureFrame{0, std::string(72, 'a' + m % 6), "2026-12-18T10:11:12.345Z"}, verdict));
            saved.push_back(measure);
        }
        RecordData record;
        record.setProjectName("Project " + tag + std::to_string(r) + " \"Ω\"\nline two");
        record.setCompany("Firm " + tag + " & Sons");
        record.setOperators("Op " + std::to_string(r % 7));
        record.setAddres(std::to_string(r) + " High St, 50% off");
        record.setStartTime("2026-12-" + std::to_string(10 + r % 9) + " 08:00:" + std::to_string(10 + r % 50));
        record.setEndTime(record.startTime().substr(0, 11));
        record.setDates(record.startTime().substr(11));
        record.setSamples(measures);
        record.setSerial("SN-" + tag);
        RecordTransactions::saveRecord(dao, record, saved);
    }
}

} // namespace norvalis::test
