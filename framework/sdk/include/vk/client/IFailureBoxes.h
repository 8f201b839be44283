// One failure, one error box: the errors that one action of the user logs
// (the reasons its loaders give, then the action's own message) are shown
// together in one box, the action's message on top of the reasons. The application host answers the interface; the
// caller of an action opens a failure around it with a FailureScope. Outside any failure each error has a box of its
// own. The log keeps every line either way.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IObject.h>

namespace vk {

struct IFailureBoxes : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IFailureBoxes/1.0")
    // From here to the matching CloseFailure, the errors logged on the
    // calling thread belong to one failure, and so do those of threads
    // without a failure of their own (the action's work that it waits for);
    // a failure opened inside another on the same thread is part of it.
    virtual int OpenFailure() = 0;
    // Ends the calling thread's innermost open failure. The outermost one
    // shows the errors it holds in one box: the last logged first, the
    // others under it in the order they came. A failure that held no error
    // shows nothing.
    virtual int CloseFailure() = 0;

protected:
    ~IFailureBoxes() = default;
};

// A failure open for the life of the object, on the thread that makes it,
// through the application host given (anything that answers IFailureBoxes);
// nothing without one.
class FailureScope {
public:
    template <class Host>
    explicit FailureScope(Host* host) : m_boxes(qvl::QueryRef<IFailureBoxes>(host))
    {
        if (m_boxes)
            m_boxes->OpenFailure();
    }
    ~FailureScope()
    {
        if (m_boxes)
            m_boxes->CloseFailure();
    }
    FailureScope(const FailureScope&) = delete;
    FailureScope& operator=(const FailureScope&) = delete;

private:
    qvl::Ref<IFailureBoxes> m_boxes;
};

}  // namespace vk
