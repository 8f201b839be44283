// A single-value holder for the lists behind the table models: the latest
// value wins, and a read copies the reference, so a reader keeps the list it
// read alive and never sees a half-replaced one.
#pragma once

#include <qvl/helpers/Ref.h>

#include <mutex>

namespace coop {

template <class T>
class LatestValue {
public:
    void Send(T* value)
    {
        qvl::Ref<T> incoming(value);
        std::lock_guard<std::mutex> guard(m_lock);
        m_value.Swap(incoming);
    }
    qvl::Ref<T> Receive() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_value;
    }

private:
    mutable std::mutex m_lock;
    qvl::Ref<T> m_value;
};

}  // namespace coop
