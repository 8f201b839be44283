#include "ShellHost.h"

#include <mutex>

namespace shellcore {

namespace {

struct Host {
    std::mutex lock;
    vk::IApplication8* application = nullptr;
};

Host& TheHost()
{
    static Host* host = new Host();
    return *host;
}

}  // namespace

void SetApplication(vk::IApplication8* application)
{
    Host& host = TheHost();
    std::lock_guard<std::mutex> guard(host.lock);
    host.application = application;
}

void ClearApplication(vk::IApplication8* application)
{
    Host& host = TheHost();
    std::lock_guard<std::mutex> guard(host.lock);
    if (host.application == application)
        host.application = nullptr;
}

qvl::Ref<vk::IApplication8> Application()
{
    Host& host = TheHost();
    std::lock_guard<std::mutex> guard(host.lock);
    return qvl::Ref<vk::IApplication8>(host.application);
}

}  // namespace shellcore
