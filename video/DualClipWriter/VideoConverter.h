// The video converter: writes a loaded video again as an mp4 movie through
// the stereo video writer, keeping its layout, rate and metadata, and loads
// the new movie as its output.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IImage.h>
#include <vk/IVideoConverter.h>
#include <vk/IVideoData.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

class CVideoConverter : public IVideoConverter, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVideoConverter)
    int QueryInterface(const char* id, void** out) override;

    int GetInputCount(int* out) override;
    int SetInput(int index, qvl::IObject* data) override;
    int Convert() override;
    int Cancel() override;
    int GetOutputCount(int* out) override;
    int GetOutput(int index, qvl::IObject** out) override;
    void StartedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    void ProgressEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    void ReadyEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    int SetOutputFileName(const char* path) override;

    void FireStarted(qvl::IObject* argument);
    void FireProgress(qvl::IObject* argument);
    void FireReady(qvl::IObject* argument);

private:
    void Connect(const char* event, qvl::INotifiable3* receiver, uintptr_t cookie, bool connect);
    // The picture's pixels as packed RGB rows in the order they lie,
    // whatever its stride.
    const void* PackedPixels(qvl::IConstImage* picture, std::vector<uint8_t>& packed);

    qvl::Ref<IVideoData> m_input;
    qvl::Ref<IVideoData> m_output;
    std::string m_outputName;
    std::atomic<bool> m_cancel{false};
    std::vector<uint8_t> m_left;
    std::vector<uint8_t> m_right;
};

class CVideoConverterFactory : public qvl::IFactory,
                               public qvl::IImportsContainer,
                               public qvl::IQVLPlugin,
                               public qvl::Singleton<CVideoConverterFactory, qvl::IFactory>,
                               public qvl::ImportsContainerImpl<CVideoConverterFactory>,
                               public qvl::QVLPluginImpl,
                               public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVideoConverterFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CVideoConverterFactory)
    QVL_IMPLEMENT_QVLPLUGIN()
    int QueryInterface(const char* id, void** out) override;
    int CreateObject(qvl::IObject** out) override;
};

}  // namespace vk
