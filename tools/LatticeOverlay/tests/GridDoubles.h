// What the grid's tests hand it: a renderer that records what it is asked to
// draw, and a layer scale.
#pragma once

#include "ViewInput.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/client/IMeasuredDataViewLayer.h>
#include <vk/stereo/IStereoOut.h>

#include <string>
#include <vector>

namespace gridtest {

// Keeps the arguments of colour, filled rectangle, line and text calls in call order. Nothing is
// cleared between passes, so a test that draws twice empties the vectors itself to see the second
// pass alone. The other drawing calls report success and leave no trace.
class CRecordingRenderer : public stereoout::IBasic2DRenderer {
public:
    struct Text {
        float x, y;
        std::string text;
    };
    TOOLSTEST_LENT_OBJECT()
    int SetColor4f(float r, float g, float b, float a) override
    {
        colours.push_back({r, g, b, a});
        // The colour is recorded even when failure is reported, so the attempt stays visible.
        return failColour ? -1 : 0;
    }
    int SetColor3f(float, float, float) override { return 0; }
    int Reserved() override { return -2; }
    int FillRect(float x, float y, float w, float h) override
    {
        rects.push_back({x, y, w, h});
        return 0;
    }
    int DrawRect(float, float, float, float) override { return 0; }
    int DrawLines(const float* xy, unsigned count) override
    {
        // The count is in floats, not points: 17 segments of two points arrive as 68.
        lines.emplace_back(xy, xy + count);
        return 0;
    }
    int DrawText(float x, float y, const char* text) override
    {
        // The text is copied into a std::string, so it must not be null, and the caller's buffer
        // may go afterwards.
        texts.push_back({x, y, text});
        return 0;
    }
    int DrawCircle(float, float, float) override { return 0; }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& t : texts)
            out.push_back(t.text);
        return out;
    }
    bool failColour = false;
    std::vector<std::vector<float>> colours;
    std::vector<std::vector<float>> rects;
    // One entry for each DrawLines call, so the size counts calls, not segments.
    std::vector<std::vector<float>> lines;
    std::vector<Text> texts;
};

// The scale a layer reports: micrometres per image pixel, or none.
class CScale : public vk::IMeasuredDataViewLayer, public qvl::ObjectImpl {
public:
    explicit CScale(double microns) : microns(microns) {}
    QVL_IMPLEMENT_OBJECT(CScale)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IMeasuredDataViewLayer>(vk::IMeasuredDataViewLayer::IID(), this),
                                    qvl::QueryPart<vk::IMeasuredDataViewLayer>(qvl::IObject::IID(), this)});
    }
    int GetMicronsInPixel(double* out) override
    {
        *out = microns;
        // A size of zero or less is still written out but reported as a failure, so CScale(-1.0)
        // acts as a layer without a scale.
        return microns > 0 ? 0 : -1;
    }
    QVL_IMPLEMENT_EVENT(vk::IMeasuredDataViewLayer, MicronsInPixelsUpdated, "MicronsInPixelsUpdated")
    double microns;
};

}  // namespace gridtest
