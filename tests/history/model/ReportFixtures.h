/*
 * Builds the same records and measurements for the text, CSV, database and PDF tests, and reads
 * the golden files they are compared with. Each call returns a fresh object, so a test may change
 * its copy. The ids, times and units here are repeated literally in the golden comparisons and in
 * the SQL of the database test, so a change to one value has to be made in those places too.
 */
#pragma once

#include "storage/MeasureData.h"
#include "storage/RecordData.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace norvalis::test {

// The records and measurements behind the golden report files in tests/history/data.
class ReportFixtures {
public:
    static RecordData plantRoom()
    {
        RecordData record;
        // measure() stamps the same record id 4 on its measurements, which is how loading record 4
        // from the database finds them.
        record.setRecordId(4);
        record.setProjectName("Plant room 2");
        record.setCompany("Tarsel Elektro");
        record.setAddres("Corvella 3");
        record.setOperators("Olvan");
        record.setStartTime("2014-05-12 10:20:30");
        // The start time cut after its 11th character: the end time holds the date with its
        // trailing space, and the dates field holds the time of day.
        record.setEndTime("2014-05-12 ");
        record.setDates("10:20:30");
        record.setSamples(2);
        record.setSerial("QV-7310-0042");
        return record;
    }
    static MeasureData measure(int dataId, const std::string& dataName, const std::string& function,
                               const std::string& parameters, const std::string& result, const std::string& dateTime)
    {
        MeasureData measure;
        measure.setDataId(dataId);
        measure.setRecordId(4);
        measure.setDataName(dataName);
        measure.setFunction(function);
        measure.setParameters(parameters);
        measure.setResult(result);
        measure.setDateTime(dateTime);
        measure.setComments("not in the report");
        measure.setRecordName("Plant room 2");
        return measure;
    }
    static MeasureData earth() { return measure(7, "S_1", "EARTH", "2P", "1.52Ω", "2014-05-12 10:20:30"); }
    static MeasureData rcd() { return measure(9, "S_2", "RCD", "x1 0° 30mA AC", "18.4ms", "2014-05-12 10:21:05"); }

    // A record saved with every field left empty and no measurement.
    static RecordData emptyForm()
    {
        RecordData record;
        record.setRecordId(5);
        // These are the values the save form stores for fields left empty: one space for the
        // project, three dashes for the others.
        record.setProjectName(" ");
        record.setCompany("---");
        record.setAddres("---");
        record.setOperators("---");
        record.setStartTime("2014-05-12 10:20:30");
        record.setSerial("---");
        return record;
    }

    // Values with a percent sign, commas, line feeds, "Ω" and CJK characters.
    static RecordData special()
    {
        RecordData record;
        record.setRecordId(6);
        record.setProjectName("50% load, main");
        record.setCompany("Tarsel, Nord");
        record.setAddres("Line 1\nLine 2");
        record.setOperators("测试员");
        record.setStartTime("2014-05-12 10:20:30");
        record.setSerial("12");
        record.setSamples(1);
        return record;
    }
    static MeasureData specialMeasure()
    {
        return measure(3, "S_1", "LOOP", "Z=0.35Ω, PFC", "657A\n> 100%", "2014-05-12 10:20:30");
    }

    static std::string golden(const std::string& name)
    {
        const std::filesystem::path file = std::filesystem::path(NORVALIS_HISTORY_DATA_DIR) / name;
        // Binary mode keeps line ends as they are, so the comparison is byte for byte.
        std::ifstream in(file, std::ios::binary);
        // Throwing makes a missing golden file fail under its own name instead of being compared
        // as an empty text.
        if (!in)
            throw std::runtime_error("cannot read " + file.string());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace norvalis::test
