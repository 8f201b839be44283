// The parser object of the TagProbe library: a table of the items that one
// file or text holds, with typed getters over their texts. One object serves
// one thread at a time.
#pragma once

#include "ItemText.h"

#include <TagProbe/ITagProbe.h>
#include <qvl/ObjectImpl.h>

#include <map>
#include <string>
#include <vector>

namespace TagProbe {

class CTagProbeImpl : public ITagProbe2_1, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_REFCOUNT(CTagProbeImpl)

public:
    int QueryInterface(const char* id, void** out) override;

    bool ParseFile(const char* path) override;
    bool GetCount(int* count) override;
    const char* GetKey(unsigned index) override;
    const char* GetValue(const char* key) override;
    const char* GetValueAt(unsigned index) override;
    bool GetInt(const char* key, int* out) override;
    bool GetBool(const char* key, bool* out) override;
    bool GetDouble(const char* key, double* out) override;
    bool GetLines(const char* key, const char*** lines, int* count) override;
    bool GetIntArray(const char* key, int** values, int* count) override;
    bool GetBytes(const char* key, const char** bytes, int* size) override;
    bool GetBoolArray(const char* key, bool** values, int* count) override;
    bool GetBoolMatrix(const char* key, bool** values, int* columns, int* rows) override;
    const char* GetMetadataText() override;
    bool ParseText(const char* text, bool isBase64) override;
    bool GetDoubleArray(const char* key, double** values, int* count) override;

private:
    const std::string* Find(const char* key) const;
    bool RebuildIndex();

    std::string m_metadataText;
    ItemTable m_store;
    std::map<uint32_t, std::string> m_index;
    std::vector<std::string> m_lines;
    std::vector<const char*> m_linePointers;
    // Bytes, and the booleans of the array and matrix getters.
    std::vector<char> m_bytes;
    std::vector<int> m_ints;
    std::vector<double> m_doubles;
};

}  // namespace TagProbe
