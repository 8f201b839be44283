#include "MarkupDocumentCheck.h"

#include <vk/IContour2dData.h>

#include <QByteArray>
#include <rapidjson/document.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

using rapidjson::Value;

// The format name without its version ("name/1.0").
std::string FormatName(const char* serid)
{
    const char* slash = std::strrchr(serid, '/');
    return slash != nullptr ? std::string(serid, slash) : std::string(serid);
}

bool IsAllowed(const std::string& name)
{
    static const char* const kAllowed[] = {
        vk::outline::kDataFormat,
        vk::outline::kContainerFormat,
        vk::outline::kContourFormat,
        vk::outline::kPointArrayFormat,
        "com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0",
        "com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1",
        "com.velquor.general.qvl.GenericMapImplementationFormat/1.1",
        "com.velquor.general.qvl.GenericVariantImplementationFormat/1.1",
        "com.velquor.general.qvl.GenericVariantArrayImplementationFormat/1.0",
        "com.velquor.general.qvl.NamedVariantFormat/1.0",
    };
    for (const char* allowed : kAllowed)
        if (FormatName(allowed) == name)
            return true;
    return false;
}

bool Parse(rapidjson::Document& document, const char* text, size_t length)
{
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(text, length);
    return !document.HasParseError() && document.IsObject();
}

// The document inside the envelope; compressed data is inflated into
// `inflated` and parsed into `inner`.
const Value* Unwrap(const rapidjson::Document& root, rapidjson::Document& inner, size_t maxBytes, std::string* reason)
{
    if (!root.HasMember("FormatVer"))
        return &root;
    auto data = root.FindMember("Data");
    if (data == root.MemberEnd()) {
        *reason = "it holds no document";
        return nullptr;
    }
    auto encrypted = root.FindMember("Encrypted");
    if (encrypted != root.MemberEnd() && encrypted->value.IsBool() && encrypted->value.GetBool()) {
        *reason = "it is encrypted";
        return nullptr;
    }
    auto compressed = root.FindMember("Compressed");
    if (compressed == root.MemberEnd() || !compressed->value.IsBool() || !compressed->value.GetBool())
        return &data->value;
    auto size = root.FindMember("Size");
    if (!data->value.IsString() || size == root.MemberEnd() || !size->value.IsUint64() ||
        size->value.GetUint64() > maxBytes) {
        *reason = "its compressed document is damaged or too large";
        return nullptr;
    }
    const QByteArray packed =
        QByteArray::fromBase64(QByteArray(data->value.GetString(), static_cast<int>(data->value.GetStringLength())));
    std::vector<char> bytes(static_cast<size_t>(size->value.GetUint64()) + 1);
    uLongf length = static_cast<uLongf>(bytes.size() - 1);
    if (uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK ||
        !Parse(inner, bytes.data(), length)) {
        *reason = "its compressed document is damaged";
        return nullptr;
    }
    return &inner;
}

}  // namespace

namespace MarkupDocumentCheck {

bool NamesOnlyMarkup(const std::string& text, size_t maxBytes, std::string* reason)
{
    std::string ignored;
    if (reason == nullptr)
        reason = &ignored;
    rapidjson::Document root;
    if (!Parse(root, text.data(), text.size())) {
        *reason = "it is no JSON document";
        return false;
    }
    rapidjson::Document inner;
    const Value* document = Unwrap(root, inner, maxBytes, reason);
    if (document == nullptr)
        return false;
    if (!document->IsObject()) {
        *reason = "it holds no document";
        return false;
    }
    auto data = document->FindMember("data");
    if (data == document->MemberEnd() || !data->value.IsObject() || !data->value.HasMember("serid") ||
        !data->value["serid"].IsString() ||
        FormatName(data->value["serid"].GetString()) != FormatName(vk::outline::kDataFormat)) {
        *reason = "it holds no markup";
        return false;
    }
    // Every object below, without recursion: the nesting depth is the file's.
    std::vector<const Value*> pending{&data->value};
    while (!pending.empty()) {
        const Value* value = pending.back();
        pending.pop_back();
        if (value->IsArray()) {
            for (const Value& element : value->GetArray())
                pending.push_back(&element);
            continue;
        }
        if (!value->IsObject())
            continue;
        auto serid = value->FindMember("serid");
        if (serid != value->MemberEnd()) {
            if (!serid->value.IsString() || !IsAllowed(FormatName(serid->value.GetString()))) {
                *reason = std::string("it names the class \"") +
                          (serid->value.IsString() ? serid->value.GetString() : "?") + "\", which is no markup";
                return false;
            }
        }
        for (const auto& member : value->GetObject())
            pending.push_back(&member.value);
    }
    return true;
}

}  // namespace MarkupDocumentCheck
