// The metadata selector: stands for every metadata provider, picks the one
// that reads a movie, sends writes to the one that keeps metadata inside the
// movie, and reads the per-frame metadata of image sets from their files.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IMetadataFactory.h>

#include <string>
#include <vector>

class CTagChooser : public vk::IMetadataFactory2,
                    public qvl::IImportsContainer,
                    public qvl::ObjectImpl,
                    public qvl::Singleton<CTagChooser, vk::IMetadataFactory>,
                    public qvl::ImportsContainerImpl<CTagChooser> {
public:
    QVL_IMPLEMENT_OBJECT(CTagChooser)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CTagChooser)
    int QueryInterface(const char* id, void** out) override;

    int CreateReader(const char* moviePath, vk::IMetadataReader1** out) override;
    int CreateWriter(const char* moviePath, vk::IMetadataWriter3** out) override;
    // Not the selector's question: -2.
    int HasMetadata(const char* moviePath, bool* out) override;
    int CreateReaderForFileSet(qvl::ICollection* files, vk::IMetadataReader1** out) override;
    int Reserved() override { return qvl::STATUS_NOT_IMPLEMENTED; }

    struct Provider {
        std::string format;
        int weight;
        qvl::Ref<qvl::IExportProxy> proxy;
    };
    // The "MetadataPlugins" providers in collection order.
    static std::vector<Provider> Providers();
    // The "weight" as atol reads it; 100 when absent.
    static int WeightOf(const char* text);
};
