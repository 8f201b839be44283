/*
 * Answers queries about one finished parse from a set of positional arguments and a map of
 * options. HasOption and HasOptionValue read the map alone, while GetPositionalArguments and
 * GetOptionValue also build their results with factories that the plug-in imports, and fail when a
 * factory is not there. Iterators handed out read the same map in place.
 */
#include "CommandLineParameters.h"

#include "CommandLineOptionsIterator.h"
#include "LaunchArgs.h"

namespace vk {

namespace {
// Check lines name the source, as they always have.
const char* const kSource = "Src/CommandLineParameters";
}  // namespace

CCommandLineParameters::CCommandLineParameters(std::set<std::string> positional, Options options)
    : m_positional(std::move(positional)), m_options(std::move(options))
{
}

int CCommandLineParameters::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<ICommandLineParameters>(ICommandLineParameters::IID(), this),
                                qvl::QueryPart<ICommandLineParameters>(qvl::IObject::IID(), this),
                                qvl::QueryPart<ICommandLineParameters>(qvl::IObjectBase::IID(), this)});
}

int CCommandLineParameters::GetPositionalArguments(qvl::ICollection** out)
{
    qvl::Ref<qvl::ICollectionFactory> collections =
        CLaunchArgsPlugin::GetImport<qvl::ICollectionFactory>("CollectionFactory");
    QVL_RETURN_FAIL_IF_NULL_AT(collections, kSource, __LINE__);
    qvl::Ref<qvl::ICollection> collection;
    QVL_FORWARD_FAILURE_AT(collections->CreateCollection(collection.OutParam()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(collection, kSource, __LINE__);
    qvl::Ref<qvl::IStringFactory> strings = CLaunchArgsPlugin::GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL_AT(strings, kSource, __LINE__);
    // The set yields ascending byte order, not the order of the command line: "z", "B", "a" comes
    // out as "B", "a", "z".
    for (const std::string& argument : m_positional) {
        qvl::Ref<qvl::IString> text;
        QVL_FORWARD_FAILURE_AT(strings->CreateString(argument.c_str(), text.OutParam()), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(collection->Add(text.Get()), kSource, __LINE__);
    }
    // A null out is noticed only after the collection is filled, so a lacking factory is reported
    // first; the Ref then drops the unused collection.
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = collection.Detach();
    return qvl::STATUS_OK;
}

int CCommandLineParameters::HasOption(const char* name, bool* out)
{
    QVL_CHECK_PRECOND_AT(name != nullptr && out != nullptr, kSource, __LINE__);
    *out = m_options.count(name) != 0;
    return qvl::STATUS_OK;
}

int CCommandLineParameters::HasOptionValue(const char* name, bool* out)
{
    QVL_CHECK_PRECOND_AT(name != nullptr && out != nullptr, kSource, __LINE__);
    auto it = m_options.find(name);
    // An unknown name is a failure here and leaves out unwritten, whereas HasOption succeeds with
    // false.
    QVL_RETURN_FAIL_IF_AT(it == m_options.end(), kSource, __LINE__);
    *out = !it->second.empty();
    return qvl::STATUS_OK;
}

int CCommandLineParameters::GetOptionValue(const char* name, qvl::IString** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, __LINE__);
    bool has = false;
    bool hasValue = false;
    // The short circuit keeps HasOptionValue from being asked about an unknown option, so for one
    // the only check line is that of the test below. A null name is refused inside HasOption and
    // ends as the same plain failure.
    const bool given =
        HasOption(name, &has) == qvl::STATUS_OK && has && HasOptionValue(name, &hasValue) == qvl::STATUS_OK && hasValue;
    QVL_RETURN_FAIL_IF_AT(!given, kSource, __LINE__);
    qvl::Ref<qvl::IStringFactory> strings = CLaunchArgsPlugin::GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL_AT(strings, kSource, __LINE__);
    // The lookup cannot throw: the test above has shown that the key is there.
    return strings->CreateString(m_options.at(name).c_str(), out);
}

int CCommandLineParameters::GetOptionsIterator(ICommandLineOptionsIterator** out)
{
    qvl::Ref<ICommandLineOptionsIterator> iterator(new CCommandLineOptionsIterator(&m_options));
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = iterator.Detach();
    return qvl::STATUS_OK;
}

}  // namespace vk
