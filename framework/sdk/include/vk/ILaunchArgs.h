// The parsed command line of LaunchArgs: named options with optional values
// and the sorted set of distinct positional arguments.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IString.h>

namespace vk {

// Walks the options in ascending byte order of their names. It refers to
// its parameters object without holding it: keep that object alive.
struct ICommandLineOptionsIterator : qvl::IObjectBase {
    virtual int Next() = 0;
    virtual bool IsEnd() = 0;
    // Owned by the parameters object; null at the end.
    virtual const char* GetName() = 0;
    virtual int HasValue(bool* out) = 0;
    virtual int GetValue(qvl::IString** out) = 0;

protected:
    ~ICommandLineOptionsIterator() = default;
};

// Never changes after it is made: any thread may read it.
struct ICommandLineParameters : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ICommandLineParameters/1.0")
    // A new collection of IString, in ascending byte order.
    virtual int GetPositionalArguments(qvl::ICollection** out) = 0;
    virtual int HasOption(const char* name, bool* out) = 0;
    // -1 for an option that was not given.
    virtual int HasOptionValue(const char* name, bool* out) = 0;
    // -1 unless the option was given with a non-empty value.
    virtual int GetOptionValue(const char* name, qvl::IString** out) = 0;
    // Empty when the iterator cannot be made.
    virtual qvl::Ref<ICommandLineOptionsIterator> GetOptionsIterator()
    {
        qvl::Ref<ICommandLineOptionsIterator> iterator;
        GetOptionsIterator(iterator.OutParam());
        return iterator;
    }
    virtual int GetOptionsIterator(ICommandLineOptionsIterator** out) = 0;

protected:
    ~ICommandLineParameters() = default;
};

struct ILaunchArgs : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ILaunchArgs/1.0")
    // argv[0], the program, is skipped.
    virtual int Parse(int argc, char** argv) = 0;
    // -7 before the first Parse.
    virtual int GetParameters(ICommandLineParameters** out) = 0;

protected:
    ~ILaunchArgs() = default;
};

}  // namespace vk
