// One instance of an exported class per library, created on first use.
#pragma once

#include <qvl/helpers/Ref.h>

namespace qvl {

template <class T, class I = T>
class Singleton {
public:
    using ExportedInterface = I;

    static int GetInstance(Ref<T>* out)
    {
        QVL_RETURN_EPOINTER_IF_NULL_AT(out, "qvl/Helpers/Singleton", 41);
        // What asks once the library's static objects went (an object of
        // another library released at process exit) gets nothing: neither
        // the destroyed instance nor a new one that nothing would destroy.
        if (Gone()) {
            out->Reset();
            return STATUS_FAIL;
        }
        Ref<T>& holder = Holder().instance;
        if (!holder)
            holder = new T();
        *out = holder;
        return STATUS_OK;
    }

    static int CreateInterface(I** out)
    {
        QVL_RETURN_EPOINTER_IF_NULL_AT(out, "qvl/Helpers/Singleton", 54);
        Ref<T> instance;
        QVL_RETURN_FAIL_IF_FAILED_AT(GetInstance(&instance), "qvl/Helpers/Singleton", 57);
        I* part = instance.Get() != nullptr ? static_cast<I*>(instance.Get()) : nullptr;
        if (part != nullptr)
            part->AddRef();
        *out = part;
        return STATUS_OK;
    }

    // The instance without adding a reference; null before the first use.
    static T* Peek() { return Gone() ? nullptr : Holder().instance.Get(); }

private:
    // The instance's holder, a static object of the library; its end marks
    // the instance gone before the instance is released, for what the
    // instance's own destructor asks.
    struct Slot {
        Ref<T> instance;
        ~Slot()
        {
            Gone() = true;
            instance.Reset();
        }
    };
    static Slot& Holder()
    {
        static Slot slot;
        return slot;
    }
    // Constant-initialised and never destroyed: it stays readable to the end.
    static bool& Gone()
    {
        static bool gone = false;
        return gone;
    }
};

}  // namespace qvl
