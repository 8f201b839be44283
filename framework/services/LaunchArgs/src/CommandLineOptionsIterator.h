// Walks the options of one parameters object, which the caller keeps alive.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/ILaunchArgs.h>

#include <map>
#include <string>

namespace vk {

class CCommandLineOptionsIterator : public ICommandLineOptionsIterator {
public:
    using Options = std::map<std::string, std::string>;

    explicit CCommandLineOptionsIterator(const Options* options);

    QVL_IMPLEMENT_REFCOUNT(CCommandLineOptionsIterator)
    int QueryInterface(const char* id, void** out) override;

    int Next() override;
    bool IsEnd() override;
    const char* GetName() override;
    int HasValue(bool* out) override;
    int GetValue(qvl::IString** out) override;

private:
    const Options* m_options;
    Options::const_iterator m_position;
};

}  // namespace vk
