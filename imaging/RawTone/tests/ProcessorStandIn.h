// A custom RAW processor for tests: none ships with the program. It records
// every call a converter makes on it, and answers version 1.4 (it converts
// on its own) only when made so.
#pragma once

#include <vk/ICustomRawProcessor.h>

#include <qvl/ObjectImpl.h>

#include <string>
#include <vector>

namespace rawtonetest {

// One class plays both versions: it derives from the version 4 interface, which can also be passed
// as version 1, and the constructor flag decides whether QueryInterface admits to version 4.
class CProcessorStandIn : public rawprocessors::IRaw16Processor4, public qvl::ObjectImpl {
public:
    explicit CProcessorStandIn(bool converts) : m_converts(converts) {}
    QVL_IMPLEMENT_OBJECT(CProcessorStandIn)
    int QueryInterface(const char* id, void** out) override
    {
        // Must come before the table below, which lists version 4 without condition. Ids are
        // compared as text, since equal ids may lie at different addresses.
        if (!m_converts && std::string(id) == rawprocessors::IRaw16Processor4::IID())
            return qvl::STATUS_NO_INTERFACE;
        using P = rawprocessors::IRaw16Processor4;
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<P>(rawprocessors::IRaw16Processor4::IID(), this),
             qvl::QueryPart<P>(rawprocessors::IRaw16Processor1::IID(), this),
             qvl::QueryPart<P>(qvl::IObject::IID(), this), qvl::QueryPart<P>(qvl::IObjectBase::IID(), this)});
    }
    int SetGamma(double gamma) override
    {
        calls.push_back("gamma " + std::to_string(gamma));
        return 0;
    }
    int SetTargetColorSpace(int code) override
    {
        calls.push_back("space " + std::to_string(code));
        return 0;
    }
    int SetRgbTarget(bool rgb) override
    {
        calls.push_back(rgb ? "rgb true" : "rgb false");
        return 0;
    }
    int SetCurves(const uint16_t* red, const uint16_t* green, const uint16_t* blue) override
    {
        calls.push_back("curves");
        // Copied, so tests can look at the curve after the call; red must have kProcessorCurveSize
        // entries.
        curve.assign(red, red + rawprocessors::kProcessorCurveSize);
        // Compares addresses, not contents: true means one table was passed for all three
        // channels.
        sameTables = red == green && green == blue;
        return 0;
    }

    // In order of arrival. Numbers are written by std::to_string, so a gamma of 2 reads "gamma
    // 2.000000".
    std::vector<std::string> calls;
    std::vector<uint16_t> curve;
    bool sameTables = false;

private:
    bool m_converts;
};

}  // namespace rawtonetest
