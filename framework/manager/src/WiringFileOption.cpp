#include <libmanager/WiringFileOption.h>

#include <boost/program_options.hpp>

#include <cstring>

namespace libmanager {

namespace {

namespace po = boost::program_options;

constexpr const char* kLongName = "qvlconfig";

// Whether the argument, read as an option, takes the next argument as its
// value: the wiring file's option written without one ("-c", "--qvlconfig"
// or an abbreviation of it, which Program_options guesses).
bool TakesTheNext(const char* argument)
{
    if (std::strcmp(argument, "-c") == 0)
        return true;
    if (std::strncmp(argument, "--", 2) != 0 || argument[2] == '\0' || std::strchr(argument, '=') != nullptr)
        return false;
    const size_t length = std::strlen(argument + 2);
    return length <= std::strlen(kLongName) && std::strncmp(kLongName, argument + 2, length) == 0;
}

}  // namespace

WiringFileOption FindWiringFileOption(int argc, char** argv) { return FindWiringFileOption(argc, argv, 64); }

WiringFileOption FindWiringFileOption(int argc, char** argv, size_t chunk)
{
    WiringFileOption found;
    if (argc < 1 || argv == nullptr)
        return found;
    // Program_options refuses a missing argument as a whole.
    for (int i = 1; i < argc; ++i)
        if (argv[i] == nullptr)
            return found;
    po::options_description general("General options");
    general.add_options()((std::string(kLongName) + ",c").c_str(), po::value<std::string>(), "QVL config file");
    // Program_options takes the arguments off the front of its list one by
    // one, each time moving the rest: its work grows with the square of the
    // arguments, half a minute for 100,000 names. It reads them here a few at
    // a time, each part from where an option ends: no argument of one part
    // is the value of an option in another, and it reads each part as it
    // reads the whole. Only "--" ends the options for the parts after it.
    std::vector<std::string> part;
    int partStart = 1;
    bool valueNext = false;  // argv[i] is the value of the option before it
    for (int i = 1; i <= argc; ++i) {
        const bool end = i == argc;
        if (end || (part.size() >= chunk && !valueNext)) {
            po::parsed_options parsed(&general);
            try {
                parsed = po::command_line_parser(part).options(general).allow_unregistered().run();
            } catch (const std::exception&) {
                return WiringFileOption();
            }
            // Every parsed option keeps the arguments it came from, in order;
            // only a "--" that ends the options is dropped, and no option
            // follows it.
            size_t kept = 0;
            int next = partStart;
            for (const po::option& option : parsed.options) {
                kept += option.original_tokens.size();
                const bool wiring = option.string_key == kLongName && !option.unregistered;
                for (const std::string& token : option.original_tokens) {
                    while (next < i && token != argv[next])
                        ++next;
                    if (next >= i)
                        break;
                    if (wiring)
                        found.arguments.push_back(next);
                    ++next;
                }
                if (wiring && !option.value.empty())
                    found.values.push_back(option.value.front());
            }
            if (end || kept < part.size())
                break;
            part.clear();
            partStart = i;
        }
        // The value of an option is no option itself.
        valueNext = !valueNext && TakesTheNext(argv[i]);
        part.push_back(argv[i]);
    }
    found.parsed = true;
    return found;
}

}  // namespace libmanager
