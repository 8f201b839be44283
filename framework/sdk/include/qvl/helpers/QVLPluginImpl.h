// Keeps an export's manifest metadata and answers reads from it.
#pragma once

#include <qvl/interfaces/IPlugin.h>

namespace qvl {

class QVLPluginImpl {
public:
    int SetMetadata(ISimpleMap* metadata)
    {
        m_metadata = metadata;
        return STATUS_OK;
    }
    int GetMetadata(const char* key, IString** out)
    {
        QVL_CHECK_PRECOND_AT(m_metadata, "qvl/Helpers/QVLPluginImpl", 25);
        return m_metadata->GetString(key, out);
    }
    int GetId(IString** out) { return GetMetadata("id", out); }
    int GetName(IString** out) { return GetMetadata("name", out); }
    int GetSubname(IString** out) { return GetMetadata("subname", out); }
    int GetCopyright(IString** out) { return GetMetadata("copyright", out); }
    int GetVersion(IString** out) { return GetMetadata("version", out); }
    int GetComment(IString** out) { return GetMetadata("comment", out); }

private:
    Ref<ISimpleMap> m_metadata;
};

}  // namespace qvl

// Forwards the IQVLPlugin slots of a class to its QVLPluginImpl part, all but
// GetName, for a class that names itself.
#define QVL_IMPLEMENT_QVLPLUGIN_METADATA()                                                                             \
    int GetMetadata(const char* key, ::qvl::IString** out) override                                                    \
    {                                                                                                                  \
        return ::qvl::QVLPluginImpl::GetMetadata(key, out);                                                            \
    }                                                                                                                  \
    int GetId(::qvl::IString** out) override { return ::qvl::QVLPluginImpl::GetId(out); }                              \
    int GetSubname(::qvl::IString** out) override { return ::qvl::QVLPluginImpl::GetSubname(out); }                    \
    int GetCopyright(::qvl::IString** out) override { return ::qvl::QVLPluginImpl::GetCopyright(out); }                \
    int GetVersion(::qvl::IString** out) override { return ::qvl::QVLPluginImpl::GetVersion(out); }                    \
    int GetComment(::qvl::IString** out) override { return ::qvl::QVLPluginImpl::GetComment(out); }                    \
    int SetMetadata(::qvl::ISimpleMap* map) override { return ::qvl::QVLPluginImpl::SetMetadata(map); }

// Forwards the IQVLPlugin slots of a class to its QVLPluginImpl part.
#define QVL_IMPLEMENT_QVLPLUGIN()                                                                                      \
    QVL_IMPLEMENT_QVLPLUGIN_METADATA()                                                                                 \
    int GetName(::qvl::IString** out) override { return ::qvl::QVLPluginImpl::GetName(out); }
