// The string-to-string map with sections, object values, batch updates,
// change events and user data.
#pragma once

#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISimpleMap.h>

#include <map>
#include <string>

namespace qvl {

class SimpleMap : public ISimpleMap5,
                  public ISerializable,
                  public IUserDataContainer,
                  public UserDataContainerImpl,
                  public ObjectImpl {
public:
    using Entries = std::map<std::string, std::string>;

    SimpleMap() = default;
    virtual ~SimpleMap() = default;

    QVL_IMPLEMENT_OBJECT(SimpleMap)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    int SetDouble(const char* key, double value) override;
    int SetInt(const char* key, int value) override;
    int SetString(const char* key, const char* value) override;
    int GetDouble(const char* key, double* out) override;
    int GetInt(const char* key, int* out) override;
    int GetString(const char* key, IString** out) override;
    int GetIterator(ISimpleMapIterator** out) override;
    int GetSubMap(const char* prefix, ISimpleMap** out) override;
    int SetSubMap(const char* prefix, ISimpleMap* map) override;
    int GetObject(const char* key, IObject** out) override;
    int SetObject(const char* key, IObject* object) override;
    int HasKey(const char* key, bool* out) override;
    int Clone(ISimpleMap** out) override;
    int GetIteratorNoSubMaps(ISimpleMapIterator** out) override;
    QVL_IMPLEMENT_EVENT(ISimpleMap5, SubscribeChanged, "Changed")
    int SetBatchUpdatingMode(bool batch) override;
    int GetBatchUpdatingMode(bool* out) override;
    QVL_IMPLEMENT_EVENT(ISimpleMap5, SubscribeBatchUpdatingModeChanged, "BatchUpdatingModeChanged")
    virtual void FireChanged(IObject* argument);
    virtual void FireBatchUpdatingModeChanged(IObject* argument);

    int GetFormatId(IString** out) override;
    int Serialize(ISerializer* serializer) override;

    // The entries the iterators walk.
    Entries& GetEntries() { return m_entries; }

    // Number texts as the map stores and reads them (C locale, "%g" with six
    // significant digits for doubles; atoi and atof rules for reading).
    static std::string FormatInt(int value);
    static std::string FormatDouble(double value);
    static int ParseInt(const char* text);
    static double ParseDouble(const char* text);

private:
    void ReportChange();
    // The getters: finds the entry of key and hands its text to read.
    template <class T, class Read>
    int ReadEntry(const char* key, T* out, int keyLine, int outLine, Read read);

    Entries m_entries;
    bool m_batchMode = true;
    bool m_changePending = false;
};

}  // namespace qvl
