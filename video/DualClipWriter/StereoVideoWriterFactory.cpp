/*
 * Hands out stereo movie writers through one factory object, which also holds the imports and
 * answers interface queries from a fixed table.
 */
#include "StereoVideoWriterFactory.h"

#include "StereoVideoWriter.h"

namespace stereovideowriter {

namespace {
// The source the writer's check lines name, as the readers of those lines know it.
const char* const kFile = "src/StereoVideoWriter";
}  // namespace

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
    QVL_RETURN_FAIL_IF_NULL_AT(out, kFile, __LINE__);
    // The Ref owns the new writer until Detach passes that reference to the caller, who must
    // release it. A null out has already returned by then, so no writer is made for it.
    qvl::Ref<CStereoVideoWriter> writer(new CStereoVideoWriter());
    *out = static_cast<IStereoVideoWriter1*>(writer.Detach());
    return 0;
}

}  // namespace stereovideowriter
