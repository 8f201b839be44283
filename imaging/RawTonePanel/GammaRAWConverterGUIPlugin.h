// The "RAW Conversion" panel plug-in: while the selected data item's image
// pipeline holds a gamma-family converter, the processing dock tab shows the
// panel of that converter. The panel is built anew whenever the selection,
// the pipeline's converter or the converter's custom RAW processor changes.
#pragma once

#include "RawConversionForm.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/ICustomRawProcessor.h>
#include <vk/IRawConverterAlgorithm.h>
#include <vk/IStorageHosts.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IPlugin.h>
#include <vk/server/IRAWPictureData.h>

#include <QObject>
#include <QPointer>

class GammaRAWConverterGUIPlugin : public QObject,
                                   public vk::client::IGUIPlugin,
                                   public qvl::IImportsContainer,
                                   public qvl::Singleton<GammaRAWConverterGUIPlugin, vk::client::IGUIPlugin>,
                                   public qvl::ImportsContainerImpl<GammaRAWConverterGUIPlugin>,
                                   public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_CLASS_ID("com.velquor.vk.GammaRAWConverterGUIPlugin/1.0")

    GammaRAWConverterGUIPlugin();
    ~GammaRAWConverterGUIPlugin() override;

    QVL_IMPLEMENT_OBJECT(GammaRAWConverterGUIPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(GammaRAWConverterGUIPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    void OnNewDataSelected(qvl::NotifyData& data);
    void OnRawConverterUpdated(qvl::NotifyData& data);
    void OnCustomRawProcessorChanged(qvl::NotifyData& data);

    // The form of the panel shown now, if any.
    QWidget* Form() const { return m_panel ? m_form.data() : nullptr; }

private:
    void FollowConverter();
    void RebuildPanel();

    qvl::NotifyRef<vk::IStorageHosts> m_storageHosts;
    qvl::NotifyRef<vk::server::IImagePipeline> m_pipeline;
    qvl::WeakRef<vk::IGammaRawConverterAlgorithm> m_converter;
    qvl::NotifyWeakRef<rawprocessors::ICustomRawProcessorClient1> m_processorClient;
    std::shared_ptr<rawpanel::RestrictedControls> m_restricted = std::make_shared<rawpanel::RestrictedControls>();
    qvl::Ref<vk::IPanelDialog> m_panel;
    QPointer<QWidget> m_form;
};
