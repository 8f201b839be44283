// The cooperative plug-in as the plug-ins that follow its rooms meet it: a
// role per tab (master for a tab in no room) or no answer at all before it
// knows its rooms, and "RoleChanged" fired whenever the test sets a role.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <vk/coopplugin/ISharedSession.h>

#include <map>

namespace qvltest {

class CSharedSessionStandIn : public coop::ISharedSession, public qvl::QVLPluginImpl, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CSharedSessionStandIn)
    QVL_IMPLEMENT_QVLPLUGIN()
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<coop::ISharedSession>(coop::ISharedSession::IID(), this),
                                    qvl::QueryPart<coop::ISharedSession>(qvl::IObject::IID(), this)});
    }
    void RoleChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override
    {
        if (connect)
            Events().Subscribe(IID(), "RoleChanged", receiver, cookie);
        else
            Events().Unsubscribe(IID(), "RoleChanged", receiver);
    }
    int GetRoleOf(qvl::IObject* object, int* role) override
    {
        if (object == nullptr || role == nullptr || !knowsRooms)
            return qvl::STATUS_PRECONDITION;
        auto found = roles.find(qvl::QueryRef<qvl::IObject>(object).Get());
        *role = found != roles.end() ? found->second : coop::ROLE_MASTER;
        return 0;
    }
    // The tab's role changes; the event names the tab.
    void SetRole(qvl::IObject* tab, int role)
    {
        roles[qvl::QueryRef<qvl::IObject>(tab).Get()] = role;
        Events().Fire(IID(), "RoleChanged", static_cast<coop::ISharedSession*>(this), tab);
    }

    std::map<qvl::IObject*, int> roles;
    bool knowsRooms = true;
};

}  // namespace qvltest
