/*
 * Creates stereo outputs and logs pending OpenGL errors. Creation takes the mode setter class from
 * the object's imports, gives the new output its own setter and two bitmap fonts, and only then
 * hands it over. It needs a current GL context, because the fonts become display lists.
 */
#include "OpenGLStereoOutClass.h"

#include "BitmapFont.h"
#include "LayerRenderingDataFactory.h"
#include "OpenGLStereoOut.h"

#include <qvl/PlugDLL.h>

#include <GL/gl.h>
#include <GL/glu.h>

namespace stereoout {

int COpenGLStereoOutClass::QueryInterface(const char* id, void** out)
{
    // Both base ids answer through IStereoOutClass, so a query for IObject gives one pointer
    // whichever interface it starts from.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IStereoOutClass>(IStereoOutClass::IID(), this),
                                qvl::QueryPart<IStereoOutClass>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IStereoOutClass>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int COpenGLStereoOutClass::CreateStereoOut(IStereoOut** out)
{
    qvl::Ref<stereomodesetter::IStereoModeSetterClass> setterClass =
        GetImport<stereomodesetter::IStereoModeSetterClass>("StereoModeSetter");
    QVL_RETURN_FAIL_IF_NULL(setterClass);

    qvl::Ref<COpenGLStereoOut> output(new COpenGLStereoOut());
    qvl::Ref<stereomodesetter::IStereoModeSetter> setter;
    setterClass->Create(setter.OutParam());
    QVL_RETURN_FAIL_IF_NULL(setter);
    output->SetModeSetter(setter.Get());

    // Glyphs are rasterised through Qt into display lists of the context
    // current now; the output deletes them when it goes.
    GLuint base11 = 0;
    QVL_RETURN_FAIL_IF(CBitmapFont::Build(11, &base11) < 0);
    // Handed over before size 20 is built: if that build fails, the output already owns these
    // lists and deletes them on release.
    output->SetFontBases(0, base11);
    GLuint base20 = 0;
    QVL_RETURN_FAIL_IF(CBitmapFont::Build(20, &base20) < 0);
    output->SetFontBases(base20, base11);

    // Checked last, so a missing import is reported ahead of a null `out`; on this return the Ref
    // releases the finished output.
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = static_cast<IStereoOut2*>(output.Detach());
    return qvl::STATUS_OK;
}

int COpenGLStereoOutClass::CreateStereoOutReserved(void*, IStereoOut**) { return qvl::STATUS_NOT_SUPPORTED; }

void COpenGLStereoOutClass::CheckGLError(const char* scope, const char* file, int line)
{
    // The error may stem from GL calls made well before `scope`, since GL keeps it until it is
    // read.
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return;
    const GLubyte* text = gluErrorString(code);
    // gluErrorString gives null for a code it doesn't know, and streaming a null char pointer is
    // undefined.
    qvl::internal::LogStream<COpenGLStereoOutClass>("Main", qvl::LOG_WARN, scope, file, line).Stream()
        << "OpenGL Error: " << (text != nullptr ? reinterpret_cast<const char*>(text) : "unknown");
}

}  // namespace stereoout

// The class object first, then the record factory.
QVL_REGISTER_EXPORT(stereoout::COpenGLStereoOutClass, stereoout::kStereoOutClassId);
QVL_REGISTER_EXPORT(stereoout::CLayerRenderingDataFactory, stereoout::kLayerRenderingDataFactoryId);
