// The metadata parser of the TagProbe library: the XML item text embedded in
// JPEG, MP4 and ICC files, or camera settings in a file name, as a flat table
// of text keys and values. The library exports GetDllVersion and CreateObject
// with C linkage; callers load it by absolute path and refuse a major version
// above 3.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace TagProbe {

constexpr int kLibraryMajorVersion = 3;
constexpr int kLibraryMinorVersion = 0;

struct ITagProbe2 : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.general.metadata.ITagProbe/2.0")
    // True when the file's metadata is in the table and of a known version.
    virtual bool ParseFile(const char* path) = 0;
    virtual bool GetCount(int* count) = 0;
    // Texts owned by the parser, valid until its next parse; null when absent.
    virtual const char* GetKey(unsigned index) = 0;
    virtual const char* GetValue(const char* key) = 0;
    virtual const char* GetValueAt(unsigned index) = 0;
    virtual bool GetInt(const char* key, int* out) = 0;
    virtual bool GetBool(const char* key, bool* out) = 0;
    virtual bool GetDouble(const char* key, double* out) = 0;
    // Arrays are buffers of the parser, valid until the next call that uses
    // the same buffer.
    virtual bool GetLines(const char* key, const char*** lines, int* count) = 0;
    virtual bool GetIntArray(const char* key, int** values, int* count) = 0;
    virtual bool GetBytes(const char* key, const char** bytes, int* size) = 0;
    virtual bool GetBoolArray(const char* key, bool** values, int* count) = 0;
    virtual bool GetBoolMatrix(const char* key, bool** values, int* columns, int* rows) = 0;

protected:
    ~ITagProbe2() = default;
};

struct ITagProbe2_1 : ITagProbe2 {
    QVL_INTERFACE_ID("com.velquor.general.metadata.ITagProbe/2.1")
    // The embedded text of the last ParseFile that found one; null otherwise.
    virtual const char* GetMetadataText() = 0;
    // True when at least one item was stored.
    virtual bool ParseText(const char* text, bool isBase64) = 0;
    virtual bool GetDoubleArray(const char* key, double** values, int* count) = 0;

protected:
    ~ITagProbe2_1() = default;
};

using VersionFunction = void (*)(int* major, int* minor);
using CreateFunction = qvl::IObjectBase* (*)();

}  // namespace TagProbe
