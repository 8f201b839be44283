// The settings store in memory: one object that is both the application's
// configuration (config::IConfig1) and the factory that hands it out
// (config::IConfigFactory). Integers, booleans and texts are kept as text
// under their keys; an integer reads back from any text that holds one, a
// boolean from "true" or "false", a text only without an attribute; the
// other kinds are refused.
#pragma once

#include <config/IConfig.h>

#include <String.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>

#include <map>
#include <string>

namespace svctest {

class CTestSettings : public config::IConfig1, public config::IConfigFactory, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestSettings)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<config::IConfig1>(config::IConfig1::IID(), this),
                                    qvl::QueryPart<config::IConfig1>(config::IConfig::IID(), this),
                                    qvl::QueryPart<config::IConfigFactory>(config::IConfigFactory::IID(), this),
                                    qvl::QueryPart<config::IConfig1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<config::IConfig1>(qvl::IObjectBase::IID(), this)});
    }

    // config::IConfig1
    int GetLastError(qvl::IString**) override { return -1; }
    int GetBool(const char* key, bool* out, int) override
    {
        auto found = values.find(key != nullptr ? key : "");
        if (found == values.end() || out == nullptr || (found->second != "true" && found->second != "false"))
            return -1;
        *out = found->second == "true";
        return 0;
    }
    int GetInt(const char* key, int* out, int) override
    {
        auto found = values.find(key != nullptr ? key : "");
        if (found == values.end() || out == nullptr)
            return -1;
        try {
            *out = std::stoi(found->second);
        } catch (...) {
            return -1;
        }
        return 0;
    }
    int GetDouble(const char*, double*, int) override { return -1; }
    int GetString(const char* key, qvl::IString** out, int attribute) override
    {
        auto found = values.find(key != nullptr ? key : "");
        if (found == values.end() || attribute != 0 || out == nullptr)
            return -1;
        *out = qvl::String::Create(found->second);
        return 0;
    }
    int SetBool(const char* key, bool value) override
    {
        values[key] = value ? "true" : "false";
        return 0;
    }
    int SetInt(const char* key, int value) override
    {
        values[key] = std::to_string(value);
        return 0;
    }
    int SetDouble(const char*, double) override { return -1; }
    int SetString(const char* key, const char* value) override
    {
        values[key] = value;
        return 0;
    }
    int ClampInt(const char*, int*) override { return -1; }
    int ClampDouble(const char*, double*) override { return -1; }
    int Load() override { return 0; }
    int SaveConfig() override
    {
        ++saves;
        return 0;
    }
    int GetFloat(const char*, float*, int) override { return -1; }
    int ClampFloat(const char*, float*) override { return -1; }

    // config::IConfigFactory: the application's configuration is this object.
    int Reserved() override { return -11; }
    int GetAppConfig(config::IConfig1** out) override
    {
        if (out == nullptr)
            return -4;
        *out = qvl::Ref<config::IConfig1>(static_cast<config::IConfig1*>(this)).Detach();
        return 0;
    }
    int OpenConfig(config::IConfig1**, const char*, const int32_t*) override { return -11; }

    std::map<std::string, std::string> values;
    int saves = 0;
};

}  // namespace svctest
