// The user-data store compiled into every class that carries user data.
//
//   class CFoo : public IFoo, public qvl::IUserDataContainer,
//                public qvl::UserDataContainerImpl, public qvl::ObjectImpl {
//       QVL_IMPLEMENT_OBJECT(CFoo)
//       QVL_IMPLEMENT_USER_DATA_CONTAINER()
//       ... QueryInterface answers IUserDataContainer::IID() with its
//           qvl::IUserDataContainer part ...
//   };
//
// UserDataContainerImpl stands before ObjectImpl so that "Destroyed" is fired
// while the user data still exists.
#pragma once

#include <qvl/Result.h>
#include <qvl/interfaces/IUserDataContainer.h>

#include <map>
#include <string>

namespace qvl {

// Keeps named objects attached to an owner and lets callers walk them in key order. The store maps
// keys to raw pointers, each carrying one reference that is taken on set and dropped on
// replacement, removal or clear. Lookups add a further reference for the caller. The iterator
// works on the live map rather than a snapshot, so it pins the owner and sees later changes. No
// lock is taken here, so a change must not overlap another call.
class UserDataContainerImpl;

// Walks a store in key order. It holds a reference on the object that owns
// the store, so the store outlives it; removing the entry it stands on still
// invalidates it.
class CUserDataIterator : public IUserDataIterator {
public:
    using Entries = std::map<std::string, IObject*>;

    // Starts on the first key; for an empty store begin equals end, so IsEnd is true before any
    // Next.
    CUserDataIterator(IObjectBase* owner, Entries* entries)
        : m_entries(entries), m_current(entries->begin()), m_owner(owner)
    {
    }

    QVL_IMPLEMENT_REFCOUNT(CUserDataIterator)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out, {QueryPart<IObjectBase>(IObjectBase::IID(), this)});
    }

    int Next() override
    {
        QVL_CHECK_PRECOND_AT(m_current != m_entries->end(), "QVL/InterfacesHelpers/UserDataContainer", 33);
        ++m_current;
        return STATUS_OK;
    }
    bool IsEnd() override { return m_current == m_entries->end(); }
    // The text belongs to the map's key and goes away with the entry, so copy it to keep it past a
    // removal.
    const char* GetKey() override { return m_current == m_entries->end() ? nullptr : m_current->first.c_str(); }
    int GetValue(IObject** out) override
    {
        QVL_CHECK_PRECOND_AT(m_current != m_entries->end(), "QVL/InterfacesHelpers/UserDataContainer", 54);
        if (out == nullptr)
            return STATUS_NULL_POINTER;
        *out = m_current->second;
        // This reference is the caller's to release; it lets the value outlive its entry.
        if (*out != nullptr)
            (*out)->AddRef();
        return STATUS_OK;
    }

private:
    Entries* m_entries;
    Entries::iterator m_current;
    // Keeps alive the object that m_entries points into. It does not stop UserDataClear, which
    // moves the entries out and destroys them during a walk.
    Ref<IObjectBase> m_owner;
};

class UserDataContainerImpl {
public:
    UserDataContainerImpl() = default;
    ~UserDataContainerImpl() { UserDataClear(); }
    // A copied map would repeat the pointers without adding references, and both destructors would
    // then release them.
    UserDataContainerImpl(const UserDataContainerImpl&) = delete;
    UserDataContainerImpl& operator=(const UserDataContainerImpl&) = delete;

    int UserDataSet(const char* key, IObject* value)
    {
        QVL_RETURN_EPOINTER_IF_NULL_AT(key, "QVL/InterfacesHelpers/UserDataContainer", 74);
        auto found = m_userData.find(key);
        if (value == nullptr) {
            if (found != m_userData.end()) {
                IObject* old = found->second;
                // Erase first, release last: the release may destroy the value, whose destructor
                // can call back into this store and must find the entry gone.
                m_userData.erase(found);
                old->Release();
            }
            return STATUS_OK;
        }
        // Added before the old value is released, so that setting the same object again keeps it
        // alive: a count of 1 goes to 2 and back to 1, never through 0.
        value->AddRef();
        if (found == m_userData.end()) {
            m_userData.emplace(key, value);
        } else {
            IObject* old = found->second;
            found->second = value;
            old->Release();
        }
        return STATUS_OK;
    }

    // The line argument serves only the null check on out: GetUserData passes 111 and
    // GetUserDataAlias 95. A null key counts as absent here, while UserDataSet rejects it.
    int UserDataGet(const char* key, IObject** out, int line) const
    {
        QVL_RETURN_EPOINTER_IF_NULL_AT(out, "QVL/InterfacesHelpers/UserDataContainer", line);
        *out = nullptr;
        if (key == nullptr)
            return STATUS_KEY_ABSENT;
        auto found = m_userData.find(key);
        // Past this test the value is never null, since UserDataSet turns null into a removal, so
        // AddRef needs no check.
        if (found == m_userData.end())
            return STATUS_KEY_ABSENT;
        *out = found->second;
        (*out)->AddRef();
        return STATUS_KEY_FOUND;
    }

    int UserDataIterator(IObjectBase* owner, IUserDataIterator** out)
    {
        // The local reference frees the iterator when out is null; otherwise Detach passes that
        // reference to the caller.
        Ref<CUserDataIterator> iterator(new CUserDataIterator(owner, &m_userData));
        if (out == nullptr)
            return STATUS_NULL_POINTER;
        *out = iterator.Detach();
        return STATUS_OK;
    }

    int UserDataClear()
    {
        Entries taken;
        // Emptying the member first lets a value's destructor call back here: it finds an empty
        // store, and what it sets goes into the member, not into the map being looped over.
        taken.swap(m_userData);
        for (auto& entry : taken)
            entry.second->Release();
        return STATUS_OK;
    }

private:
    using Entries = CUserDataIterator::Entries;
    Entries m_userData;
};

}  // namespace qvl

// The IUserDataContainer operations of a class that derives from both
// qvl::IUserDataContainer and qvl::UserDataContainerImpl.
#define QVL_IMPLEMENT_USER_DATA_CONTAINER()                                                                            \
    int SetUserData(const char* key, ::qvl::IObject* value) override                                                   \
    {                                                                                                                  \
        return ::qvl::UserDataContainerImpl::UserDataSet(key, value);                                                  \
    }                                                                                                                  \
    int GetUserData(const char* key, ::qvl::IObject** out) override                                                    \
    {                                                                                                                  \
        return ::qvl::UserDataContainerImpl::UserDataGet(key, out, 111);                                               \
    }                                                                                                                  \
    int GetUserDataAlias(const char* key, ::qvl::IObject** out) override                                               \
    {                                                                                                                  \
        return ::qvl::UserDataContainerImpl::UserDataGet(key, out, 95);                                                \
    }                                                                                                                  \
    int GetUserDataIterator(::qvl::IUserDataIterator** out) override                                                   \
    {                                                                                                                  \
        return ::qvl::UserDataContainerImpl::UserDataIterator(static_cast<::qvl::IUserDataContainer*>(this), out);     \
    }                                                                                                                  \
    int ClearUserData() override { return ::qvl::UserDataContainerImpl::UserDataClear(); }
