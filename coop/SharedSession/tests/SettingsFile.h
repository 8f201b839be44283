// Settings stores of the real KeyLedger plug-in over one file of a scratch
// folder, as the application's settings store is made.
#pragma once

#include "CoopShared.h"

#include <ProxyDouble.h>
#include <ScratchFolder.h>
#include <String.h>
#include <config/IConfig.h>
#include <qvl/interfaces/IPlugin.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace sstest {

// Settings stores of the KeyLedger plug-in over one file of a scratch folder.
class SettingsFile {
public:
    SettingsFile()
    {
        const std::string plugin = std::string(std::getenv("QVL_BIN_DIR")) + "/plugins/KeyLedger.qvllib";
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test;
        // RTLD_LOCAL keeps the plug-in's symbols from resolving those of libraries loaded later.
        m_library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_library == nullptr) {
            ADD_FAILURE() << dlerror();
            return;
        }
        auto getExport = reinterpret_cast<int (*)(const char*, qvl::IObject**)>(dlsym(m_library, "GetExport"));
        qvl::Ref<qvl::IObject> object;
        // Returning here records no failure: the factory stays null, and the first Open() reports
        // it.
        if (getExport == nullptr ||
            getExport("com.velquor.general.config.CXMLConfigFactory/1.0", object.OutParam()) != 0)
            return;
        m_factory = qvl::QueryRef<config::IConfigFactory>(object.Get());
        m_importer = qvl::QueryRef<qvl::IImportsContainer>(object.Get());
        qvl::Ref<qvl::StringFactory> strings;
        qvl::StringFactory::GetInstance(&strings);
        if (m_importer)
            qvltest::SetImport(m_importer.Get(), "String", static_cast<qvl::IStringFactory*>(strings.Get()));
    }
    ~SettingsFile()
    {
        // Null when the constructor returned early. The references themselves are released after
        // this body, so the library must still be loaded then.
        if (m_importer) {
            m_importer->OnShutdown();
            m_importer->ReleaseImports();
        }
    }

    // A new store over the file, read from it when it exists.
    qvl::Ref<config::IConfig1> Open() const
    {
        qvl::Ref<config::IConfig1> store;
        // ADD_FAILURE does not stop the test, so a caller can get a null store back and StoredText
        // has to accept one.
        if (!m_factory || m_factory->OpenConfig(store.OutParam(), Path().c_str(), nullptr) != 0 || !store) {
            ADD_FAILURE() << "no settings store";
            return store;
        }
        // A file not yet written is no error: the store is returned without loading. Only a
        // negative result of Load fails the test.
        if (QFile::exists(QString::fromStdString(Path()))) {
            EXPECT_GE(store->Load(), 0);
        }
        return store;
    }
    std::string Path() const { return m_scratch.String() + "/settings.xml"; }
    std::string Text() const
    {
        // Binary mode keeps line ends as stored; a file that cannot be opened reads as empty text.
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    // Declared first, so destroyed last, after the factory and importer references are gone.
    qvltest::ScratchFolder m_scratch;
    void* m_library = nullptr;
    qvl::Ref<config::IConfigFactory> m_factory;
    qvl::Ref<qvl::IImportsContainer> m_importer;
};

// A null store, a negative result and a null text all give the same marker; a positive result
// still counts as success.
inline std::string StoredText(config::IConfig1* store, const char* key)
{
    qvl::Ref<qvl::IString> text;
    if (store == nullptr || store->GetString(key, text.OutParam(), 0) < 0 || !text)
        return "<none>";
    return coop::TextOf(text.Get());
}

}  // namespace sstest
