// FpuExceptionMaskGuard: masks every floating-point exception on this thread for its
// lifetime, clearing the pending flags on entry and on exit, and gives the caller's
// mask back. The refraction code divides by values that may vanish and relies on
// infinities and NaNs, not traps.
#pragma once

#include <cfenv>

class FpuExceptionMaskGuard {
public:
    FpuExceptionMaskGuard() { std::feholdexcept(&m_saved); }
    ~FpuExceptionMaskGuard()
    {
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetenv(&m_saved);
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    FpuExceptionMaskGuard(const FpuExceptionMaskGuard&) = delete;
    FpuExceptionMaskGuard& operator=(const FpuExceptionMaskGuard&) = delete;

private:
    std::fenv_t m_saved;
};
