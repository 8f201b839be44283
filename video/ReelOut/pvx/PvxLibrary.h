// Shared libraries used without being linked, the exception that a failed
// load throws, and printf-style formatting into a string.
#pragma once

#include "PvxImage.h"

#include <memory>
#include <string>

namespace qvl {
class CNamedLibrary;
}

namespace pvx {

class Exception {
public:
    explicit Exception(std::string text) : message(std::move(text)) {}
    virtual ~Exception() = default;
    virtual const std::string& GetMessage() const { return message; }

    std::string message;
};

// A library by its path; only loaded by Load. Objects obtained from the
// library are released before it is destroyed.
class DLL : public SmartObject {
public:
    explicit DLL(const std::string& name);
    ~DLL() override;
    DLL(const DLL&) = delete;
    DLL& operator=(const DLL&) = delete;

    // Throws an Exception naming the file when the library cannot be loaded.
    void Load();
    // Null when the library does not export the name.
    void* GetFunction(const char* name) const;

    std::unique_ptr<qvl::CNamedLibrary> module;
    std::string fileName;
};

// Replaces the text with the printf-style formatting of the arguments; the
// text stays unchanged when the result would not fit the length estimated
// from the format.
void FormatString(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace pvx
