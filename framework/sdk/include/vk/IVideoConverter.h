// Converters of loaded data: inputs in, a conversion run with start,
// progress and ready events, outputs out. The video converter writes a
// loaded video again as an mp4 stereo movie and loads the result.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IDataConverter : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataConverter/1.0")
    virtual int GetInputCount(int* out) = 0;
    virtual int SetInput(int index, qvl::IObject* data) = 0;
    // Runs on the caller's thread; the events fire on it.
    virtual int Convert() = 0;
    // Any thread: the conversion ends before its next frame.
    virtual int Cancel() = 0;
    virtual int GetOutputCount(int* out) = 0;
    virtual int GetOutput(int index, qvl::IObject** out) = 0;
    // "Started" (no argument), "Progress" (a qvl::IVariant int, percent of
    // the frames written), "Ready" (no argument).
    virtual void StartedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void ProgressEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void ReadyEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IDataConverter() = default;
};

struct IVideoConverter : IDataConverter {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoConverter/1.0")
    // Without extension: the movie gets ".mp4".
    virtual int SetOutputFileName(const char* path) = 0;

protected:
    ~IVideoConverter() = default;
};

}  // namespace vk
