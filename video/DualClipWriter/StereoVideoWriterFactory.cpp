#include "StereoVideoWriterFactory.h"

#include "StereoVideoWriter.h"

namespace stereovideowriter {

int CStereoVideoWriterFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IStereoVideoWriterFactory>(IStereoVideoWriterFactory::IID(), this),
                                qvl::QueryPart<IStereoVideoWriterFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IStereoVideoWriterFactory>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CStereoVideoWriterFactory::CreateWriter(IStereoVideoWriter** out)
{
    QVL_RETURN_FAIL_IF_NULL(out);
    qvl::Ref<CStereoVideoWriter> writer(new CStereoVideoWriter());
    *out = static_cast<IStereoVideoWriter1*>(writer.Detach());
    return 0;
}

}  // namespace stereovideowriter
