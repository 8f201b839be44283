// A secondary display for the tests of the cooperative plug-in: it shows one
// view, and says when it starts and stops.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/client/ISecondaryDisplay.h>

namespace sstest {

// A display that shows one view, and says when it starts and stops.
class CTestSecondaryDisplay : public vk::ISecondaryDisplay, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestSecondaryDisplay)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::ISecondaryDisplay>(vk::ISecondaryDisplay::IID(), this),
                                    qvl::QueryPart<vk::ISecondaryDisplay>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::ISecondaryDisplay>(qvl::IObjectBase::IID(), this)});
    }
    int GetDataView(qvl::IObject** out) override
    {
        *out = qvl::Ref<qvl::IObject>(shown).Detach();
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::ISecondaryDisplay, DisplayStarted, "DisplayStarted")
    QVL_IMPLEMENT_EVENT(vk::ISecondaryDisplay, DisplayStopped, "DisplayStopped")

    void Show(qvl::IObject* view)
    {
        shown = view;
        m_events.Fire(vk::ISecondaryDisplay::IID(), "DisplayStarted", static_cast<vk::ISecondaryDisplay*>(this),
                      nullptr);
    }
    void Stop()
    {
        shown.Reset();
        m_events.Fire(vk::ISecondaryDisplay::IID(), "DisplayStopped", static_cast<vk::ISecondaryDisplay*>(this),
                      nullptr);
    }

    qvl::Ref<qvl::IObject> shown;
};

}  // namespace sstest
