#include "LaunchArgs.h"

#include "CommandLineParameters.h"

#include <libmanager/WiringFileOption.h>
#include <qvl/PlugDLL.h>

namespace vk {

namespace {
// Check lines name the source, as they always have.
const char* const kSource = "Src/LaunchArgs";
}  // namespace

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Only the space character: a tab is part of the argument.
std::string TrimSpaces(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

CLaunchArgsPlugin::CLaunchArgsPlugin() = default;
CLaunchArgsPlugin::~CLaunchArgsPlugin() = default;

int CLaunchArgsPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<client::IPlugin>(client::IPlugin::IID(), this),
                                qvl::QueryPart<ILaunchArgs>(ILaunchArgs::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<client::IPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<client::IPlugin>(qvl::IObjectBase::IID(), this)});
}

int CLaunchArgsPlugin::Initialize(qvl::IObject*) { return qvl::STATUS_OK; }

// Long options "--name" and "--name=value"; short ones "-x", "-xvalue" and
// "-x=value"; letters are never grouped as several flags. Anything that
// starts with "-" and does not fit is dropped, never taken as positional;
// "--" too, which ends nothing: the arguments after it are read as before.
CLaunchArgsPlugin::Kind CLaunchArgsPlugin::Classify(const std::string& text, std::string* name, std::string* value)
{
    if (text.size() >= 2 && text.compare(0, 2, "--") == 0) {
        if (text.size() == 2 || !IsAsciiLetter(text[2]))
            return Kind::Ignored;
        const size_t equals = text.find('=');
        if (equals == std::string::npos) {
            *name = text.substr(2);
            value->clear();
            return Kind::Option;
        }
        if (equals == text.size() - 1)
            return Kind::Ignored;
        *name = text.substr(2, equals - 2);
        *value = text.substr(equals + 1);
        return Kind::Option;
    }
    if (!text.empty() && text[0] == '-') {
        if (text.size() == 1 || !IsAsciiLetter(text[1]))
            return Kind::Ignored;
        const size_t equals = text.find('=');
        if (equals == std::string::npos) {
            *name = text.substr(1, 1);
            *value = text.substr(2);
            return Kind::Option;
        }
        if (equals != 2 || equals == text.size() - 1)
            return Kind::Ignored;
        *name = text.substr(1, 1);
        *value = text.substr(3);
        return Kind::Option;
    }
    return text.empty() ? Kind::Ignored : Kind::Positional;
}

int CLaunchArgsPlugin::Parse(int argc, char** argv)
{
    std::set<std::string> positional;
    std::map<std::string, std::string> options;
    // The arguments that the launcher took for its wiring file, read with
    // the very option set it uses: FILE of "--qvlcon FILE" is no data to open.
    const libmanager::WiringFileOption wiring = libmanager::FindWiringFileOption(argc, argv);
    const std::set<int> wiringArguments(wiring.arguments.begin(), wiring.arguments.end());
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        if (argv[i] == nullptr)
            continue;
        // A file name is kept byte for byte: " a.mp4" and "a.mp4" are two
        // files, and the trimmed name would open another one.
        const std::string given = argv[i];
        const std::string text = TrimSpaces(given);
        std::string name;
        std::string value;
        switch (Classify(text, &name, &value)) {
        case Kind::Option:
            if (value.empty() && wiringArguments.count(i) != 0 && wiringArguments.count(i + 1) != 0 && i + 1 < argc &&
                argv[i + 1] != nullptr)
                value = argv[++i];
            options[name] = value;  // the last occurrence wins
            break;
        case Kind::Positional:
            positional.insert(given);
            break;
        case Kind::Ignored:
            break;
        }
    }
    // Objects handed out before keep the earlier result.
    m_parameters = new CCommandLineParameters(std::move(positional), std::move(options));
    return qvl::STATUS_OK;
}

int CLaunchArgsPlugin::GetParameters(ICommandLineParameters** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    QVL_CHECK_PRECOND_AT(m_parameters, kSource, __LINE__);
    *out = m_parameters.Get();
    (*out)->AddRef();
    return qvl::STATUS_OK;
}

}  // namespace vk

QVL_REGISTER_EXPORT(vk::CLaunchArgsPlugin, "com.velquor.vk.CLaunchArgsPlugin/1.0");
