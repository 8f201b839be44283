#include <libmanager/WiringFileOption.h>

#include <boost/program_options.hpp>

#include <cstring>

namespace libmanager {

WiringFileOption FindWiringFileOption(int argc, char** argv)
{
    namespace po = boost::program_options;
    WiringFileOption found;
    if (argc < 1 || argv == nullptr)
        return found;
    po::options_description general("General options");
    general.add_options()("qvlconfig,c", po::value<std::string>(), "QVL config file");
    po::parsed_options parsed(&general);
    try {
        parsed = po::command_line_parser(argc, argv).options(general).allow_unregistered().run();
    } catch (const std::exception&) {
        return found;
    }
    // Every parsed option keeps the arguments it came from, in order; only a
    // "--" that ends the options is dropped, and no option follows it.
    int next = 1;
    for (const po::option& option : parsed.options) {
        const bool wiring = option.string_key == "qvlconfig" && !option.unregistered;
        for (const std::string& token : option.original_tokens) {
            while (next < argc && (argv[next] == nullptr || token != argv[next]))
                ++next;
            if (next >= argc)
                break;
            if (wiring)
                found.arguments.push_back(next);
            ++next;
        }
        if (wiring && !option.value.empty())
            found.values.push_back(option.value.front());
    }
    found.parsed = true;
    return found;
}

}  // namespace libmanager
