/*
 * Keeps the cameras, view size, renderer choice and orbit transforms of a 3D model layer and moves
 * them in and out of a serializer. Setters and getters for matrices go through Store and Copy,
 * which convert between a caller's 16 doubles and an osg::Matrixd. SaveExtra and LoadExtra walk
 * the same keys in the same order, so a change to one needs the matching change in the other.
 * GetMatrixOfKind and SetMatrixOfKind reach a camera matrix by number through the interface, and
 * C3DModelTransformsData carries one matrix together with its kind.
 */
#include "3DModelDataViewLayerState.h"

#include "LayerImports.h"

#include <algorithm>

namespace {

// The position of a key is the index into m_orbit: entry 2 holds what SetOrbitMatrix(2, m) stored.
// Reordering the list would load saved matrices into the wrong slots.
const char* const kOrbitKeys[C3DModelDataViewLayerState::kOrbitMatrices] = {
    "orbitCenterMatrix",          "orbitInverseCenterMatrix", "orbitRotationMatrix",
    "orbitInverseRotationMatrix", "orbitDistanceMatrix",      "orbitInverseDistanceMatrix"};

// The values go out in the storage order of ptr(), without transposing, so that ReadMatrix can put
// each one back by the same index.
int WriteMatrix(qvl::ISerializer* out, const char* key, const osg::Matrixd& matrix)
{
    QVL_FORWARD_FAILURE(out->BeginArray(key));
    for (int i = 0; i < 16; ++i)
        QVL_FORWARD_FAILURE(out->WriteDoubleElement(matrix.ptr()[i]));
    return out->EndArray();
}

int ReadMatrix(qvl::IDeserializer* in, const char* key, osg::Matrixd* matrix)
{
    int count = 0;
    QVL_FORWARD_FAILURE(in->BeginArray(key, &count));
    // The count is checked before the first element is read, so an array of 12 values fails with
    // the target untouched. An element that fails later leaves the earlier ones already
    // overwritten.
    QVL_RETURN_FAIL_IF(count != 16);
    for (int i = 0; i < 16; ++i)
        QVL_FORWARD_FAILURE(in->ReadDoubleElement(&matrix->ptr()[i]));
    in->EndArray();
    return qvl::STATUS_OK;
}

}  // namespace

// The settings are released here, while the other members still exist, rather than during member
// destruction.
C3DModelDataViewLayerState::~C3DModelDataViewLayerState() { m_rendererSettings.Reset(); }

int C3DModelDataViewLayerState::QueryInterface(const char* id, void** out)
{
    using vk::I3DModelDataViewLayerState3;
    // The older interface id gets the same pointer as the newer one. An id that is in neither
    // entry falls through to the table of the base state.
    if (qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<I3DModelDataViewLayerState3>(I3DModelDataViewLayerState3::IID(), this),
             qvl::QueryPart<I3DModelDataViewLayerState3>(vk::I3DModelDataViewLayerState2::IID(), this)}) >= 0)
        return qvl::STATUS_OK;
    return QueryBase(id, out);
}

int C3DModelDataViewLayerState::Store(osg::Matrixd* into, const double m[16])
{
    QVL_CHECK_PRECOND(m != nullptr);
    into->set(m);
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayerState::Copy(const osg::Matrixd& from, double out[16])
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::copy(from.ptr(), from.ptr() + 16, out);
    return qvl::STATUS_OK;
}

// The pointer leads straight to the member, so a write through it changes the state at once, and
// it is valid only as long as this object lives.
osg::Matrixd* C3DModelDataViewLayerState::Matrix(int kind)
{
    switch (kind) {
    case vk::kManualLeftView:
        return &m_leftView;
    case vk::kManualLeftProjection:
        return &m_leftProjection;
    case vk::kManualRightView:
        return &m_rightView;
    case vk::kManualRightProjection:
        return &m_rightProjection;
    case vk::kMainView:
        return &m_mainView;
    case vk::kMainProjection:
        return &m_mainProjection;
    default:
        return nullptr;
    }
}

int C3DModelDataViewLayerState::SetViewSize(int width, int height)
{
    m_viewWidth = width;
    m_viewHeight = height;
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayerState::GetViewSize(int* width, int* height)
{
    // Both pointers are checked before either is written, so a refused call leaves no half-filled
    // size.
    QVL_RETURN_EPOINTER_IF_NULL(width);
    QVL_RETURN_EPOINTER_IF_NULL(height);
    *width = m_viewWidth;
    *height = m_viewHeight;
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayerState::SetRendererFactoryCLSID(const char* id)
{
    // A missing identifier names no renderer.
    m_rendererClassId = id != nullptr ? id : "";
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayerState::GetRendererFactoryCLSID(qvl::IString** out)
{
    return layers::MakeString(m_rendererClassId, out);
}

// Detach passes one reference to the caller, who has to release it. With no settings stored the
// call still succeeds and gives null.
int C3DModelDataViewLayerState::GetRendererSettings(qvl::IObject** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = qvl::Ref<qvl::IObject>(m_rendererSettings).Detach();
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayerState::SetRendererSettings(qvl::IObject* settings)
{
    m_rendererSettings = settings;
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayerState::SetOrbitMatrix(int index, const double m[16])
{
    // Valid indices are 0 to 5; 6 or -1 is refused before the array is touched.
    QVL_CHECK_PRECOND(m != nullptr && index >= 0 && index < kOrbitMatrices);
    return Store(&m_orbit[index], m);
}

int C3DModelDataViewLayerState::GetOrbitMatrix(int index, double out[16])
{
    QVL_CHECK_PRECOND(out != nullptr && index >= 0 && index < kOrbitMatrices);
    return Copy(m_orbit[index], out);
}

int C3DModelDataViewLayerState::GetFormatId(qvl::IString** out) { return layers::MakeString(FormatId(), out); }

// The key strings are the stored format: renaming one makes LoadExtra miss it in states that are
// already saved. Apart from the renderer settings, the first write that fails ends the call.
int C3DModelDataViewLayerState::SaveExtra(qvl::ISerializer* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_FORWARD_FAILURE(out->WriteInt("viewWidth", m_viewWidth));
    QVL_FORWARD_FAILURE(out->WriteInt("viewHeight", m_viewHeight));
    QVL_FORWARD_FAILURE(WriteMatrix(out, "mainCameraMatrix", m_mainView));
    QVL_FORWARD_FAILURE(WriteMatrix(out, "manualLeftCameraMatrix", m_leftView));
    QVL_FORWARD_FAILURE(WriteMatrix(out, "manualRightCameraMatrix", m_rightView));
    QVL_FORWARD_FAILURE(WriteMatrix(out, "mainCameraProjMatrix", m_mainProjection));
    QVL_FORWARD_FAILURE(WriteMatrix(out, "manualLeftCameraProjMatrix", m_leftProjection));
    QVL_FORWARD_FAILURE(WriteMatrix(out, "manualRightCameraProjMatrix", m_rightProjection));
    QVL_FORWARD_FAILURE(out->WriteString("rendererFactoryCLSID", m_rendererClassId.c_str()));
    // Settings that cannot be written do not cost the view its cameras.
    out->WriteObject("RendererSettings", m_rendererSettings.Get());
    for (int i = 0; i < kOrbitMatrices; ++i)
        QVL_FORWARD_FAILURE(WriteMatrix(out, kOrbitKeys[i], m_orbit[i]));
    return qvl::STATUS_OK;
}

// Values are read directly into the members, so a failure halfway leaves the earlier ones replaced
// and the later ones as they were. A caller who needs all or nothing should load into a clone, as
// CLoadIntoCopy does.
int C3DModelDataViewLayerState::LoadExtra(qvl::IDeserializer* in)
{
    QVL_RETURN_EPOINTER_IF_NULL(in);
    QVL_FORWARD_FAILURE(in->ReadInt("viewWidth", &m_viewWidth));
    QVL_FORWARD_FAILURE(in->ReadInt("viewHeight", &m_viewHeight));
    QVL_FORWARD_FAILURE(ReadMatrix(in, "mainCameraMatrix", &m_mainView));
    QVL_FORWARD_FAILURE(ReadMatrix(in, "manualLeftCameraMatrix", &m_leftView));
    QVL_FORWARD_FAILURE(ReadMatrix(in, "manualRightCameraMatrix", &m_rightView));
    QVL_FORWARD_FAILURE(ReadMatrix(in, "mainCameraProjMatrix", &m_mainProjection));
    QVL_FORWARD_FAILURE(ReadMatrix(in, "manualLeftCameraProjMatrix", &m_leftProjection));
    QVL_FORWARD_FAILURE(ReadMatrix(in, "manualRightCameraProjMatrix", &m_rightProjection));
    qvl::Ref<qvl::IString> classId;
    QVL_FORWARD_FAILURE(in->ReadString("rendererFactoryCLSID", classId.OutParam()));
    // The identifier is kept as a std::string, which must not be built from a null pointer, so a
    // missing text becomes the empty string.
    m_rendererClassId = classId && classId->GetString() != nullptr ? classId->GetString() : "";
    qvl::Ref<qvl::IObject> settings;
    // Settings that cannot be read do not cost the view its orbit.
    in->ReadObject("RendererSettings", settings.OutParam());
    // The assignment runs whatever ReadObject returned, so settings from before the load do not
    // survive next to newly loaded cameras.
    m_rendererSettings = settings;
    for (int i = 0; i < kOrbitMatrices; ++i)
        QVL_FORWARD_FAILURE(ReadMatrix(in, kOrbitKeys[i], &m_orbit[i]));
    return qvl::STATUS_OK;
}

// Works on any implementation of the interface, unlike Matrix, which needs the concrete class. A
// new kind has to be added to this switch, to SetMatrixOfKind and to Matrix.
int GetMatrixOfKind(vk::I3DModelDataViewLayerState2* state, int kind, double out[16])
{
    QVL_CHECK_PRECOND(state != nullptr);
    switch (kind) {
    case vk::kManualLeftView:
        return state->GetManualLeftCameraMatrix(out);
    case vk::kManualLeftProjection:
        return state->GetManualLeftCameraProjMatrix(out);
    case vk::kManualRightView:
        return state->GetManualRightCameraMatrix(out);
    case vk::kManualRightProjection:
        return state->GetManualRightCameraProjMatrix(out);
    case vk::kMainView:
        return state->GetMainCameraMatrix(out);
    case vk::kMainProjection:
        return state->GetMainCameraProjMatrix(out);
    // An unknown kind is refused without touching out, so the caller must not read the array
    // unless the status is a success.
    default:
        return qvl::STATUS_PRECONDITION;
    }
}

int SetMatrixOfKind(vk::I3DModelDataViewLayerState2* state, int kind, const double m[16])
{
    QVL_CHECK_PRECOND(state != nullptr);
    switch (kind) {
    case vk::kManualLeftView:
        return state->SetManualLeftCameraMatrix(m);
    case vk::kManualLeftProjection:
        return state->SetManualLeftCameraProjMatrix(m);
    case vk::kManualRightView:
        return state->SetManualRightCameraMatrix(m);
    case vk::kManualRightProjection:
        return state->SetManualRightCameraProjMatrix(m);
    case vk::kMainView:
        return state->SetMainCameraMatrix(m);
    case vk::kMainProjection:
        return state->SetMainCameraProjMatrix(m);
    default:
        return qvl::STATUS_PRECONDITION;
    }
}

// Takes its own copy of the 16 values, so the caller's array may change or go away afterwards. The
// pointer is not checked here and must not be null.
C3DModelTransformsData::C3DModelTransformsData(int kind, const double matrix[16]) : m_kind(kind)
{
    std::copy(matrix, matrix + 16, m_matrix);
}

int C3DModelTransformsData::QueryInterface(const char* id, void** out)
{
    using vk::I3DModelTransformsData;
    // The object has a single interface part, so the base ids IObject and IObjectBase are answered
    // through it too.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I3DModelTransformsData>(I3DModelTransformsData::IID(), this),
                                qvl::QueryPart<I3DModelTransformsData>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I3DModelTransformsData>(qvl::IObjectBase::IID(), this)});
}

int C3DModelTransformsData::GetMatrixKind(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_kind;
    return qvl::STATUS_OK;
}

int C3DModelTransformsData::GetMatrix(double out[16])
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::copy(m_matrix, m_matrix + 16, out);
    return qvl::STATUS_OK;
}
