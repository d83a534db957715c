/*
 * Joins a record's measurements with the frame, decoded reading and verdicts belonging to each,
 * and writes the result as JSON or CSV. The constructor brings the lists to the length of the
 * report's measurements and does any judging again; both writers then walk them by one shared
 * index and change nothing, so they can be called in either order. The report is held by reference
 * and must outlive the export. CSV columns are set in csvHeader, rfc4180 and appendVerdict, which
 * have to change together.
 */
#include "cli/RecordExport.h"

#include "cli/Json.h"
#include "cli/RecordJson.h"
#include "cli/StoredJson.h"
#include "cli/VerdictJson.h"
#include "live/model/StoredVerdict.h"

#include <string_view>

namespace norvalis::cli {

namespace {
// The UTF-8 byte-order mark, by which spreadsheets recognise the encoding; it is written once,
// before the header row.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kRowEnd = "\r\n";

// A field that is a whole number: an optional minus, digits with an optional fraction, an
// optional exponent.
bool isNumber(std::string_view text)
{
    // The position moves forward through the text; each part below takes what it recognises, and
    // the text is a number only if nothing is left over.
    std::size_t at = text.starts_with('-') ? 1 : 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > from;
    };
    bool mantissa = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        // The call to digits() comes first so that it always runs. The other way round, "1.5"
        // would skip it, stop before the 5 and be refused.
        mantissa = digits() || mantissa;
    }
    if (mantissa && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        // Replaces the earlier result, since an exponent mark needs digits after it: "2e" is no
        // number, "2e-3" is.
        mantissa = digits();
    }
    return mantissa && at == text.size();
}

// A spreadsheet takes a field beginning with one of these as a formula (a tab or CR may hide
// one behind it); a leading apostrophe makes it show the text instead.
bool readsAsFormula(std::string_view text)
{
    if (text.empty())
        return false;
    switch (text.front()) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r':
        return true;
    case '-':
        // Negative readings stay numbers: "-5.2" is left alone, while "-1+2" stops being a number
        // at the plus and gets the apostrophe.
        return !isNumber(text);
    default:
        return false;
    }
}

// Converts the text first, so the formula check sees what is really written. The field =A"1 comes
// out as "'=A""1", with the apostrophe inside the quotes and the inner quote doubled.
std::string quoted(const std::string& raw)
{
    std::string out = "\"";
    const std::string text = StoredJson::validUtf8(raw);
    if (readsAsFormula(text))
        out += '\'';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// An empty field is still written, as a pair of quotes, so the columns after it keep their places.
std::string row(const std::vector<std::string>& fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i ? "," : "") + quoted(fields[i]);
    return out + kRowEnd;
}

// The six verdict columns: result, value, unit, limit and rule when judged; the note of any.
void appendVerdict(std::vector<std::string>& fields, const std::optional<Verdict>& verdict)
{
    // A verdict that is present but not judged leaves five columns empty and still gives its note.
    // Six fields are added in every case, which keeps rows in step with the header.
    const bool judged = verdict && verdict->judged();
    fields.insert(fields.end(), {judged ? Verdict::resultName(verdict->result) : "",
                                 judged && verdict->value ? Json::number(*verdict->value) : "",
                                 judged ? verdict->unit : "", judged ? verdict->limit : "",
                                 judged ? verdict->rule : "", verdict ? verdict->note : ""});
}

// Both texts go through validUtf8 because Json::string passes non-ASCII bytes on unchanged.
std::string frameJson(const std::optional<CapturedReading>& reading)
{
    if (!reading)
        return "null";
    return "{\"text\":" + Json::string(StoredJson::validUtf8(reading->frame.frame)) +
           ",\"receivedAt\":" + Json::string(StoredJson::validUtf8(reading->frame.receivedAt)) + "}";
}
} // namespace

RecordExport::RecordExport(const RecordReport& report, std::vector<std::optional<CapturedReading>> readings,
                           std::vector<std::optional<CaptureVerdict>> stored,
                           const std::optional<ReadingJudge>& rejudge)
    : report_(report), readings_(std::move(readings)), stored_(std::move(stored))
{
    // Short lists are filled up with empty entries and long ones cut, so an index into the
    // measurements is valid in both lists.
    readings_.resize(report_.measures().size());
    stored_.resize(report_.measures().size());
    if (!rejudge)
        return;
    // Created even when there are no measurements: the presence of this list, not its content,
    // tells the writers to add the rejudged part.
    rejudged_.emplace();
    for (const std::optional<CapturedReading>& reading : readings_)
        rejudged_->push_back(reading ? std::optional<Verdict>(rejudge->judge(reading->record)) : std::nullopt);
}

// Eleven fixed columns, then six for each verdict: 17 in all, or 23 with the rejudged one. The
// empty part yields the bare prefix, so the names run verdict, verdictValue, verdictUnit and so
// on.
std::vector<std::string> RecordExport::csvHeader(bool rejudged)
{
    std::vector<std::string> header = {"recordId", "projectName", "dataId",     "dataName",  "function",
                                       "parameters", "result",    "dateTime",   "comments",  "frame",
                                       "receivedAt"};
    for (const char* prefix : {"verdict", "rejudged"}) {
        if (std::string(prefix) == "rejudged" && !rejudged)
            break;
        for (const char* part : {"", "Value", "Unit", "Limit", "Rule", "Note"})
            header.push_back(std::string(prefix) + part);
    }
    return header;
}

std::string RecordExport::json() const
{
    std::string out = "{\"record\":";
    out += report_.record() ? StoredJson::record(*report_.record()) : std::string("null");
    out += ",\"measurements\":[";
    for (std::size_t i = 0; i < report_.measures().size(); ++i) {
        std::string measure = StoredJson::measure(report_.measures()[i]);
        measure = VerdictJson::withMember(std::move(measure), "frame", frameJson(readings_[i]));
        measure = VerdictJson::withMember(std::move(measure), "reading",
                                          readings_[i] ? RecordJson::line(readings_[i]->record) : "null");
        measure = VerdictJson::withMember(std::move(measure), "verdict", VerdictJson::stored(stored_[i]));
        // Without a second judging the member is left out altogether; with it, a measurement that
        // has no reading gets null.
        if (rejudged_)
            measure = VerdictJson::withMember(std::move(measure), "rejudged",
                                              (*rejudged_)[i] ? VerdictJson::object(*(*rejudged_)[i]) : "null");
        out += (i ? "," : "") + measure;
    }
    return out + "]}\n";
}

std::string RecordExport::rfc4180() const
{
    std::string out = kByteOrderMark + row(csvHeader(rejudged_.has_value()));
    // Repeated on each row, and empty when the report has no record.
    const std::string projectName = report_.record() ? report_.record()->projectName() : std::string();
    for (std::size_t i = 0; i < report_.measures().size(); ++i) {
        const MeasureData& m = report_.measures()[i];
        const std::optional<CapturedReading>& reading = readings_[i];
        std::vector<std::string> fields = {std::to_string(m.recordId()), projectName, std::to_string(m.dataId()),
                                           m.dataName(), m.function(), m.parameters(), m.result(), m.dateTime(),
                                           m.comments(), reading ? reading->frame.frame : "",
                                           reading ? reading->frame.receivedAt : ""};
        // The stored form is turned into a Verdict so that both groups of columns are filled by
        // the same function.
        appendVerdict(fields, stored_[i] ? std::optional<Verdict>(StoredVerdict::verdict(*stored_[i])) : std::nullopt);
        if (rejudged_)
            appendVerdict(fields, (*rejudged_)[i]);
        out += row(fields);
    }
    return out;
}

} // namespace norvalis::cli
