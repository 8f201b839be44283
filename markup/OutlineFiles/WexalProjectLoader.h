// Loads Wexal contour projects (XML): every contour of every inclusion into
// one container of a new markup, rows turned over by the first photo's
// height. The photos themselves are not loaded.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/ILoaders.h>

class TiXmlElement;

class CWexalProjectLoader : public vk::IDataLoader3,
                            public qvl::IImportsContainer,
                            public qvl::IQVLPlugin,
                            public qvl::QVLPluginImpl,
                            public qvl::Singleton<CWexalProjectLoader, vk::IDataLoader3>,
                            public qvl::ImportsContainerImpl<CWexalProjectLoader>,
                            public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CWexalProjectLoader)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CWexalProjectLoader)
    QVL_IMPLEMENT_QVLPLUGIN()
    QVL_CLASS_ID("com.velquor.vk.CWexalProjectLoader/1.0")
    int QueryInterface(const char* id, void** out) override;

    int LoadData(const char* path, vk::IData** out) override;
    int LoadDataWithOptions(const char* path, qvl::IObject* options, vk::IData** out) override
    {
        return LoadData(path, out);
    }

    // The integer text of the first child element of that name: leading
    // blanks and a sign, then digits up to the first other character.
    // -1 when the element is missing; false for text that is no number or
    // a number outside the 32-bit range.
    static bool ReadInteger(const TiXmlElement* parent, const char* name, int* out);
};
