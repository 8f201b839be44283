// What the component manager reads out of a manifest: one export record per
// export and contract, with its import records, and the link restriction of
// a contract.
#pragma once

#include <libmanager/Export.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace libmanager {

class Module;

struct MODULEHUB_API ImportData {
    std::string property;
    std::string contract;
    bool many = false;
    bool optional = false;
};

struct MODULEHUB_API ExportData {
    std::string contract;
    std::string id;
    std::string proxy;
    Module* module = nullptr;
    std::map<std::string, std::string> metadata;
    std::vector<std::shared_ptr<ImportData>> imports;

    // Stands in front of every other export of its contract.
    bool IsProxyExport() const { return !proxy.empty() && proxy == contract; }
};

struct MODULEHUB_API Restriction {
    std::string id;
    std::string filename;

    bool IsEmpty() const { return id.empty() && filename.empty(); }
    bool TestExport(const ExportData* record) const;
};

}  // namespace libmanager
