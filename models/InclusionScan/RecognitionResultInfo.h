// The result information object that the recognition library fills: a
// transform and three figures, each unset until the library sets it.
#pragma once

#include <RecognitionApi.h>

#include <atomic>
#include <cstring>

namespace inclusionscan {

// Lives on the heap and starts with a count of zero, so its creator must call AddRef before use
// and Release afterwards. Slot 0 of m_set belongs to the transform and slots 1 to 3 to the
// figures, whose values sit one place lower in m_values.
class CRecognitionResultInfo final : public IRecognitionResultInfo {
public:
    int AddRef() override { return ++m_count; }
    int Release() override
    {
        const int left = --m_count;
        if (left == 0)
            delete this;
        return left;
    }
    int QueryInterface(const RecognitionGuid* iid, void** out) override
    {
        if (out == nullptr)
            return -1;
        const bool known =
            iid != nullptr && (SameRecognitionGuid(*iid, kResultInfoId) || SameRecognitionGuid(*iid, kResultInfoIdB));
        *out = known ? this : nullptr;
        return known ? 0 : -1;
    }
    void SetTransform(const double* transform) override
    {
        // Reads eight doubles whatever the caller passes, so the pointer must lead to a full
        // ConformRecord's worth, spinT to magn.
        std::memcpy(m_transform, transform, sizeof m_transform);
        m_set[0] = true;
    }
    bool GetTransform(void* out) override { return Get(0, m_transform, sizeof m_transform, out); }
    void SetFirstValue(double value) override { Set(1, value); }
    bool GetFirstValue(double* out) override { return Get(1, &m_values[0], sizeof(double), out); }
    void SetSecondValue(double value) override { Set(2, value); }
    bool GetSecondValue(double* out) override { return Get(2, &m_values[1], sizeof(double), out); }
    void SetThirdValue(double value) override { Set(3, value); }
    bool GetThirdValue(double* out) override { return Get(3, &m_values[2], sizeof(double), out); }

private:
    // Private, so that the object cannot be placed on the stack or deleted directly; Release is
    // the way out.
    ~CRecognitionResultInfo() override = default;
    void Set(int which, double value)
    {
        m_values[which - 1] = value;
        m_set[which] = true;
    }
    // Refuses a slot that was never set and then leaves out untouched. For the transform, out
    // needs room for eight doubles.
    bool Get(int which, const void* value, std::size_t size, void* out) const
    {
        if (!m_set[which] || out == nullptr)
            return false;
        std::memcpy(out, value, size);
        return true;
    }

    std::atomic<int> m_count{0};
    double m_transform[8] = {};
    double m_values[3] = {};
    bool m_set[4] = {false, false, false, false};
};

}  // namespace inclusionscan
