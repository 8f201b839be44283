// The "GPU Inclusions Renderer": a 3D renderer that ray-traces the stone of a
// model and its inclusions with LightTracer. A new model is turned into a
// LightTracer scene by a job on the shared thread pool. A new model, or a
// state read or applied, while a job runs waits until the job has ended and
// its result is installed. The job holds counted references to everything it
// reads, so a renderer that goes away meanwhile leaves it
// nothing dangling, and a hold on the plug-in's libraries, so that they stay
// loaded until the job has dropped every object it made with them.
#pragma once

#include "IOptixRenderer.h"

#include <LightTracerApi.h>

#include <vk/ITriModel.h>
#include <vk/client/I3DRenderer.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>

#include <QFutureWatcher>
#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>

class COptixRendererState;

class COptixRenderer : public QObject,
                       public vk::I3DRenderer1,
                       public vk::IOptixRenderer3,
                       public vk::IStateObject,
                       public qvl::ObjectImpl {
    Q_OBJECT
public:
    static constexpr const char* kClassId = "com.velquor.vk.COptixRenderer/1.0";
    static constexpr const char* kName = "GPU Inclusions Renderer";

    // What a set-up job hands back to the GUI thread.
    struct Result1 {
        qvl::Ref<vk::IOptixRendererViewScene1> viewScene;
        pvxcom::Ref<IReprojectionsRenderer> tracer;
        qvl::Ref<vk::ITriModel1> model;
    };

    COptixRenderer();
    ~COptixRenderer() override;

    QVL_IMPLEMENT_OBJECT(COptixRenderer)
    int QueryInterface(const char* id, void** out) override;

    // vk::I3DRenderer, 1
    int SetModel(vk::ITriModel1* model) override;
    int GetModel(vk::ITriModel1** out) override;
    int SetCamera(vk::ICamera* camera) override;
    int GetCamera(vk::ICamera** out) override;
    int SetViewport(vk::IViewport* viewport) override;
    int GetViewport(vk::IViewport** out) override;
    int Start() override { return qvl::STATUS_OK; }
    int Stop() override { return qvl::STATUS_OK; }
    int IsStopped(bool* out) override;
    int RenderFrame(vk::RectF* out) override;
    int GetRenderedImage(qvl::IConstImage** out) override;
    int SetNodeVisible(int32_t id, bool visible) override;
    int GetInvisibleNodes(qvl::ICollection** out) override;
    QVL_IMPLEMENT_EVENT(vk::I3DRenderer, UpdatedEvent, "Updated")
    int GetClassId(qvl::IString** out) override;
    int GetName(qvl::IString** out) override;

    // vk::IOptixRenderer3
    int GetImmersionRenderer(IReprojectionsRenderer** out) override;
    int GetViewScene(vk::IOptixRendererViewScene1** out) override;
    int NotifyUpdated() override;
    void SetReflectionCount(int32_t count) override;
    int32_t GetReflectionCount() override;

    // vk::IStateObject
    int GetState(vk::I3DRendererState** out) override;
    int SetState(qvl::IObject* state) override;

    virtual void FireUpdated();

    // True while a set-up job has not been installed.
    bool IsSettingUp() const { return m_job != nullptr; }

private:
    // What one job shares with its renderer: its completion flag, for the
    // waits on it, and its result until the GUI thread takes it. A job
    // whose renderer has gone drops its result itself.
    struct JobSignal {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        Result1 result;
    };

    void StartSetUp();
    // Waits until a running job has ended and installs its result.
    void WaitForSetUp();
    void OnSetSceneFinished();
    void OnViewSceneUpdated(qvl::NotifyData& data);
    void ApplyState(const COptixRendererState& state);

    qvl::Ref<vk::ICamera> m_camera;
    qvl::Ref<vk::IViewport> m_viewport;
    qvl::Ref<qvl::IConstImage> m_image;
    qvl::Ref<vk::ITriModel1> m_model;
    pvxcom::Ref<IReprojectionsRenderer> m_tracer;
    qvl::NotifyRef<vk::IOptixRendererViewScene1> m_viewScene;
    QFutureWatcher<void> m_watcher;
    std::shared_ptr<JobSignal> m_job;
};
