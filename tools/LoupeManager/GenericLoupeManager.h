// What the magnifier managers share: the list of the magnifiers they made
// (one per data view), the size and alignment handed to new magnifiers, the
// "Alignment" configuration key, and the steps of creating and removing.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IPlugin.h>
#include <vk/client/IDataView.h>
#include <vk/client/ILoupeManager.h>

#include <vector>

// Abstract base without a QueryInterface of its own: a concrete manager inherits it beside the
// exported interfaces, and LOUPE_MANAGER_OPERATIONS joins the two by forwarding the interface
// calls to the Do... methods and supplying both Fire... overrides. The macro needs an m_events
// member and the configurable and imports bases in the class that uses it.
class CGenericLoupeManager {
public:
    virtual ~CGenericLoupeManager();

    // The base calls neither of these two. Its list is emptied by RemoveAllMagnifiers or, failing
    // that, when the manager is destroyed.
    virtual int OnImportsLoaded() = 0;
    virtual int OnShutdown() = 0;

    // Succeeds without a change when the key is absent or its name is unknown; only a null config
    // fails.
    int ReadAlignment(qvl::IConfig* config);
    // The listed magnifier of the view, or null.
    qvl::Ref<vk::IInternalMagnifierView> FindMagnifierOfView(qvl::IObject* view);
    // Drops the list's reference without an event and fails for a null or unlisted magnifier.
    // DoRemoveMagnifier is the variant that also announces the removal.
    int EraseMagnifier(vk::IMagnifierView* magnifier);
    // Silent as well: listeners get no MagnifierRemoved for the magnifiers released here.
    int RemoveAllMagnifiers();

    int Alignment() const { return m_alignment; }
    // Two floats, width then height. The pointer leads into the manager, so it is valid only while
    // the manager lives and shows later changes by ReadSize.
    const float* Size() const { return m_size; }
    size_t MagnifierCount() const { return m_magnifiers.size(); }

protected:
    // The arguments are the defaults for new magnifiers. ReadSize and ReadAlignment can replace
    // the size and the alignment, but not the size mode.
    CGenericLoupeManager(int sizeMode, float width, float height, int alignment);

    // The manager's own steps for a new magnifier, after its geometry.
    virtual int PlaceNewMagnifier(vk::IInternalMagnifierView* magnifier, qvl::IObject* view) = 0;
    // Called when the new magnifier is already in the list and fully placed.
    virtual void FireMagnifierAdded(vk::IMagnifierView* magnifier) = 0;
    // Called when the magnifier has left the list, while DoRemoveMagnifier still holds a reference
    // to it.
    virtual void FireMagnifierRemoved(vk::IMagnifierView* magnifier) = 0;

    // On success *out carries a reference that the caller must release, whether the magnifier is
    // new or was already listed.
    int DoCreateMagnifier(qvl::IObject* view, vk::IMagnifierView** out);
    int DoRemoveMagnifierOfView(qvl::IObject* view);
    int DoRemoveMagnifier(vk::IMagnifierView* magnifier);
    // Reads the alignment too, so one call covers all the configured geometry. The key names are
    // parameters because the managers choose their own.
    int ReadSize(qvl::IConfig* config, const char* widthKey, const char* heightKey);

    int m_sizeMode;
    float m_size[2];
    // A code from the name table in ReadAlignment, for example 36 for "Center"; passed on to
    // SetGeometry as it is.
    int m_alignment;
    // Strong references in order of creation: a listed magnifier lives at least as long as its
    // entry.
    std::vector<qvl::Ref<vk::IInternalMagnifierView>> m_magnifiers;
};

// The managers' common exported operations, routed to the base.
#define LOUPE_MANAGER_OPERATIONS(Class)                                                                                \
    int CreateMagnifier(qvl::IObject* view, vk::IMagnifierView** out) override                                         \
    {                                                                                                                  \
        return DoCreateMagnifier(view, out);                                                                           \
    }                                                                                                                  \
    int RemoveMagnifierOfView(qvl::IObject* view) override { return DoRemoveMagnifierOfView(view); }                   \
    int RemoveMagnifier(vk::IMagnifierView* magnifier) override { return DoRemoveMagnifier(magnifier); }               \
    QVL_IMPLEMENT_EVENT(vk::ILoupeManager, MagnifierAdded, "MagnifierAdded")                                           \
    QVL_IMPLEMENT_EVENT(vk::ILoupeManager, MagnifierRemoved, "MagnifierRemoved")                                       \
    void FireMagnifierAdded(vk::IMagnifierView* magnifier) override                                                    \
    {                                                                                                                  \
        m_events.Fire(vk::ILoupeManager::IID(), "MagnifierAdded", static_cast<vk::ILoupeManager*>(this), magnifier);   \
    }                                                                                                                  \
    void FireMagnifierRemoved(vk::IMagnifierView* magnifier) override                                                  \
    {                                                                                                                  \
        m_events.Fire(vk::ILoupeManager::IID(), "MagnifierRemoved", static_cast<vk::ILoupeManager*>(this), magnifier); \
    }                                                                                                                  \
    int SetConfig(qvl::IConfig* config) override { return qvl::ConfigurableImpl<Class>::SetConfig(config); }           \
    int QueryInterface(const char* id, void** out) override                                                            \
    {                                                                                                                  \
        return qvl::QueryFromTable(id, out,                                                                            \
                                   {qvl::QueryPart<vk::ILoupeManager>(vk::ILoupeManager::IID(), this),                 \
                                    qvl::QueryPart<vk::ILoupeManager>(qvl::IObject::IID(), this),                      \
                                    qvl::QueryPart<vk::ILoupeManager>(qvl::IObjectBase::IID(), this),                  \
                                    qvl::QueryPart<qvl::IConfigurable>(qvl::IConfigurable::IID(), this),               \
                                    qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});     \
    }
