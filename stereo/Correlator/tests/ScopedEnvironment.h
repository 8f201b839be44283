// Sets an environment variable for the life of the object, then puts back
// what was there.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

namespace correlatortest {

class CScopedEnvironment {
public:
    CScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_old = old ? std::make_unique<std::string>(old) : nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~CScopedEnvironment() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::unique_ptr<std::string> m_old;
};

}  // namespace correlatortest
