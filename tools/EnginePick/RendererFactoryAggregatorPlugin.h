// The registry of the system's kinds of 3D renderer: every factory exported
// under the renderer contract, kept in the order the component manager lists
// them and found by the class identifier of the renderers they make.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/client/I3DRendererFactory.h>

#include <vector>

class CRendererFactoryAggregatorPlugin
    : public vk::I3DRendererFactoryAggregator,
      public qvl::IImportsContainer,
      public qvl::Singleton<CRendererFactoryAggregatorPlugin, vk::I3DRendererFactoryAggregator>,
      public qvl::ImportsContainerImpl<CRendererFactoryAggregatorPlugin>,
      public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRendererFactoryAggregatorPlugin)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CRendererFactoryAggregatorPlugin)
    int QueryInterface(const char* id, void** out) override;

    int OnImportsLoaded() override;
    int OnShutdown() override;

    int GetFactories(qvl::ICollection** out) override;
    int GetFactory(const char* classId, vk::I3DRendererFactory** out) override;

private:
    std::vector<qvl::Ref<vk::I3DRendererFactory1>> m_factories;
};
