// The exported factory of menu items; it also holds the string factory that
// the items reach through it.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IString.h>

class CMenuItemFactory : public qvl::IFactory,
                         public qvl::IImportsContainer,
                         public qvl::IQVLPlugin,
                         public qvl::ObjectImpl,
                         public qvl::QVLPluginImpl,
                         public qvl::ImportsContainerImpl<CMenuItemFactory>,
                         public qvl::Singleton<CMenuItemFactory, qvl::IFactory> {
public:
    QVL_IMPLEMENT_OBJECT(CMenuItemFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CMenuItemFactory)
    QVL_IMPLEMENT_QVLPLUGIN()
    int QueryInterface(const char* id, void** out) override;

    int CreateObject(qvl::IObject** out) override;
};
