#pragma once

namespace norvalis {

// The record whose report is open (written by the record list, read by the report) and the
// measurement whose detail is open (written by the report, read by the detail screen).
extern int selectedRecordId;
extern int selectedDataId;

} // namespace norvalis
