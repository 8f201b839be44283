#include "CommandLineParameters.h"

#include "CommandLineOptionsIterator.h"
#include "LaunchArgs.h"

namespace vk {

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
    QVL_RETURN_FAIL_IF_NULL(collections);
    qvl::Ref<qvl::ICollection> collection;
    QVL_FORWARD_FAILURE(collections->CreateCollection(collection.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(collection);
    qvl::Ref<qvl::IStringFactory> strings = CLaunchArgsPlugin::GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings);
    for (const std::string& argument : m_positional) {
        qvl::Ref<qvl::IString> text;
        QVL_FORWARD_FAILURE(strings->CreateString(argument.c_str(), text.OutParam()));
        QVL_FORWARD_FAILURE(collection->Add(text.Get()));
    }
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = collection.Detach();
    return qvl::STATUS_OK;
}

int CCommandLineParameters::HasOption(const char* name, bool* out)
{
    QVL_CHECK_PRECOND(name != nullptr && out != nullptr);
    *out = m_options.count(name) != 0;
    return qvl::STATUS_OK;
}

int CCommandLineParameters::HasOptionValue(const char* name, bool* out)
{
    QVL_CHECK_PRECOND(name != nullptr && out != nullptr);
    auto it = m_options.find(name);
    QVL_RETURN_FAIL_IF(it == m_options.end());
    *out = !it->second.empty();
    return qvl::STATUS_OK;
}

int CCommandLineParameters::GetOptionValue(const char* name, qvl::IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    bool has = false;
    bool hasValue = false;
    const bool given =
        HasOption(name, &has) == qvl::STATUS_OK && has && HasOptionValue(name, &hasValue) == qvl::STATUS_OK && hasValue;
    QVL_RETURN_FAIL_IF(!given);
    qvl::Ref<qvl::IStringFactory> strings = CLaunchArgsPlugin::GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings);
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
