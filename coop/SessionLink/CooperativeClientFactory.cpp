/*
 * Creates the library's clients and empty lists, and supplies shared helpers for strings,
 * collections, logging, JSON members, colours and role names. Each Create method builds its object
 * inside a Ref and detaches it into the caller's pointer, so the reference passes to the caller.
 * The string, collection and log helpers fetch a framework service through the factory's static
 * GetImport on each call; without that import they yield an empty Ref or do nothing. The JSON
 * readers go through Member, which gives null for an absent member.
 */
#include "CooperativeClientFactory.h"

#include "CooperativeClient.h"
#include "CoopShared.h"
#include "Room.h"
#include "User.h"

#include <qvl/utils/StringUtils.h>
#include <qvl/utils/TextEncoding.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>

using namespace qvl;

namespace coop {

namespace {

// Where the makers' servers live; deployments change these texts only.
constexpr const char* kLocalEndpoint = "localhost:3000";
constexpr const char* kStagingEndpoint = "coop-staging.velquor.com:3000";
constexpr const char* kProductionEndpoint = "coop.velquor.com:3000";

template <class Interface, class Class>
int HandOut(Interface** out)
{
    // The Ref holds the object from the start, so when out is null the early return drops it
    // again.
    Ref<Interface> created(new Class());
    if (out == nullptr)
        return -4;
    *out = created.Detach();
    return 0;
}

}  // namespace

std::string EndpointOfServerType(int serverType, const char* customEndpoint)
{
    switch (serverType) {
    case kServerLocal:
        return kLocalEndpoint;
    case kServerStaging:
        return kStagingEndpoint;
    case kServerProduction:
        return kProductionEndpoint;
    case kServerCustom:
        return customEndpoint != nullptr ? customEndpoint : "";
    default:
        return std::string();
    }
}

int CCooperativeClientFactory::QueryInterface(const char* id, void** out)
{
    // Both base ids are answered from the ICooperativeClientFactory part, so they give one
    // consistent pointer; IImportsContainer is a separate base and needs its own entry.
    return QueryFromTable(id, out,
                          {QueryPart<ICooperativeClientFactory>(ICooperativeClientFactory::IID(), this),
                           QueryPart<ICooperativeClientFactory>(IObject::IID(), this),
                           QueryPart<ICooperativeClientFactory>(IObjectBase::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

int CCooperativeClientFactory::CreateClient(bool logging, int serverType, const char* customEndpoint,
                                            ICooperativeClient** out)
{
    // Null is refused only for a custom server; the other types ignore customEndpoint.
    if (serverType == kServerCustom)
        QVL_RETURN_EPOINTER_IF_NULL(customEndpoint);
    Ref<ICooperativeClient> client(new CooperativeServer(EndpointOfServerType(serverType, customEndpoint), logging));
    if (out == nullptr)
        return -4;
    *out = client.Detach();
    return 0;
}

int CCooperativeClientFactory::CreateUserList(IUserList** out) { return HandOut<IUserList, CUserList>(out); }

int CCooperativeClientFactory::CreateRoomList(IRoomList** out) { return HandOut<IRoomList, CRoomList>(out); }

int CCooperativeClientFactory::CreateUserInRoomList(IUserInRoomList** out)
{
    return HandOut<IUserInRoomList, CUserInRoomList>(out);
}

// Shared services of the library.

Ref<IString> MakeString(const std::string& text)
{
    Ref<IStringFactory> strings = CCooperativeClientFactory::GetImport<IStringFactory>("StringFactory");
    if (!strings)
        return Ref<IString>();
    return strings->CreateString(text.c_str());
}

void StoreString(const std::string& text, IString** out)
{
    if (out != nullptr)
        *out = MakeString(text).Detach();
}

std::string TextOf(IString* text) { return qvl::utils::ToStdString(text); }

Ref<ICollection> MakeCollection()
{
    Ref<ICollectionFactory> collections = CCooperativeClientFactory::GetImport<ICollectionFactory>("CollectionFactory");
    Ref<ICollection> collection;
    if (collections)
        collections->CreateCollection(collection.OutParam());
    return collection;
}

void LogLine(const char* channel, int level, const char* function, const std::string& message, const char* file)
{
    Ref<ILogger> logger = CCooperativeClientFactory::GetImport<ILogger>("Logger");
    if (logger)
        logger->Log(channel, level, "com.velquor.cooplib.CCooperativeClientFactory/1.0", function, file, 0,
                    message.c_str());
}

namespace json {

// RapidJSON's FindMember may only be called on an object, hence the test first. The pointer
// returned leads into value and holds only while that document stays unchanged.
const rapidjson::Value* Member(const rapidjson::Value& value, const char* name)
{
    if (!value.IsObject())
        return nullptr;
    auto found = value.FindMember(name);
    return found == value.MemberEnd() ? nullptr : &found->value;
}

bool String(const rapidjson::Value& value, const char* name, std::string* out)
{
    const rapidjson::Value* member = Member(value, name);
    if (member == nullptr || !member->IsString())
        return false;
    *out = std::string(member->GetString());  // up to the first zero byte
    return true;
}

std::string Base64Text(const rapidjson::Value& value, const char* name)
{
    std::string text;
    return String(value, name, &text) ? Base64Decode(text) : std::string();
}

bool ParseInt64(const std::string& text, int64_t* out)
{
    size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    if (at == text.size())
        return false;
    // strtoll would skip leading blanks, so " 5" has to be refused here; "12a" fails in the same
    // loop.
    for (size_t i = at; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would fail a good
    // number. 9223372036854775808, one above the largest int64_t, is refused this way.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || end != text.c_str() + text.size())
        return false;
    *out = value;
    return true;
}

int64_t Time(const rapidjson::Value& value, const char* name)
{
    const rapidjson::Value* member = Member(value, name);
    if (member == nullptr)
        return 0;
    if (member->IsInt64())
        return member->GetInt64();
    // Reached only for numbers above the int64_t maximum; the cast keeps the bits, so
    // 18446744073709551615 becomes -1.
    if (member->IsUint64())
        return static_cast<int64_t>(member->GetUint64());
    // A time may also come as text, such as "1700000000"; malformed text throws, while a missing
    // member or another JSON type gives 0.
    if (member->IsString()) {
        int64_t parsed = 0;
        if (!ParseInt64(member->GetString(), &parsed))
            throw PeerDataError(std::string("\"") + name + "\" is not a decimal integer");
        return parsed;
    }
    return 0;
}

}  // namespace json

// Colours and roles.

std::string RGBColorToText(const RGBColor& color)
{
    // Six hex digits and the closing zero fit; red 255, green 128, blue 0 gives "ff8000".
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", color.red, color.green, color.blue);
    return text;
}

RGBColor RGBColorFromText(const std::string& text)
{
    RGBColor color;
    const size_t start = !text.empty() && text[0] == '#' ? 1 : 0;
    // Too short a text gives the default colour; characters after the sixth digit are ignored, so
    // "#ff800040" reads as 255, 128, 0.
    if (text.size() < start + 6)
        return color;
    uint8_t* parts[] = {&color.red, &color.green, &color.blue};
    for (int i = 0; i < 3; ++i) {
        const std::string pair = text.substr(start + 2 * i, 2);
        // strtoul alone would accept a sign, as in "+f", so both characters are tested. A fresh
        // RGBColor is returned to drop channels already filled.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return RGBColor();
        *parts[i] = static_cast<uint8_t>(std::strtoul(pair.c_str(), nullptr, 16));
    }
    return color;
}

const char* RoleName(UserRole role)
{
    switch (role) {
    case kRoleMaster:
        return "master";
    case kRoleListener:
        return "listener";
    case kRoleGuest:
        return "guest";
    default:
        return "";
    }
}

// Inverse of RoleName, in exact letter case. Null and unknown names give kRoleNone, whose own name
// is the empty text.
UserRole RoleFromName(const char* name)
{
    if (name == nullptr)
        return kRoleNone;
    const std::string text = name;
    if (text == "master")
        return kRoleMaster;
    if (text == "listener")
        return kRoleListener;
    if (text == "guest")
        return kRoleGuest;
    return kRoleNone;
}

}  // namespace coop
