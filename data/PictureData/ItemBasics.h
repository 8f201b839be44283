// What every image data item of this plug-in keeps besides its pixels: a
// name, the file it came from and a metadata map.
#pragma once

#include <qvl/Result.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/interfaces/IString.h>

#include <string>

namespace vk {

class CItemBasics {
public:
    // The string factory of the factory that made the item: the item holds no
    // import of its own and asks for it on every text it hands out.
    using StringSource = qvl::Ref<qvl::IStringFactory> (*)();

    CItemBasics(const char* name, qvl::ISimpleMap* metadata, StringSource strings)
        : m_name(name), m_metadata(metadata), m_strings(strings)
    {
    }

    int GetName(qvl::IString** out) const;
    int SetName(const char* name);
    int GetType(const char* type, qvl::IString** out) const;
    // Images have no controller: hands out null.
    int GetController(qvl::IObject** out) const;
    int HasFileName(bool* out) const;
    int GetFileName(qvl::IString** out) const;
    int SetFileName(const char* path);
    int GetMetadata(qvl::ISimpleMap** out) const;
    // The caller fires MetadataUpdated when this succeeds.
    int SetMetadata(qvl::ISimpleMap* map);

private:
    int NewString(const std::string& text, qvl::IString** out) const;

    std::string m_name;
    std::string m_fileName;
    bool m_hasFileName = false;
    qvl::Ref<qvl::ISimpleMap> m_metadata;
    StringSource m_strings;
};

// Hands an image with a reference added; a null out pointer is an error.
int HandOut(qvl::IConstImage* image, qvl::IConstImage** out);

}  // namespace vk

// The IData, IFileData and IMetadataContainer operations of a class with a
// CItemBasics m_item, firing MetadataUpdated through MetaIface.
#define PICTUREDATA_IMPLEMENT_ITEM(TypeText)                                                                           \
    int GetName(qvl::IString** out) override { return m_item.GetName(out); }                                           \
    int SetName(const char* name) override { return m_item.SetName(name); }                                            \
    int GetType(qvl::IString** out) override { return m_item.GetType(TypeText, out); }                                 \
    int GetController(qvl::IObject** out) override { return m_item.GetController(out); }                               \
    int HasFileName(bool* out) override { return m_item.HasFileName(out); }                                            \
    int GetFileName(qvl::IString** out) override { return m_item.GetFileName(out); }                                   \
    int SetFileName(const char* path) override { return m_item.SetFileName(path); }                                    \
    int GetMetadata(qvl::ISimpleMap** out) override { return m_item.GetMetadata(out); }                                \
    int NotifyMetadataUpdated() override                                                                               \
    {                                                                                                                  \
        m_events.Fire(IMetadataContainer::IID(), "MetadataUpdated", static_cast<IMetadataContainer*>(this), nullptr);  \
        return qvl::STATUS_OK;                                                                                         \
    }                                                                                                                  \
    int SetMetadata(qvl::ISimpleMap* map) override                                                                     \
    {                                                                                                                  \
        const int set = m_item.SetMetadata(map);                                                                       \
        return set < 0 ? set : NotifyMetadataUpdated();                                                                \
    }
