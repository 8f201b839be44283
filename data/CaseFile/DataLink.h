// A link: data items of a project that belong together.
#pragma once

#include <qvl/interfaces/ISerializer.h>
#include <vk/ICaseFile.h>

// Holds the items of one link in a counted collection, gives it out through GetItems and writes it
// as item numbers.
class CDataLink : public vk::IDataLink, public qvl::ISerializable, public qvl::ObjectImpl {
public:
    CDataLink();
    QVL_IMPLEMENT_OBJECT(CDataLink)
    int QueryInterface(const char* id, void** out) override;

    int GetItems(qvl::ICollection2** out) override;
    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* serializer) override;

    // Replaces the list made by the constructor and refers to the given collection itself, without
    // copying its entries.
    void SetItems(qvl::ICollection2* items) { m_items = items; }

private:
    qvl::Ref<qvl::ICollection2> m_items;
};
