// The system's metadata inside image files: the whole map as serializer text
// in XMP, the device entries as an item document in the EXIF user comment.
#include "PictureKit.h"

#include "QvlException.h"
#include "XmpPacket.h"

#include <ItemText.h>
#include <exiv2/exiv2.hpp>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/SimpleMapOnly.h>
#include <qvl/utils/TextEncoding.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <utility>

namespace PictureKit {

namespace {

// Reading and writing share these two keys, so a changed key makes the metadata in files already
// written unfindable. Exiv2 throws for an XMP key whose prefix has no registered namespace, so
// "velquor" must be registered before either use.
constexpr const char* kXmpKey = "Xmp.velquor.vk";
constexpr const char* kCommentKey = "Exif.Photo.UserComment";
// Exiv2 takes this leading part of a user comment as the character set, not as content; the
// trailing space separates the two.
constexpr const char* kCommentCharset = "charset=Ascii ";

// Never returns null: each step that yields nothing raises instead.
qvl::Ref<qvl::ISimpleMap> NewMap()
{
    qvl::Ref<qvl::IFactory> factory = CPictureKit::GetSimpleMapFactory();
    PK_POINTER(factory.Get());
    qvl::Ref<qvl::IObject> object;
    PK_CALL(factory->CreateObject(object.OutParam()));
    qvl::Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(object.Get());
    PK_POINTER(map.Get());
    return map;
}

}  // namespace

// Uses an empty key. The null checks have to come before the lambda, where the path is turned into
// a std::string, which must not be built from null.
int CPictureKit::ReadImageMetadata(const char* path, qvl::ISimpleMap** metadata)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(metadata);
    return RunInternalFunction([&] { ReadImageMetadataInternal(path, metadata, true, ""); });
}

int CPictureKit::ReadImageMetadata(const char* path, qvl::ISimpleMap** metadata, const char* key)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(metadata);
    QVL_RETURN_EPOINTER_IF_NULL(key);
    return RunInternalFunction([&] { ReadImageMetadataInternal(path, metadata, true, key); });
}

// Defaults to a compressed, unencrypted document with an empty key, the key that the two-argument
// read passes as well.
int CPictureKit::WriteImageMetadata(const char* path, qvl::ISimpleMap* metadata)
{
    return WriteImageMetadata(path, metadata, true, false, "");
}

int CPictureKit::WriteImageMetadata(const char* path, qvl::ISimpleMap* metadata, bool compressed, bool encrypted,
                                    const char* key)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(metadata);
    QVL_RETURN_EPOINTER_IF_NULL(key);
    // Queried only as a test, so that an object that is no simple map is turned down before the
    // file is opened.
    qvl::Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(metadata);
    QVL_RETURN_EPOINTER_IF_NULL(map.Get());
    return RunInternalFunction([&] { WriteImageMetadataInternal(path, metadata, compressed, encrypted, key); });
}

// A null result means "no usable metadata of our own" and sends the caller on to the device
// readers. That covers a refused packet, absent text and text that does not deserialize; an
// unreadable file or a failing component raises.
qvl::Ref<qvl::ISimpleMap> CPictureKit::ReadImageVKMetadataInternal(const std::string& path, const char* key)
{
    // Exiv2 opens what it is given, a pipe as well: only regular files.
    const int handle = FileSystem::OpenRegularFile(path);
    if (handle < 0)
        PK_RAISE(PK_UNREADABLE_IMAGE, "Cannot read metadata from \"" + path + "\".");
    // The handle served only the check; Exiv2 opens the file by its path.
    close(handle);
    // Declared outside the block so that the text outlives the image, which is released before
    // deserializing starts.
    std::string text;
    {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
        PK_POINTER(image.get());
        // Reading the metadata parses the whole XMP packet: a packet past
        // the limits leaves the file's XMP and EXIF metadata unread, and the
        // device readers are asked as for a file without them.
        const std::string refusal = XmpRefusal(*image);
        if (!refusal.empty()) {
            QVL_LOG_AS(CPictureKit, qvl::LOG_WARN, "ReadImageVKMetadataInternal")
                << "The XMP and EXIF metadata of \"" << path << "\" are left out: " << refusal << ".";
            return qvl::Ref<qvl::ISimpleMap>();
        }
        // Fills both the XMP and the EXIF data, so it must precede the two lookups.
        image->readMetadata();
        Exiv2::XmpData& xmp = image->xmpData();
        auto found = xmp.findKey(Exiv2::XmpKey(kXmpKey));
        if (found != xmp.end())
            text = found->toString();
        // The user comment is consulted only when the XMP entry is missing or empty; if both hold
        // text, XMP wins.
        if (text.empty()) {
            Exiv2::ExifData& exif = image->exifData();
            auto comment = exif.findKey(Exiv2::ExifKey(kCommentKey));
            if (comment != exif.end())
                text = comment->toString();
        }
    }
    if (text.empty())
        return qvl::Ref<qvl::ISimpleMap>();
    qvl::Ref<qvl::ISerializerFactory> factory = GetSerializerFactory();
    PK_POINTER(factory.Get());
    qvl::Ref<qvl::IDeserializer> deserializer;
    PK_CALL(factory->CreateDeserializer(deserializer.OutParam()));
    PK_POINTER(deserializer.Get());
    // The key is set before Load(), which is where the text is first processed.
    if (qvl::Ref<qvl::ICompessableDeserializer> keyed =
            qvl::QueryRef<qvl::ICompessableDeserializer>(deserializer.Get()))
        keyed->SetKey(key);
    qvl::Ref<qvl::IStringDeserializer> refStringDeserializer =
        qvl::QueryRef<qvl::IStringDeserializer>(deserializer.Get());
    PK_POINTER_NAMED(refStringDeserializer.Get(), "refStringDeserializer");
    qvl::Ref<qvl::IStringFactory> strings = GetStringFactory();
    PK_POINTER(strings.Get());
    qvl::Ref<qvl::IString> refSerialization;
    PK_CALL(strings->CreateString(text.c_str(), refSerialization.OutParam()));
    PK_CALL_NAMED(refStringDeserializer->SetString(refSerialization.Get()),
                  "refStringDeserializer->SetSource(refSerialization)");
    qvl::Ref<qvl::IObject> object;
    qvl::Ref<qvl::IDeserializable> mapDeserializer = qvl::QueryRef<qvl::IDeserializable>(GetSimpleMapFactory().Get());
    // Load() is tested here rather than through PK_CALL, so that text it cannot load ends in a
    // null map and not in an exception.
    if (mapDeserializer && refStringDeserializer->Load() >= 0) {
        qvl::Ref<qvl::CSimpleMapOnly> only(new qvl::CSimpleMapOnly(mapDeserializer.Get()));
        // The name must match the one SerializeImageMetadata writes. The status is not looked at:
        // what counts is whether the object yields a simple map below.
        deserializer->ReadObjectData("metadata", only.Get(), object.OutParam());
        refStringDeserializer->Reset();
    }
    qvl::Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(object.Get());
    if (!map)
        QVL_LOG_AS(CPictureKit, qvl::LOG_INFO, "ReadImageVKMetadataInternal")
            << "Cannot deserialize VK metadata as qvl::ISimpleMap!";
    return map;
}

// Sources are tried in order: the system's own metadata, Quobe, then Pellux if allowed. If no
// reader succeeds, the caller still gets a map. The output is assigned only at the end of a
// successful path, and the caller then owns the detached reference.
void CPictureKit::ReadImageMetadataInternal(const std::string& path, qvl::ISimpleMap** out_ppMetadata,
                                            bool pelluxAllowed, const char* key)
{
    PK_PRECOND(out_ppMetadata != nullptr);
    qvl::Ref<qvl::ISimpleMap> map = NewMap();
    if (qvl::Ref<qvl::ISimpleMap> own = ReadImageVKMetadataInternal(path, key)) {
        *out_ppMetadata = own.Detach();
        return;
    }
    // A missing Quobe reader raises, while a missing Pellux reader further down is only logged.
    std::shared_ptr<QuobeTagProbeWrapper> refQuobeTagProbe = GetQuobeReader();
    PK_POINTER(refQuobeTagProbe.get());
    // The prefix puts a key "A" under "Quobe/1.0\A", the submap that BuildQuobeUserComment looks
    // up when the map is written back.
    const bool quobeRead = refQuobeTagProbe->ReadMetadata(path.c_str(), map.Get(), "Quobe/1.0") >= 0;
    if (!quobeRead)
        QVL_LOG_AS(CPictureKit, qvl::LOG_INFO, "ReadImageMetadataInternal")
            << "Can't read Quobe metadata, continue without it";
    // Pellux stands in for a failed Quobe read only; a Quobe read that succeeds without storing
    // anything still rules it out.
    if (!quobeRead && pelluxAllowed) {
        std::shared_ptr<PelluxTagProbeWrapper> pellux = GetPelluxReader();
        if (!pellux || pellux->ReadMetadata(path.c_str(), map.Get(), "") < 0)
            QVL_LOG_AS(CPictureKit, qvl::LOG_INFO, "ReadImageMetadataInternal")
                << "Can't read Pellux metadata, continue without it";
    }
    *out_ppMetadata = map.Detach();
}

// The order is fixed: envelope settings, BeginDocument, the one object, Finish, and only then the
// string. A failing step raises, so no partial text is returned.
std::string CPictureKit::SerializeImageMetadata(qvl::ISimpleMap* metadata, bool compressed, bool encrypted,
                                                const char* key)
{
    qvl::Ref<qvl::ISerializerFactory> factory = GetSerializerFactory();
    PK_POINTER(factory.Get());
    qvl::Ref<qvl::ISerializer> refSerializer;
    PK_CALL(factory->CreateSerializer(refSerializer.OutParam()));
    PK_POINTER(refSerializer.Get());
    if (qvl::Ref<qvl::ICompessableSerializer> envelope =
            qvl::QueryRef<qvl::ICompessableSerializer>(refSerializer.Get())) {
        envelope->SetCompressed(compressed);
        envelope->SetEncrypted(encrypted);
        envelope->SetKey(key);
    }
    qvl::Ref<qvl::IStringSerializer> refStringSerializer = qvl::QueryRef<qvl::IStringSerializer>(refSerializer.Get());
    PK_POINTER_NAMED(refStringSerializer.Get(), "refStringSerializer");
    qvl::ISimpleMap* in_pMetadata = metadata;
    // The checks carry the texts of the calls as the serializer's callers
    // have always known them.
    PK_CALL_NAMED(refStringSerializer->BeginDocument(), "refStringSerializer->Start()");
    PK_CALL_NAMED(refSerializer->WriteObject("metadata", in_pMetadata),
                  "refSerializer->SerializeObject(\"metadata\", in_pMetadata)");
    PK_CALL(refStringSerializer->Finish());
    qvl::Ref<qvl::IString> refSerialization;
    PK_CALL_NAMED(refStringSerializer->GetString(refSerialization.OutParam()),
                  "refStringSerializer->GetResult(refSerialization.ResetAndExportPP())");
    PK_POINTER(refSerialization.Get());
    // A null string becomes empty text, since a std::string must not be built from null.
    return refSerialization->GetString() != nullptr ? refSerialization->GetString() : "";
}

// Returns empty text when the map has no "Quobe/1.0" submap, lacks a needed interface or holds no
// named entries; the caller then writes a comment without content.
std::string CPictureKit::BuildQuobeUserComment(qvl::ISimpleMap* metadata)
{
    qvl::Ref<qvl::ISimpleMap1> whole = qvl::QueryRef<qvl::ISimpleMap1>(metadata);
    qvl::Ref<qvl::ISimpleMap> subMap;
    if (!whole || whole->GetSubMap("Quobe/1.0", subMap.OutParam()) != qvl::STATUS_KEY_FOUND || !subMap)
        return std::string();
    qvl::Ref<qvl::ISimpleMap4> devices = qvl::QueryRef<qvl::ISimpleMap4>(subMap.Get());
    if (!devices)
        return std::string();
    // Keyed by name, so a name met twice keeps its later value.
    std::map<std::string, std::pair<std::string, int>> items;
    qvl::Ref<qvl::ISimpleMapIterator> it;
    if (devices->GetIteratorNoSubMaps(it.OutParam()) < 0 || !it)
        return std::string();
    // A null value marks the end of the iteration.
    for (; it->GetValue() != nullptr; it->Next()) {
        const char* name = it->GetKey();
        if (name == nullptr || *name == '\0')
            continue;
        int kind = 0;
        qvl::Ref<qvl::ISimpleMap> own;
        // An entry's type sits in a submap of the same name beside its value; without a readable
        // "Type" the kind stays 0.
        if (devices->GetSubMap(name, own.OutParam()) == qvl::STATUS_KEY_FOUND && own) {
            int type = 0;
            if (own->GetInt("Type", &type) == 0)
                kind = type;
        }
        items[name] = {it->GetValue(), kind};
    }
    if (items.empty())
        return std::string();
    TagProbe::ItemStore store;
    for (const auto& [name, value] : items) {
        TagProbe::Item item;
        item.text = value.first;
        // Only 1 and 2 pass through as encodings: a "Type" of 2 gives 2, a "Type" of 5 gives 0.
        item.encoding = value.second == 1 || value.second == 2 ? value.second : 0;
        store[name] = item;
    }
    // A name that is no element name gives no document that can be read.
    std::vector<std::string> refused;
    const std::string document = TagProbe::PrintItemDocument(store, &refused);
    // One refused name fails the whole write, and does so before the image is opened.
    if (!refused.empty())
        PK_RAISE(-1, "metadata save failed");
    // Base64 keeps the comment within ASCII, as its declared character set demands, whatever the
    // values contain.
    return Base64Encode(document);
}

// Both texts are built before the image is opened, so a map that cannot be serialized leaves the
// file untouched.
void CPictureKit::WriteImageMetadataInternal(const std::string& path, qvl::ISimpleMap* metadata, bool compressed,
                                             bool encrypted, const char* key)
{
    qvl::Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(metadata);
    PK_POINTER(map.Get());
    const std::string comment = BuildQuobeUserComment(map.Get());
    const std::string xmpText = SerializeImageMetadata(map.Get(), compressed, encrypted, key);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    PK_POINTER(image.get());
    // Writing keeps the file's other metadata, which is read first; a packet
    // past the limits is not parsed, so the file is left as it is.
    const std::string refusal = XmpRefusal(*image);
    if (!refusal.empty())
        PK_RAISE(PK_UNREADABLE_IMAGE, "Cannot write metadata into \"" + path + "\": " + refusal + ".");
    image->readMetadata();
    // The comment always carries the device entries, none when the map has
    // none, so that a comment left from before cannot pass for them.
    image->exifData()[kCommentKey] = std::string(kCommentCharset) + comment;
    image->xmpData()[kXmpKey] = xmpText;
    // Until this call the changes exist only in memory.
    image->writeMetadata();
}

}  // namespace PictureKit
