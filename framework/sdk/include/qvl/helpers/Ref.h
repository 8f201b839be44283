// Counted and weak references, and casts by interface identifier.
#pragma once

#include <qvl/ObjectImpl.h>

#include <cassert>
#include <utility>

namespace qvl {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : m_pointer(p)
    {
        if (m_pointer != nullptr)
            m_pointer->AddRef();
    }
    Ref(const Ref& other) : Ref(other.m_pointer) {}
    Ref(Ref&& other) noexcept : m_pointer(other.m_pointer) { other.m_pointer = nullptr; }
    // Converting construction: the cast to T by identifier.
    template <class U, class = std::enable_if_t<!std::is_convertible<U*, T*>::value>>
    explicit Ref(U* source);
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get()))
    {
    }
    ~Ref()
    {
        if (m_pointer != nullptr)
            m_pointer->Release();
    }

    Ref& operator=(const Ref& other)
    {
        Ref temp(other);
        Swap(temp);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        Ref temp(std::move(other));
        Swap(temp);
        return *this;
    }
    Ref& operator=(T* p)
    {
        Ref temp(p);
        Swap(temp);
        return *this;
    }

    Ref& Reset()
    {
        T* old = m_pointer;
        m_pointer = nullptr;
        if (old != nullptr)
            old->Release();
        return *this;
    }
    // Hands the held reference to the caller without releasing it.
    T* Detach()
    {
        T* p = m_pointer;
        m_pointer = nullptr;
        return p;
    }
    // Takes over a reference that the caller owns, without adding one.
    static Ref Adopt(T* p)
    {
        Ref r;
        r.m_pointer = p;
        return r;
    }

    T* Get() const { return m_pointer; }
    T* operator->() const
    {
        assert(m_pointer != nullptr && "m_pointer != NULL");
        return m_pointer;
    }
    T& operator*() const { return *m_pointer; }
    operator T*() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

    // Lends the address of the pointer to an out-parameter; the reference the
    // callee adds then belongs to this object. Releases what was held.
    T** OutParam()
    {
        Reset();
        return &m_pointer;
    }
    void** OutVoid()
    {
        Reset();
        return reinterpret_cast<void**>(&m_pointer);
    }

    void Swap(Ref& other) noexcept { std::swap(m_pointer, other.m_pointer); }

private:
    T* m_pointer = nullptr;
};

// Cast by interface identifier: empty on a null source or when I is not
// supported; otherwise holds the reference QueryInterface added.
template <class I, class U>
inline Ref<I> QueryRef(U* source)
{
    if (source == nullptr)
        return Ref<I>();
    Ref<IObjectBase> stray;  // releases whatever a failing query may have stored
    I* found = nullptr;
    int status = source->QueryInterface(I::IID(), reinterpret_cast<void**>(&found));
    if (status < 0) {
        if (found != nullptr)
            stray = Ref<IObjectBase>::Adopt(reinterpret_cast<IObjectBase*>(found));
        return Ref<I>();
    }
    return Ref<I>::Adopt(found);
}

template <class I, class U>
inline Ref<I> QueryRef(const Ref<U>& source)
{
    return QueryRef<I>(source.Get());
}

template <class T>
template <class U, class>
Ref<T>::Ref(U* source) : m_pointer(QueryRef<T>(source).Detach())
{
}

// Whether two interface pointers lead to the same object: objects answer
// "com.velquor.general.qvl.IObject/1.0" with one pointer whatever face is
// asked. Null is the same as nothing.
inline bool SameObject(IObjectBase* a, IObjectBase* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    return QueryRef<IObject>(a).Get() == QueryRef<IObject>(b).Get();
}

namespace internal {

// Watches one object's "Destroyed" event for a weak reference. The watched
// pointer lives here so that the reference can be moved and so that a
// reference that lets go while its object is dying on another thread can
// leave the notifier to finish alone.
template <class T>
class WeakNotifier : public INotifiable3, public ObjectImpl {
public:
    using Callback = void (*)(void* userData, T* watched);

    WeakNotifier(Callback callback, void* userData) : m_callback(callback), m_userData(userData) {}

    QVL_IMPLEMENT_OBJECT(WeakNotifier)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<INotifiable3>(INotifiable3::IID(), this), QueryPart<INotifiable3>(IObject::IID(), this),
             QueryPart<INotifiable3>(IObjectBase::IID(), this)});
    }
    int Notify(IObject*, const char*, const char*, IObject*, uintptr_t) override
    {
        // Everything is read under the lock: once it is released, the owning
        // reference may free this notifier on its own thread.
        T* watched;
        bool orphan;
        Callback callback;
        void* userData;
        {
            std::lock_guard<std::mutex> guard(platform::WeakReferenceLock());
            watched = m_watched.exchange(nullptr);
            orphan = m_orphan;
            callback = m_callback;
            userData = m_userData;
        }
        if (orphan)
            Release();  // the reference that left us in charge; nobody else holds us
        else if (callback != nullptr && watched != nullptr)
            callback(userData, watched);
        return 0;
    }

    T* Watched() const { return m_watched.load(std::memory_order_acquire); }
    void SetUserData(void* userData) { m_userData = userData; }

    // Starts watching p (which the caller keeps alive).
    void Watch(T* p)
    {
        m_watched.store(p, std::memory_order_release);
        if (p != nullptr)
            p->Subscribe(this, 0);
    }

    // A strong reference to the watched object, or empty when it is gone or
    // already dying.
    Ref<T> Lock()
    {
        std::lock_guard<std::mutex> guard(platform::WeakReferenceLock());
        T* p = m_watched.load(std::memory_order_acquire);
        if (p == nullptr || p->GetRefCount() <= 0)
            return Ref<T>();
        p->AddRef();
        return Ref<T>::Adopt(p);
    }

    // Stops watching. Returns false when the object is dying on another
    // thread and will still call this notifier: the notifier is then left in
    // charge of itself and the caller must let go of it without releasing.
    bool Unwatch()
    {
        T* p;
        bool strong = false;
        {
            std::lock_guard<std::mutex> guard(platform::WeakReferenceLock());
            p = m_watched.load(std::memory_order_acquire);
            if (p == nullptr)
                return true;
            if (p->GetRefCount() > 0) {
                p->AddRef();
                strong = true;
                m_watched.store(nullptr, std::memory_order_release);
            } else {
                // Dying elsewhere: its notification will free this notifier.
                m_orphan = true;
                m_callback = nullptr;
            }
        }
        if (!strong)
            return false;
        p->Unsubscribe(this);
        p->Release();
        return true;
    }

private:
    std::atomic<T*> m_watched{nullptr};
    Callback m_callback;
    void* m_userData;
    bool m_orphan = false;
};

// Owns a notifier for one weak reference and swaps it for a fresh one when
// the old one had to be left to a dying object.
template <class T>
class WeakWatch {
public:
    using Notifier = WeakNotifier<T>;

    WeakWatch(typename Notifier::Callback callback, void* userData) : m_callback(callback), m_userData(userData)
    {
        Renew();
    }
    ~WeakWatch() { Release(); }
    WeakWatch(const WeakWatch&) = delete;
    WeakWatch& operator=(const WeakWatch&) = delete;

    T* Get() const { return m_notifier->Watched(); }
    Ref<T> Lock() const { return m_notifier->Lock(); }
    void SetUserData(void* userData)
    {
        m_userData = userData;
        m_notifier->SetUserData(userData);
    }

    void Watch(T* p)
    {
        if (p == Get())
            return;
        Unwatch();
        m_notifier->Watch(p);
    }
    void Unwatch()
    {
        if (!m_notifier->Unwatch()) {
            m_notifier.Detach();  // its reference now belongs to the dying object's notification
            Renew();
        }
    }
    Notifier* GetNotifier() const { return m_notifier.Get(); }

private:
    void Renew() { m_notifier = new Notifier(m_callback, m_userData); }
    void Release()
    {
        if (!m_notifier)
            return;
        if (!m_notifier->Unwatch()) {
            m_notifier.Detach();
            return;
        }
        m_notifier.Reset();
    }

    typename Notifier::Callback m_callback;
    void* m_userData;
    Ref<Notifier> m_notifier;
};

}  // namespace internal

// A reference that holds no count and becomes null when its object fires
// "Destroyed". Lock() gives a strong reference safely from any thread.
template <class T>
class WeakRef {
public:
    // The notifier that watches the object's "Destroyed" event.
    using CNotifyImpl = internal::WeakNotifier<T>;

    WeakRef() : m_watch(nullptr, nullptr) {}
    WeakRef(T* p) : WeakRef() { m_watch.Watch(p); }
    WeakRef(const WeakRef& other) : WeakRef()
    {
        Ref<T> strong = other.Lock();
        m_watch.Watch(strong.Get());
    }
    WeakRef& operator=(const WeakRef& other)
    {
        if (this != &other) {
            Ref<T> strong = other.Lock();
            m_watch.Watch(strong.Get());
        }
        return *this;
    }
    WeakRef& operator=(T* p)
    {
        if (p == nullptr)
            m_watch.Unwatch();
        else
            m_watch.Watch(p);
        return *this;
    }

    T* Get() const { return m_watch.Get(); }
    Ref<T> Lock() const { return m_watch.Lock(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    internal::WeakWatch<T> m_watch;
};

}  // namespace qvl
