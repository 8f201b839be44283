// An instrument of a chosen interface version that records what the server
// asks of it and raises its events when the test says so.
#pragma once

#include <vk/IGUIInstrument.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QString>
#include <QToolBar>

#include <functional>
#include <string>
#include <vector>

namespace toolhosttest {

// Stands in for an instrument of version 0 to 5: it implements the newest face, and QueryInterface
// narrows what a caller can reach. The fields are public, so a test sets the answers and reads the
// counters directly; changing a field raises no event.
class CInstrument : public vk::IGUIInstrument5, public qvl::ObjectImpl {
public:
    CInstrument(std::string name, int order, int version = 5)
        : name(QString::fromStdString(name)), order(order), version(version)
    {
    }
    QVL_IMPLEMENT_OBJECT(CInstrument)
    int QueryInterface(const char* id, void** out) override
    {
        // The index into this table is the interface version, so version must lie between 0 and 5.
        // With version 2 the first three ids are answered; the id of IGUIInstrument3 drops through
        // to the second table, which lists just the two object faces.
        const char* faces[] = {vk::IGUIInstrument::IID(),  vk::IGUIInstrument1::IID(), vk::IGUIInstrument2::IID(),
                               vk::IGUIInstrument3::IID(), vk::IGUIInstrument4::IID(), vk::IGUIInstrument5::IID()};
        for (int v = 0; v <= version; ++v)
            if (std::string(id) == faces[v])
                return qvl::QueryFromTable(id, out, {qvl::QueryPart<vk::IGUIInstrument5>(faces[v], this)});
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IGUIInstrument5>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IGUIInstrument5>(qvl::IObjectBase::IID(), this)});
    }
    // Converts through IGUIInstrument5, the same base QueryInterface hands out, so tests can
    // compare the server's active instrument with this pointer.
    vk::IGUIInstrument* Face() { return static_cast<vk::IGUIInstrument5*>(this); }

    int Draw(stereoout::IBasic2DRenderer*, vk::IContext*) override
    {
        ++draws;
        return 0;
    }
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext*) override
    {
        ++mouse;
        if (handle)
            event->SetHandled();
        return 0;
    }
    int OnMouseWheelEvent(vk::IMouseWheelEvent*, vk::IContext*) override
    {
        ++wheel;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument, UpdatedEvent, "Updated")
    int IsVisible(bool* out) override
    {
        *out = visible;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument, ActiveStateChangedEvent, "ActiveStateChanged")
    int Activate(qvl::IObject* tab) override
    {
        // Counted before the result is known, so a refused activation counts as well.
        ++activations;
        activatedIn = tab;
        // Runs inside the server's call, with the tab already recorded and the result not yet
        // returned, so a test can look at the server halfway through a switch.
        if (onActivate)
            onActivate();
        return activateResult;
    }
    int Deactivate() override
    {
        ++deactivations;
        return 0;
    }
    int GetIcon(const QIcon** out) override
    {
        *out = &icon;
        return 0;
    }
    int GetName(const QString** out) override
    {
        *out = &name;
        return 0;
    }
    int GetCursor(const QCursor** out) override
    {
        *out = &cursor;
        return 0;
    }
    int GetOrder(int* out) override
    {
        *out = order;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, StartedEvent, "Started")
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, FinishedEvent, "Finished")
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument1, FinishRequestedEvent, "FinishRequested")
    int OnKeyEvent(vk::IKeyEvent*, vk::IContext*) override
    {
        ++keys;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IGUIInstrument2, CursorChangedEvent, "CursorChanged")
    int GetCurrentCursor(const QCursor** out) override
    {
        *out = &currentCursor;
        return 0;
    }
    int RenderToImage(vk::IContext*, qvl::IConstImage** out, vk::RectF* rect) override
    {
        ++pictures;
        // The temporary Ref takes a reference of its own and Detach passes that one to the caller,
        // while picture keeps its own. Without a picture the outputs stay untouched and the call
        // still succeeds.
        if (picture) {
            *out = qvl::Ref<qvl::IConstImage>(picture).Detach();
            *rect = pictureRect;
        }
        return 0;
    }
    int IsExclusiveFor(vk::IData* data, bool* out) override
    {
        *out = exclusive && data != nullptr;
        return 0;
    }
    int GetViewScope(bool* out) override
    {
        *out = allViews;
        return 0;
    }
    int HasMenu(bool* out) override
    {
        *out = ownMenu;
        return 0;
    }
    int FillMenu(QMenu* menu) override
    {
        QAction* entry = menu->addAction(name + " option");
        // The shortcut gives tests an entry whose shortcut context they can watch change with
        // activation.
        entry->setShortcut(QKeySequence("Ctrl+K"));
        return 0;
    }
    int HasToolBar(bool* out) override
    {
        *out = ownToolBar;
        return 0;
    }
    int FillToolBar(QToolBar* toolBar) override
    {
        toolBar->addAction(name + " tool");
        return 0;
    }

    // Both strings must match a pair declared with QVL_IMPLEMENT_EVENT above: "FinishRequested",
    // for one, belongs to IGUIInstrument1, not to IGUIInstrument.
    void Raise(const char* iid, const char* event) { m_events.Fire(iid, event, Face(), nullptr); }

    QString name;
    int order;
    int version;
    QIcon icon;
    // The two cursors differ in shape, so a test can tell whether GetCursor or GetCurrentCursor
    // was asked.
    QCursor cursor{Qt::CrossCursor};
    QCursor currentCursor{Qt::ClosedHandCursor};
    bool visible = true;
    bool exclusive = false;
    bool allViews = false;
    bool ownMenu = false;
    bool ownToolBar = false;
    bool handle = false;
    // Returned by Activate as it stands; the tests use -1 for a refusal.
    int activateResult = 0;
    std::function<void()> onActivate;
    int activations = 0;
    // The tab the last Activate was given.
    qvl::IObject* activatedIn = nullptr;
    int deactivations = 0;
    int draws = 0;
    int mouse = 0;
    int wheel = 0;
    int keys = 0;
    int pictures = 0;
    // What RenderToImage hands out, when set.
    qvl::Ref<qvl::IConstImage> picture;
    vk::RectF pictureRect{};
};

}  // namespace toolhosttest
