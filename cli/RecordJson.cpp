#include "cli/RecordJson.h"

#include "cli/Json.h"

namespace norvalis::cli {

namespace {
class ObjectWriter {
public:
    void raw(const char* name, const std::string& value)
    {
        out_ += out_.empty() ? "{" : ",";
        out_ += Json::string(name);
        out_ += ':';
        out_ += value;
    }
    void code(const char* name, std::uint8_t value) { raw(name, std::to_string(value)); }
    void number(const char* name, double value) { raw(name, Json::number(value)); }
    void text(const char* name, const Text& value) { raw(name, Json::text(value)); }
    std::string finish() { return out_.empty() ? "{}" : out_ + "}"; }

private:
    std::string out_;
};

std::string valueJson(const ValueField& v)
{
    ObjectWriter w;
    w.number("ValD1", v.ValD1);
    w.text("strValD1", v.strValD1);
    w.code("pointPosD1", v.pointPosD1);
    w.text("strUnitD1", v.strUnitD1);
    w.code("NoData", v.NoData);
    w.code("OlData", v.OlData);
    w.code("bLess", v.bLess);
    return w.finish();
}
} // namespace

std::string RecordJson::line(const ReadingRecord& r)
{
    ObjectWriter w;
    w.raw("bRecord", Json::boolean(r.bRecord));
    w.code("bWarnFlag", r.bWarnFlag);
    w.code("bCalFlag", r.bCalFlag);
    w.code("bBeepFlag", r.bBeepFlag);
    w.code("bHoldFlag", r.bHoldFlag);
    w.code("bLockFlag", r.bLockFlag);
    w.code("bAlarmFlag", r.bAlarmFlag);
    w.code("bHighFlag", r.bHighFlag);
    w.code("bTestFlag", r.bTestFlag);
    w.code("bTestRet", r.bTestRet);
    w.code("bTest", r.bTest);
    w.code("iFunction", r.iFunction);
    w.code("iSubFunc", r.iSubFunc);
    w.code("iSubFuncF2", r.iSubFuncF2);
    w.code("iSubFuncF3", r.iSubFuncF3);
    w.code("iSubFuncF4", r.iSubFuncF4);
    w.raw("ValData1", valueJson(r.ValData1));
    w.raw("ValData2", valueJson(r.ValData2));
    w.raw("ValData3", valueJson(r.ValData3));
    w.raw("ValData4", valueJson(r.ValData4));
    w.raw("x120", valueJson(r.x120));
    w.raw("x12180", valueJson(r.x12180));
    w.raw("x10", valueJson(r.x10));
    w.raw("x1180", valueJson(r.x1180));
    w.raw("x50", valueJson(r.x50));
    w.raw("x5180", valueJson(r.x5180));
    w.number("dLpe", r.dLpe);
    w.number("dNpe", r.dNpe);
    w.number("dLn", r.dLn);
    w.number("dUf", r.dUf);
    w.number("dUl", r.dUl);
    w.text("strfunction", r.strfunction);
    w.text("strValue1", r.strValue1);
    w.text("strValue2", r.strValue2);
    w.text("strUnit1", r.strUnit1);
    w.text("strUnit2", r.strUnit2);
    w.text("strF1Name", r.strF1Name);
    w.text("strF1Value", r.strF1Value);
    w.text("strF2Name", r.strF2Name);
    w.text("strF2Value", r.strF2Value);
    w.text("strF3Name", r.strF3Name);
    w.text("strF3Value", r.strF3Value);
    w.text("strF4Name", r.strF4Name);
    w.text("strF4Value", r.strF4Value);
    w.text("strRCD1", r.strRCD1);
    w.text("strRCD2", r.strRCD2);
    w.text("strRCD3", r.strRCD3);
    w.text("strRCD4", r.strRCD4);
    w.text("strRCD5", r.strRCD5);
    w.text("strRCD6", r.strRCD6);
    w.text("strNpe", r.strNpe);
    w.text("strLpe", r.strLpe);
    w.text("strLn", r.strLn);
    w.text("strUL", r.strUL);
    w.text("strUF", r.strUF);
    w.code("bottompicIndex", r.bottompicIndex);
    return w.finish();
}

} // namespace norvalis::cli
