/*
 * Keeps every value as text in one sorted std::map: numbers are formatted on writing and parsed on
 * reading, and objects pass through a string serializer. Sections are not nested maps but key
 * prefixes ended by a backslash, which GetSubMap strips and SetSubMap adds. All entry setters end
 * in SetString, which calls ReportChange; that fires Changed at once or, in batch mode, marks one
 * pending change for SetBatchUpdatingMode to fire later.
 */
#include "SimpleMap.h"

#include "SimpleMapFactory.h"
#include "SimpleMapIterator.h"
#include "SimpleMapIteratorNoSubMaps.h"
#include "String.h"
#include "VariantFactory.h"

#include <qvl/utils/StringUtils.h>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace qvl {

namespace {
constexpr const char* kFile = "Src/SimpleMap";
constexpr char kSeparator = '\\';

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

template <class Iterator>
int HandIterator(Iterator* created, ISimpleMapIterator** out)
{
    // Takes ownership before out is checked, so a null out frees the iterator.
    Ref<ISimpleMapIterator> held(created);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = held.Detach();
    return STATUS_OK;
}
}  // namespace

int SimpleMap::QueryInterface(const char* id, void** out)
{
    // The ids of the older map interfaces, IObject and IObjectBase all answer with the same
    // ISimpleMap5 base, so a caller gets one pointer whichever of them it asks for.
    return QueryFromTable(
        id, out,
        {QueryPart<ISimpleMap5>(ISimpleMap5::IID(), this), QueryPart<ISimpleMap5>(ISimpleMap4::IID(), this),
         QueryPart<ISimpleMap5>(ISimpleMap3::IID(), this), QueryPart<ISimpleMap5>(ISimpleMap2::IID(), this),
         QueryPart<ISimpleMap5>(ISimpleMap1::IID(), this), QueryPart<ISimpleMap5>(ISimpleMap::IID(), this),
         QueryPart<ISimpleMap5>(IObject::IID(), this), QueryPart<ISimpleMap5>(IObjectBase::IID(), this),
         QueryPart<ISerializable>(ISerializable::IID(), this),
         QueryPart<IUserDataContainer>(IUserDataContainer::IID(), this)});
}

std::string SimpleMap::FormatInt(int value) { return std::to_string(static_cast<long long>(value)); }

std::string SimpleMap::FormatDouble(double value)
{
    char buffer[64];
    // Six significant digits are kept, so 1234567.0 becomes "1.23457e+06" and 0.1234567 becomes
    // "0.123457". The longest results, such as "-1.23457e-308", have 13 characters, which is why
    // the buffer cannot run out and the error code is not looked at.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// Reads leading spaces, one optional sign and then digits up to the first other character: "
// -12abc" gives -12, and a text without digits gives 0.
int SimpleMap::ParseInt(const char* text)
{
    if (text == nullptr)
        return 0;
    while (IsSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // Digits beyond the int range saturate instead of wrapping.
    long long value = 0;
    // The negative limit is one larger, 2147483648, so that the smallest int can be read exactly.
    const long long limit =
        negative ? -static_cast<long long>(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Clamping after each digit also keeps the next multiplication by ten far inside long
        // long. "3000000000" ends as 2147483647.
        if (value > limit)
            value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

// atof's decimal form in the C locale: "inf", "nan" and hexadecimal
// numbers read as 0, as every text of the program's numbers does.
double SimpleMap::ParseDouble(const char* text) { return qvl::utils::ReadDoubleInCLocale(text); }

int SimpleMap::SetString(const char* key, const char* value)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(key, kFile, 104);
    // A null value is stored as an empty text, so the key exists afterwards. Writing the same text
    // again still counts as a change.
    m_entries[key] = value != nullptr ? value : "";
    ReportChange();
    return STATUS_OK;
}

int SimpleMap::SetInt(const char* key, int value) { return SetString(key, FormatInt(value).c_str()); }

int SimpleMap::SetDouble(const char* key, double value) { return SetString(key, FormatDouble(value).c_str()); }

// keyLine and outLine: where the null checks of the two arguments report.
template <class T, class Read>
int SimpleMap::ReadEntry(const char* key, T* out, int keyLine, int outLine, Read read)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(key, kFile, keyLine);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, outLine);
    auto found = m_entries.find(key);
    // An absent key leaves out untouched, and its status is not a failure: GetObject lets it pass
    // through its failure check. Callers must therefore compare with STATUS_KEY_ABSENT to notice
    // it.
    if (found == m_entries.end())
        return STATUS_KEY_ABSENT;
    return read(found->second, out);
}

int SimpleMap::GetString(const char* key, IString** out)
{
    return ReadEntry(key, out, 133, 134, [](const std::string& text, IString** value) {
        *value = String::Create(text);
        return STATUS_KEY_FOUND;
    });
}

int SimpleMap::GetInt(const char* key, int* out)
{
    // Text that is no number still succeeds and yields 0.
    return ReadEntry(key, out, 152, 153, [](const std::string& text, int* value) {
        *value = ParseInt(text.c_str());
        return STATUS_OK;
    });
}

int SimpleMap::GetDouble(const char* key, double* out)
{
    return ReadEntry(key, out, 171, 172, [](const std::string& text, double* value) {
        *value = ParseDouble(text.c_str());
        return STATUS_OK;
    });
}

int SimpleMap::HasKey(const char* key, bool* out)
{
    // Only a null out is an error; a null key simply counts as not present.
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, 258);
    *out = key != nullptr && m_entries.count(key) != 0;
    return STATUS_OK;
}

int SimpleMap::GetIterator(ISimpleMapIterator** out) { return HandIterator(new CSimpleMapIterator(this), out); }

int SimpleMap::GetIteratorNoSubMaps(ISimpleMapIterator** out)
{
    return HandIterator(new CSimpleMapIteratorNoSubMaps(this), out);
}

int SimpleMap::GetSubMap(const char* prefix, ISimpleMap** out)
{
    QVL_RETURN_FAIL_IF_NULL_AT(prefix, kFile, 198);
    QVL_RETURN_FAIL_IF_NULL_AT(out, kFile, 199);
    Ref<SimpleMap> sub(new SimpleMap);
    const std::string head = std::string(prefix) + kSeparator;
    // In sorted order all keys that begin with head are neighbours, so the walk starts at the
    // first possible one and stops at the first mismatch. With prefix "a", the keys "a\x" and
    // "a\b\y" arrive as "x" and "b\y", while "ab" is left out.
    for (auto it = m_entries.lower_bound(head); it != m_entries.end() && it->first.compare(0, head.size(), head) == 0;
         ++it)
        sub->SetString(it->first.c_str() + head.size(), it->second.c_str());
    // Read before Detach empties the Ref. An empty section still hands out a map, with
    // STATUS_KEY_ABSENT as the result.
    const bool empty = sub->m_entries.empty();
    *out = static_cast<ISimpleMap5*>(sub.Detach());
    return empty ? STATUS_KEY_ABSENT : STATUS_KEY_FOUND;
}

// Merges the given entries under the prefix: equal keys are overwritten, and other entries already
// there stay. An empty prefix adds no separator and puts the keys in as they are.
int SimpleMap::SetSubMap(const char* prefix, ISimpleMap* map)
{
    QVL_RETURN_FAIL_IF_NULL_AT(prefix, kFile, 228);
    QVL_RETURN_FAIL_IF_NULL_AT(map, kFile, 229);
    // Read the given map in full first: it may be this map, whose walk would
    // otherwise meet the keys being added to it.
    std::vector<std::pair<std::string, std::string>> taken;
    Ref<ISimpleMapIterator> iterator;
    if (map->GetIterator(iterator.OutParam()) >= 0 && iterator) {
        bool end = false;
        while (iterator->IsEnd(&end) >= 0 && !end) {
            const char* key = iterator->GetKey();
            const char* value = iterator->GetValue();
            taken.emplace_back(key != nullptr ? key : "", value != nullptr ? value : "");
            iterator->Next();
        }
    }
    iterator.Reset();
    const bool previousMode = m_batchMode;
    // Batch mode folds all the writes into one Changed event at most. If the map was already in
    // batch mode, restoring it below fires nothing and the change stays pending.
    SetBatchUpdatingMode(true);
    std::string head(prefix);
    if (!head.empty())
        head += kSeparator;
    for (auto& entry : taken)
        SetString((head + entry.first).c_str(), entry.second.c_str());
    SetBatchUpdatingMode(previousMode);
    return STATUS_OK;
}

int SimpleMap::SetObject(const char* key, IObject* object)
{
    // The object is stored as an ordinary text entry. Each failing step returns before SetString,
    // so an earlier value of the key survives.
    Ref<ISerializable> serializable = QueryRef<ISerializable>(object);
    QVL_RETURN_FAIL_IF_NULL_AT(serializable, kFile, 79);
    Ref<ISerializerFactory> factory = CSimpleMapFactory::GetImport<ISerializerFactory>("Serializer");
    QVL_RETURN_FAIL_IF_NULL_AT(factory, kFile, 82);
    Ref<ISerializer> serializer;
    QVL_FORWARD_FAILURE_AT(factory->CreateSerializer(serializer.OutParam()), kFile, 85);
    Ref<IStringSerializer> document = QueryRef<IStringSerializer>(serializer.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(document, kFile, 87);
    document->BeginDocument();
    QVL_FORWARD_FAILURE_AT(serializer->WriteObject("Object", object), kFile, 89);
    document->Finish();
    Ref<IString> text;
    QVL_FORWARD_FAILURE_AT(document->GetString(text.OutParam()), kFile, 93);
    QVL_RETURN_FAIL_IF_NULL_AT(text, kFile, 94);
    QVL_FORWARD_FAILURE_AT(SetString(key, text->GetString()), kFile, 95);
    return STATUS_OK;
}

int SimpleMap::GetObject(const char* key, IObject** out)
{
    Ref<IString> text;
    QVL_FORWARD_FAILURE_AT(GetString(key, text.OutParam()), kFile, 52);
    Ref<ISerializerFactory> factory = CSimpleMapFactory::GetImport<ISerializerFactory>("Serializer");
    QVL_RETURN_FAIL_IF_NULL_AT(factory, kFile, 55);
    Ref<IDeserializer> deserializer;
    QVL_FORWARD_FAILURE_AT(factory->CreateDeserializer(deserializer.OutParam()), kFile, 58);
    Ref<IStringDeserializer> document = QueryRef<IStringDeserializer>(deserializer.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(document, kFile, 60);
    // The reader gets the text and parses it, whatever either says: an
    // absent key leaves it without a document, and the read below fails.
    document->SetString(text.Get());
    document->Load();
    Ref<IObject> read;
    // The name must match the one SetObject writes.
    QVL_FORWARD_FAILURE_AT(deserializer->ReadObject("Object", read.OutParam()), kFile, 65);
    document->Reset();
    Ref<IObject> object = QueryRef<IObject>(read.Get());
    QVL_RETURN_FAIL_IF_AT(!object, kFile, 69);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = object.Detach();
    return STATUS_OK;
}

int SimpleMap::Clone(ISimpleMap** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, 276);
    Ref<SimpleMap> copy(new SimpleMap);
    // Copied directly rather than through SetString, so no change is reported; beyond the entries,
    // just the two batch flags are carried over.
    copy->m_entries = m_entries;
    copy->m_batchMode = m_batchMode;
    copy->m_changePending = m_changePending;
    *out = static_cast<ISimpleMap5*>(copy.Detach());
    return STATUS_OK;
}

// New maps start in batch mode, so their writes only set the flag until that mode is switched off.
void SimpleMap::ReportChange()
{
    if (m_batchMode) {
        m_changePending = true;
        return;
    }
    FireChanged(nullptr);
}

int SimpleMap::SetBatchUpdatingMode(bool batch)
{
    if (batch == m_batchMode)
        return STATUS_OK;
    // Set before the event fires, so a listener that asks for the mode sees the new one.
    m_batchMode = batch;
    Ref<IVariant> mode = VariantFactory::Instance()->CreateBool(batch);
    FireBatchUpdatingModeChanged(mode.Get());
    mode.Reset();
    // The member is tested again, not the argument, because a listener may have switched the mode
    // back during the event above.
    if (!m_batchMode && m_changePending) {
        // Cleared before firing, so that a change a listener makes in a new batch is not wiped out
        // afterwards.
        m_changePending = false;
        FireChanged(nullptr);
    }
    return STATUS_OK;
}

int SimpleMap::GetBatchUpdatingMode(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, 333);
    *out = m_batchMode;
    return STATUS_OK;
}

void SimpleMap::FireChanged(IObject* argument)
{
    // The event name has to stay equal to the one SubscribeChanged is declared with.
    m_events.Fire(ISimpleMap5::IID(), "Changed", static_cast<ISimpleMap5*>(this), argument);
}

void SimpleMap::FireBatchUpdatingModeChanged(IObject* argument)
{
    m_events.Fire(ISimpleMap5::IID(), "BatchUpdatingModeChanged", static_cast<ISimpleMap5*>(this), argument);
}

int SimpleMap::GetFormatId(IString** out)
{
    // Asks the factory for the id, so that map and factory cannot report different ones.
    Ref<CSimpleMapFactory> factory;
    CSimpleMapFactory::GetInstance(&factory);
    QVL_RETURN_FAIL_IF_NULL_AT(factory, kFile, 20);
    return factory->GetFormatId(out);
}

int SimpleMap::Serialize(ISerializer* serializer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(serializer, kFile, 25);
    QVL_RETURN_FAIL_IF_FAILED_AT(serializer->BeginArray("Values"), kFile, 26);
    // Keys and values alternate in one flat array in key order: a=1 and b=2 are written as "a",
    // "1", "b", "2". A reader has to take the elements in pairs. The batch flags are not written.
    for (auto& entry : m_entries) {
        QVL_RETURN_FAIL_IF_FAILED_AT(serializer->WriteStringElement(entry.first.c_str()), kFile, 28);
        QVL_RETURN_FAIL_IF_FAILED_AT(serializer->WriteStringElement(entry.second.c_str()), kFile, 29);
    }
    QVL_RETURN_FAIL_IF_FAILED_AT(serializer->EndArray(), kFile, 31);
    return STATUS_OK;
}

}  // namespace qvl
