/*
 * Stores the inputs handed to a parameter fitter and answers the calls of a visibility builder,
 * logging an error line for each operation and computing no result. The two FitParameters
 * overloads copy caller memory into fixed 96-byte records, and the image list is held by
 * reference. Interface queries compare identifiers by value and return a pointer without adding a
 * reference, so a caller that keeps it must call AddRef. On destruction the fitter drops its
 * anchor before the objects it holds.
 */
#include "ParameterFitter.h"

#include "Log.h"

#include <cstring>

namespace {

// Logs at error level yet returns kLtOk, so a caller that checks the status sees success; the void
// methods discard it.
std::int32_t NotImplemented(const char* name)
{
    gem::LogError("%s is not implemented\n", name);
    return kLtOk;
}

}  // namespace

void* CWeakLinkAnchor::QueryInterface(const pvxcom::GUID* iid)
{
    if (iid && (*iid == pvxcom::kIID_IEventsContainerWeakRef || *iid == pvxcom::kIID_IEventsContainer ||
                *iid == pvxcom::kIID_IObjectBase))
        return static_cast<pvxcom::IEventsContainerWeakRef*>(this);
    return nullptr;
}

CParameterFitter::~CParameterFitter()
{
    // The fitter still holds its images and objects while the anchor goes; their references are
    // dropped only afterwards.
    m_anchor.reset();  // tells the anchor's subscribers first
    m_images.Reset(nullptr);
    m_objectA.Reset(nullptr);
    m_objectB.Reset(nullptr);
}

void* CParameterFitter::QueryInterface(const pvxcom::GUID* iid)
{
    if (iid && (*iid == lighttracer::kIID_ParameterFitter || *iid == pvxcom::kIID_IObjectBase))
        return static_cast<IParameterFitter*>(this);
    return nullptr;
}

void CParameterFitter::FitParameters(void*, IVectorWrapper<IImageWrapper*>* images, const void* records)
{
    NotImplemented("FitParameters");
    // Reset adds the new reference before dropping the old one, so passing the list already held
    // is harmless.
    m_images.Reset(images);
    m_imageCount = images ? static_cast<std::int32_t>(images->Size()) : 0;
    // Zeroes one record per image first, so null records leave zeros rather than the data of an
    // earlier call.
    m_frameRecords.assign(static_cast<std::size_t>(m_imageCount), Record{});
    // The caller's buffer must hold 96 bytes for each image: with 3 images, 288 bytes are read.
    if (records && m_imageCount > 0)
        std::memcpy(m_frameRecords.data(), records, m_frameRecords.size() * sizeof(Record));
}

void CParameterFitter::FitParameters(void*, void*, const void* record)
{
    NotImplemented("FitParameters");
    // Reads exactly 96 bytes; a null record keeps the block from the previous call.
    if (record)
        std::memcpy(m_parameterBlock.data(), record, m_parameterBlock.size());
}

void CParameterFitter::PrepareVolume(void*) { NotImplemented("PrepareVolume"); }
void CParameterFitter::BuildAbsorptionMap(void*) { NotImplemented("BuildAbsorptionMap"); }
void CParameterFitter::ModifyAbsorptionMap(void*) { NotImplemented("ModifyAbsorptionMap"); }
void CParameterFitter::SetFrameSelectionSequence(void*) { NotImplemented("SetFrameSelectionSequence"); }
void CParameterFitter::SetFrameSelectionStrategy(void*) { NotImplemented("SetFrameSelectionStrategy"); }
void CParameterFitter::SetFrameUsageCount(void*) { NotImplemented("SetFrameUsageCount"); }

void* CVisibilityBuilder::QueryInterface(const pvxcom::GUID* iid)
{
    // Answers to the general renderer identifier too, but every match yields the
    // IVisibilityBuilder base, since the object also has a CRenderer base and the pointer must be
    // the interface's.
    if (iid && (*iid == lighttracer::kIID_VisibilityBuilder || *iid == lighttracer::kIID_Renderer ||
                *iid == pvxcom::kIID_IObjectBase))
        return static_cast<IVisibilityBuilder*>(this);
    return nullptr;
}

// Returns kLtOk without writing the image pointer, so the caller's variable keeps its earlier
// value.
std::int32_t CVisibilityBuilder::Render(IImageWrapper**, const RenderCamera*) { return NotImplemented("Render"); }
std::int32_t CVisibilityBuilder::SetVisibilityMap(void*) { return NotImplemented("SetVisibilityMap"); }
std::int32_t CVisibilityBuilder::ApplyFrame(void*) { return NotImplemented("ApplyFrame"); }
std::int32_t CVisibilityBuilder::GetVisibilityMap(void*) { return NotImplemented("GetVisibilityMap"); }
std::int32_t CVisibilityBuilder::SetDirectionsMap(void*) { return NotImplemented("SetDirectionsMap"); }
std::int32_t CVisibilityBuilder::GetDirectionsMap(void*) { return NotImplemented("GetDirectionsMap"); }
