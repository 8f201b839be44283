// The plug-in's one export: a factory of movie exporters.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IString.h>

#include <string>

namespace reelout {

class ReelOutFactoryImpl : public qvl::IFactory,
                           public qvl::ObjectImpl,
                           public qvl::Singleton<ReelOutFactoryImpl, qvl::IFactory> {
public:
    QVL_IMPLEMENT_OBJECT(ReelOutFactoryImpl)
    int QueryInterface(const char* id, void** out) override;
    // -1 when the exporter cannot be initialised, -4 for a null out.
    int CreateObject(qvl::IObject** out) override;

    // Where exporters look for the JPEG serializer; empty (the default) for
    // the folder of this module and its parent.
    void SetLibraryFolder(const std::string& folder) { m_libraryFolder = folder; }

private:
    std::string m_libraryFolder;
};

}  // namespace reelout
