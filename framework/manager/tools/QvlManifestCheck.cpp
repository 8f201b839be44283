// Build-time check of a plug-in manifest with the component manager's own
// rules: the build refuses what the manager would refuse or skip.
#include <libmanager/Manifest.h>

#include <clocale>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    std::setlocale(LC_NUMERIC, "C");  // numbers are read and printed the C way
    if (argc != 2) {
        std::cerr << "usage: QvlManifestCheck manifest.xml\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read the manifest\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    int problems = 0;
    std::vector<std::shared_ptr<libmanager::ExportData>> exports;
    auto warn = [&](const std::string& line) {
        std::cerr << argv[1] << ": " << line << "\n";
        ++problems;
    };
    if (!libmanager::ParseManifest(text.str(), nullptr, exports, warn)) {
        std::cerr << argv[1]
                  << ": not a valid manifest (malformed XML, a root other than <plugcfg>, or an "
                     "<import> without a proper <contract> and a <property>)\n";
        return 1;
    }
    // An export without a proper <id> is skipped by the manager: refuse it here.
    size_t declared = 0;
    for (size_t pos = text.str().find("<export"); pos != std::string::npos; pos = text.str().find("<export", pos + 1))
        ++declared;
    std::vector<std::string> ids;
    for (const auto& e : exports)
        if (ids.empty() || ids.back() != e->id)
            ids.push_back(e->id);
    if (ids.size() < declared) {
        std::cerr << argv[1] << ": an <export> has no proper <id>\n";
        return 1;
    }
    return problems == 0 ? 0 : 1;
}
