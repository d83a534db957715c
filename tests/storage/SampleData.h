/*
 * Builds fixed rows for the storage tests out of a number or a project name, with no database
 * involved. Neither function sets a row id or links a capture to a record; a test that needs the
 * link sets it on the returned copy.
 */
#pragma once

#include "storage/MeasureData.h"
#include "storage/RecordData.h"

#include <string>

namespace norvalis::test {

// Rows as the screens fill them: a capture is unsaved, a record carries every project detail.
class SampleData {
public:
    static MeasureData capture(int number)
    {
        MeasureData measure;
        // The number goes into both name and result: capture(7) gives S_7 and 7.4ms, so a row read
        // back tells which capture it was.
        measure.setDataName("S_" + std::to_string(number));
        measure.setFunction("RCD x1 0°");
        measure.setParameters("30mA AC");
        measure.setResult(std::to_string(number) + ".4ms");
        measure.setDateTime("2014-05-12 10:11:12");
        measure.setComments(" ");
        return measure;
    }

    static RecordData record(const std::string& projectName, int samples)
    {
        RecordData record;
        record.setProjectName(projectName);
        record.setCompany("Tarsel Elektro");
        record.setOperators("Olvan");
        record.setAddres("Corvella 3");
        record.setStartTime("2014-05-12 10:11:12");
        record.setEndTime("2014-05-12 ");
        record.setDates("10:11:12");
        record.setSamples(samples);
        record.setSerial("QV-7310-0042");
        return record;
    }
};

} // namespace norvalis::test
