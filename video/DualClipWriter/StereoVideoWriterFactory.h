// The writer factory: the plug-in's holder of the imports that every writer
// asks for by name when it needs one.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IStereoVideoWriter.h>

namespace stereovideowriter {

class CStereoVideoWriterFactory : public IStereoVideoWriterFactory,
                                  public qvl::IImportsContainer,
                                  public qvl::ObjectImpl,
                                  public qvl::Singleton<CStereoVideoWriterFactory, IStereoVideoWriterFactory>,
                                  public qvl::ImportsContainerImpl<CStereoVideoWriterFactory> {
public:
    QVL_IMPLEMENT_OBJECT(CStereoVideoWriterFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CStereoVideoWriterFactory)
    int QueryInterface(const char* id, void** out) override;
    int CreateWriter(IStereoVideoWriter** out) override;
};

}  // namespace stereovideowriter
