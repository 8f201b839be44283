// The one exported holder of the imports that magnifier views and their
// widgets use: they are made on demand and never exported, so the component
// manager hands their services to this object and they look them up here.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/client/ILoupeManager.h>

class CMagnifierViewImportsContainer
    : public vk::IInternalMagnifierViewImports,
      public qvl::IImportsContainer,
      public qvl::Singleton<CMagnifierViewImportsContainer, vk::IInternalMagnifierViewImports>,
      public qvl::ImportsContainerImpl<CMagnifierViewImportsContainer>,
      public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CMagnifierViewImportsContainer)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CMagnifierViewImportsContainer)
    int QueryInterface(const char* id, void** out) override;

    // One import by property name, looked up at each use.
    template <class I>
    static qvl::Ref<I> Import(const char* property)
    {
        return GetImport<I>(property);
    }
};
