// Plug-in manifests: reading the embedded text out of a module file without
// loading it, checking identifiers and turning the XML into export records.
#pragma once

#include <libmanager/Records.h>

#include <functional>
#include <string>

namespace libmanager {

// Name of the ELF section that carries a module's manifest.
constexpr const char* kManifestSection = ".qvl_plugcfg";

// Reads the manifest section of an ELF file as data (no code of it runs).
// False when the file is not a readable ELF64 object or has no manifest.
MODULEHUB_API bool ReadManifestSection(const std::string& path, std::string& text);

// A proper identifier: "name/version" where name is [\w.]+ and version is
// major[.minor[.patch]][-pre][+build].
MODULEHUB_API bool IsProperId(const std::string& text);

// Parses a manifest text into export records (one per export and contract);
// `warn` receives the warning texts (without prefix) of improper ids.
// False for malformed XML, a wrong root or an import that lacks a proper
// contract or a property; records made before such an import are kept.
MODULEHUB_API bool ParseManifest(const std::string& text, Module* module,
                                 std::vector<std::shared_ptr<ExportData>>& exports,
                                 const std::function<void(const std::string&)>& warn);

}  // namespace libmanager
