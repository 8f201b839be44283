// What the grid's tests hand it: a renderer that records what it is asked to
// draw, a layer scale, and mouse events of the kinds a view makes.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/client/IAppEvent.h>
#include <vk/client/IMeasuredDataViewLayer.h>
#include <vk/stereo/IStereoOut.h>

#include <string>
#include <vector>

namespace gridtest {

// Objects that live on a test's stack and are only lent to the code tested.
#define GRIDTEST_ON_STACK()                                                                                           \
    int32_t AddRef() override { return 1; }                                                                            \
    int32_t Release() override { return 1; }                                                                           \
    int QueryInterfaceAlias(const char*, void**) override { return -3; }                                               \
    int QueryInterface(const char*, void**) override { return -3; }                                                    \
    bool IsUnique() override { return false; }                                                                         \
    int32_t GetRefCount() override { return 1; }

class CRecordingRenderer : public stereoout::IBasic2DRenderer {
public:
    struct Text {
        float x, y;
        std::string text;
    };
    GRIDTEST_ON_STACK()
    int SetColor4f(float r, float g, float b, float a) override
    {
        colours.push_back({r, g, b, a});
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
        lines.emplace_back(xy, xy + count);
        return 0;
    }
    int DrawText(float x, float y, const char* text) override
    {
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
        return microns > 0 ? 0 : -1;
    }
    QVL_IMPLEMENT_EVENT(vk::IMeasuredDataViewLayer, MicronsInPixelsUpdated, "MicronsInPixelsUpdated")
    double microns;
};

// A mouse event at a widget point, with its kind and buttons.
class CMouse : public vk::IMouseEvent {
public:
    CMouse(int kind, int buttons, int x, int y) : kind(kind), buttons(buttons), x(x), y(y) {}
    GRIDTEST_ON_STACK()
    int GetSender(qvl::IObject** out) override
    {
        *out = nullptr;
        return 0;
    }
    bool IsHandled() override { return handled; }
    void SetHandled() override { handled = true; }
    int GetPosition(int* outX, int* outY) override
    {
        *outX = x;
        *outY = y;
        return 0;
    }
    int GetButtons(int* out) override
    {
        *out = buttons;
        return 0;
    }
    int GetModifiers(int* out) override
    {
        *out = 0;
        return 0;
    }
    int GetEventKind(int* out) override
    {
        *out = kind;
        return 0;
    }
    int kind, buttons, x, y;
    bool handled = false;
};

}  // namespace gridtest
