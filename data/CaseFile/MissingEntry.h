// A data item of a project file whose files could not be loaded: kept as it
// was read, so that saving the project writes the entry back unchanged.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISerializer.h>
#include <vk/IData.h>

#include <string>
#include <vector>

class CMissingEntry : public vk::IData, public qvl::ObjectImpl {
public:
    CMissingEntry(std::string name, bool multiple, std::vector<std::string> storedPaths)
        : m_name(std::move(name)), m_multiple(multiple), m_storedPaths(std::move(storedPaths))
    {
    }
    QVL_IMPLEMENT_OBJECT(CMissingEntry)
    int QueryInterface(const char* id, void** out) override;

    // An IData only so that the saver numbers it as any item; never handed
    // to a folder's or a link's collection.
    int GetName(qvl::IString** out) override;
    int SetName(const char* name) override;
    int GetType(qvl::IString** out) override;
    int GetController(qvl::IObject** out) override;

    // The proxy members as they were read, under the given number.
    int Write(qvl::ISerializer* serializer, int id) const;

    // The entry behind an item, or null for a loaded item.
    static CMissingEntry* From(vk::IData* item);

private:
    std::string m_name;
    bool m_multiple;
    std::vector<std::string> m_storedPaths;
};
