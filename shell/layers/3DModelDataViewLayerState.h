// The state of a 3D model layer: view size, the main and the two manual eye
// cameras (view and projection), the renderer's class and settings, and the
// orbit transforms of the trackball. Also the value a changed camera matrix
// travels in ("TransformsChanged").
#pragma once

#include "BaseDataViewLayerState.h"

#include <vk/client/I3DModelDataViewLayer.h>

#include <qvl/helpers/Ref.h>

#include <osg/Matrixd>

#include <array>
#include <string>

// Plain storage: a setter changes only its own member and fires no event, so whoever changes a
// state has to announce it. The fields that the common base state does not know are saved and
// loaded through SaveExtra and LoadExtra.
class C3DModelDataViewLayerState : public vk::I3DModelDataViewLayerState3, public CBaseDataViewLayerState {
public:
    // GetFormatId returns this text, and a layer compares incoming states by such an id, so it
    // belongs to the stored format.
    static const char* FormatId() { return "com.velquor.vk.client.C3DModelDataViewLayerState/2.1"; }
    // Sizes both m_orbit and the key list in the source file; the two must grow together.
    static constexpr int kOrbitMatrices = 6;

    C3DModelDataViewLayerState() = default;
    ~C3DModelDataViewLayerState() override;

    QVL_IMPLEMENT_OBJECT(C3DModelDataViewLayerState)
    int QueryInterface(const char* id, void** out) override;

    // The matrix accessors share Store and Copy, so a null array is refused in the same way for
    // each camera and nothing is changed.
    int SetMainCameraMatrix(const double m[16]) override { return Store(&m_mainView, m); }
    int GetMainCameraMatrix(double out[16]) override { return Copy(m_mainView, out); }
    int SetMainCameraProjMatrix(const double m[16]) override { return Store(&m_mainProjection, m); }
    int GetMainCameraProjMatrix(double out[16]) override { return Copy(m_mainProjection, out); }
    int SetManualLeftCameraMatrix(const double m[16]) override { return Store(&m_leftView, m); }
    int GetManualLeftCameraMatrix(double out[16]) override { return Copy(m_leftView, out); }
    int SetManualLeftCameraProjMatrix(const double m[16]) override { return Store(&m_leftProjection, m); }
    int GetManualLeftCameraProjMatrix(double out[16]) override { return Copy(m_leftProjection, out); }
    int SetManualRightCameraMatrix(const double m[16]) override { return Store(&m_rightView, m); }
    int GetManualRightCameraMatrix(double out[16]) override { return Copy(m_rightView, out); }
    int SetManualRightCameraProjMatrix(const double m[16]) override { return Store(&m_rightProjection, m); }
    int GetManualRightCameraProjMatrix(double out[16]) override { return Copy(m_rightProjection, out); }
    int SetViewSize(int width, int height) override;
    int GetViewSize(int* width, int* height) override;
    int SetRendererFactoryCLSID(const char* id) override;
    int GetRendererFactoryCLSID(qvl::IString** out) override;
    int GetRendererSettings(qvl::IObject** out) override;
    int SetRendererSettings(qvl::IObject* settings) override;
    int SetOrbitMatrix(int index, const double m[16]) override;
    int GetOrbitMatrix(int index, double out[16]) override;

    // The matrix of a kind of vk::ModelMatrixKind; null for another kind.
    osg::Matrixd* Matrix(int kind);

    int GetFormatId(qvl::IString** out) override;
    int SaveExtra(qvl::ISerializer* out) override;
    int LoadExtra(qvl::IDeserializer* in) override;

private:
    static int Store(osg::Matrixd* into, const double m[16]);
    static int Copy(const osg::Matrixd& from, double out[16]);

    // A state that was never given a size reports 100 by 100 rather than an empty view.
    int m_viewWidth = 100;
    int m_viewHeight = 100;
    // osg::Matrixd starts as the identity, so a camera that was never set reads back as the
    // identity matrix.
    osg::Matrixd m_mainView;
    osg::Matrixd m_leftView;
    osg::Matrixd m_rightView;
    osg::Matrixd m_mainProjection;
    osg::Matrixd m_leftProjection;
    osg::Matrixd m_rightProjection;
    // Empty means that no renderer is named.
    std::string m_rendererClassId;
    // Shared with callers: GetRendererSettings hands out this same object, not a copy.
    qvl::Ref<qvl::IObject> m_rendererSettings;
    std::array<osg::Matrixd, kOrbitMatrices> m_orbit;
};

// The camera matrix of a kind of vk::ModelMatrixKind through a state's
// interface; -7 for another kind.
int GetMatrixOfKind(vk::I3DModelDataViewLayerState2* state, int kind, double out[16]);
// Returns the setter's own status, so a null m is reported by the state itself.
int SetMatrixOfKind(vk::I3DModelDataViewLayerState2* state, int kind, const double m[16]);

// Has no setters, so receivers of one object all read the same kind and matrix, whatever happens
// to the state afterwards.
class C3DModelTransformsData : public vk::I3DModelTransformsData, public qvl::ObjectImpl {
public:
    C3DModelTransformsData(int kind, const double matrix[16]);

    QVL_IMPLEMENT_OBJECT(C3DModelTransformsData)
    int QueryInterface(const char* id, void** out) override;

    int GetMatrixKind(int* out) override;
    int GetMatrix(double out[16]) override;

private:
    // Stored as given; an unknown number is only noticed when it reaches a function that switches
    // on it.
    int m_kind;
    double m_matrix[16];
};
