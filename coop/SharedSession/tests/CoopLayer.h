// A layer of the tests that shares its state as the shell's layers do: it
// raises a text and keeps what is committed to it.
#pragma once

#include "CoopShared.h"
#include "TestViews.h"

#include <vk/client/ICooperable.h>

#include <string>

namespace sstest {

class CCoopLayer : public tabstest::CTestLayer, public coop::ICooperable {
public:
    explicit CCoopLayer(const std::string& title, vk::IData* data = nullptr) : tabstest::CTestLayer(title, data) {}
    QVL_IMPLEMENT_OBJECT(CCoopLayer)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataViewLayer>(vk::IDataViewLayer::IID(), this),
                                    qvl::QueryPart<coop::ICooperable>(coop::ICooperable::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLayer>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLayer>(qvl::IObjectBase::IID(), this)});
    }
    void SetCooperativeState(const qvl::NotifyData& data) override
    {
        committed = coop::TextOf(qvl::QueryRef<qvl::IString>(data.argument).Get());
        ++commits;
    }
    QVL_IMPLEMENT_EVENT(coop::ICooperable, StateChanged, "StateChanged")
    // Selected in the view as any layer.
    int OnAttachedToView(qvl::IObject*) override { return 0; }
    int OnDetachedFromView(qvl::IObject*) override { return 0; }
    int OnViewActivated() override { return 0; }
    int OnViewDeactivated() override { return 0; }

    // True when the change was committed.
    bool Change(const std::string& text)
    {
        qvl::Ref<qvl::IString> state = coop::MakeString(text);
        Raise(static_cast<coop::ICooperable*>(this), state.Get());
        return committed == text;
    }
    // Raises "StateChanged" with any sender and argument.
    void Raise(qvl::IObject* sender, qvl::IObject* argument)
    {
        m_events.Fire(coop::ICooperable::IID(), "StateChanged", sender, argument);
    }
    vk::IDataViewLayer* AsLayer() { return this; }

    std::string committed;
    int commits = 0;
};

}  // namespace sstest
