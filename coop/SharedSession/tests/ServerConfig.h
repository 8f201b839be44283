// The configuration that the component manager hands the cooperative
// plug-in: the test server's address as "serverURL", and the key with which
// that server deciphers passwords as "serverKey" when one is given.
#pragma once

#include "CoopShared.h"

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IPlugin.h>

#include <string>

namespace sstest {

using coop::MakeString;

// The configuration the component manager hands the plug-in.
class CServerConfig : public qvl::IConfig, public qvl::ObjectImpl {
public:
    explicit CServerConfig(std::string url, std::string serverKey = "")
        : url(std::move(url)), serverKey(std::move(serverKey))
    {
    }
    QVL_IMPLEMENT_OBJECT(CServerConfig)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IConfig>(qvl::IConfig::IID(), this),
                                    qvl::QueryPart<qvl::IConfig>(qvl::IObject::IID(), this)});
    }
    int GetLastError(qvl::IString**) override { return -2; }
    int GetBool(const char*, bool*, int) override { return -1; }
    int GetInt(const char*, int*, int) override { return -1; }
    int GetDouble(const char*, double*, int) override { return -1; }
    int GetString(const char* key, qvl::IString** out, int) override
    {
        if (std::string(key) == "serverURL")
            *out = MakeString(url).Detach();
        else if (std::string(key) == "serverKey" && !serverKey.empty())
            *out = MakeString(serverKey).Detach();
        else
            return -1;
        return 0;
    }
    int ClampInt(const char*, int*) override { return -2; }
    int ClampDouble(const char*, double*) override { return -2; }
    std::string url;
    std::string serverKey;
};

}  // namespace sstest
