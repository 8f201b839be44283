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
        Ref<T>& holder = Holder();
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
    static T* Peek() { return Holder().Get(); }

private:
    static Ref<T>& Holder()
    {
        static Ref<T> holder;
        return holder;
    }
};

}  // namespace qvl
