// The object model of everything LightTracer hands across its boundary: reference
// counting and interface queries by 16-byte identifier. A new object has the count 0;
// its first holder adds the first reference. QueryInterface adds none.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

namespace pvxcom {

struct GUID {
    std::uint32_t data1;
    std::uint16_t data2, data3;
    std::uint8_t data4[8];
};
static_assert(sizeof(GUID) == 16, "an identifier is 16 bytes");

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

class IObjectBase {
public:
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;
    virtual void* QueryInterface(GUID iid) = 0;
    virtual void* QueryInterface(const GUID* iid) = 0;

protected:
    ~IObjectBase() = default;
};

// Receives the events of a container it subscribed to.
class IEventHandler : public IObjectBase {
public:
    virtual void OnEvent(IObjectBase* sender, GUID source, std::int32_t code, void* parameter) = 0;
};

class IEventsContainer : public IObjectBase {
public:
    virtual std::int32_t Subscribe(GUID source, std::int32_t mask, IEventHandler* handler) = 0;
    virtual std::int32_t Unsubscribe(std::int32_t cookie) = 0;
};

// A container that announces its own end (event code 1) to its subscribers.
class IEventsContainerWeakRef : public IEventsContainer {};

constexpr GUID kIID_IObjectBase = {0xD89C62EC, 0x187F, 0x4D75, {0xAC, 0x16, 0xE8, 0x38, 0xDE, 0x32, 0xD4, 0xFE}};

constexpr GUID kIID_IEventsContainer = {0x169D2659, 0x8AE1, 0x44AD, {0x98, 0xCA, 0x22, 0x73, 0xE5, 0x60, 0xBF, 0x28}};
constexpr GUID kIID_IEventsContainerWeakRef = {
    0xDE7F8AE3, 0xB785, 0x4D6E, {0xAD, 0x52, 0x7C, 0x78, 0x04, 0xC6, 0x5C, 0xAF}};
constexpr std::int32_t kEventDestroyed = 1;

// The count is atomic: the panel releases results on the GUI thread while set-up
// tasks on the pool drop theirs.
class RefCount {
public:
    std::int32_t Increment() { return ++m_count; }
    std::int32_t Decrement() { return --m_count; }
    std::int32_t Value() const { return m_count.load(); }

private:
    std::atomic<std::int32_t> m_count{0};
};

// Holds one reference, like the panel's smart pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    Ref(const Ref& other) : Ref(other.m_object) {}
    Ref& operator=(const Ref& other)
    {
        Reset(other.m_object);
        return *this;
    }
    ~Ref() { Reset(nullptr); }
    void Reset(T* object)
    {
        if (object)
            object->AddRef();
        T* old = m_object;
        m_object = object;
        if (old)
            old->Release();
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

}  // namespace pvxcom

#define PVX_IMPLEMENT_REFCOUNT(Class)                                                                                  \
    std::int32_t AddRef() override { return m_refCount.Increment(); }                                                  \
    std::int32_t Release() override                                                                                    \
    {                                                                                                                  \
        const std::int32_t count = m_refCount.Decrement();                                                             \
        if (count == 0)                                                                                                \
            delete this;                                                                                               \
        return count;                                                                                                  \
    }                                                                                                                  \
    void* QueryInterface(pvxcom::GUID iid) override { return QueryInterface(&iid); }                                   \
    pvxcom::RefCount m_refCount;
