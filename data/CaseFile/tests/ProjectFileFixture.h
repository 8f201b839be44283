// The scratch folder, wiring and file helpers of the project-file tests.
#pragma once

#include "CaseFileWiring.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace casefiletest {

namespace fs = std::filesystem;

// Gives each project-file test its own wiring and scratch folder, with helpers that reach the
// saver and loader through their shared instances. A test lays down data files with File, runs
// Save and Load, then inspects the raw JSON through Parse or the calls recorded in wiring.hub.
// Members are built in declaration order, so scratch must stay above work, which takes its path.
class ProjectFileTest : public ::testing::Test {
protected:
    std::string File(const std::string& relative, const std::string& content = "data\n")
    {
        fs::path path = work / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << content;
        // The temporary stream is already closed here, so the content is on disk. The canonical
        // form lets tests compare the result directly with the paths of loaded items.
        return fs::canonical(path).string();
    }

    int Save(vk::ICaseFile* project, const fs::path& path)
    {
        return Instance<CCaseFileSaver>()->SaveProject(path.string().c_str(), project);
    }
    int Load(const fs::path& path, Ref<vk::ICaseFile>* out)
    {
        return Instance<CCaseFileLoader>()->LoadProject(path.string().c_str(), nullptr, out->OutParam());
    }

    // A project of one item for each stored path, in order, as the saver
    // writes one.
    static void WriteProject(const fs::path& path, const std::vector<std::string>& stored)
    {
        const std::string collection =
            "{\"serid\":\"com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0\",\"Values\":[]}";
        std::string proxies;
        // The index supplies both name and id, so two paths give p0 with id 0 and p1 with id 1.
        // Stored paths are pasted in as they are, so a backslash or quote must arrive already
        // escaped for JSON.
        for (size_t i = 0; i < stored.size(); ++i)
            proxies += std::string(i > 0 ? "," : "") +
                       "{\"serid\":\"com.velquor.vk.CDataProxyFormat/1.0\",\"name\":\"p" + std::to_string(i) +
                       "\",\"id\":" + std::to_string(i) + ",\"multipleFiles\":false,\"path\":\"" + stored[i] + "\"}";
        std::ofstream(path) << "{\"FormatVer\":\"1.0\",\"Data\":{\"data\":{\"serid\":\"com.velquor.vk.CCaseFileFormat/"
                               "1.0\",\"name\":\"Items\",\"data\":["
                            << proxies << "],\"folders\":" << collection << ",\"links\":" << collection << "}}}";
    }

    static std::string Read(const fs::path& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static rapidjson::Document Parse(const fs::path& path)
    {
        rapidjson::Document document;
        document.Parse(Read(path).c_str());
        return document;
    }

    Wiring wiring;
    qvltest::ScratchFolder scratch{"casefile"};
    const fs::path work = scratch.Path();
};

// The cast is unchecked: the item must be a CTestData. The result holds no reference, so the
// caller's collection or Ref must keep the item alive.
inline CTestData* AsTest(vk::IData* data) { return static_cast<CTestData*>(QueryRef<vk::IFileData1>(data).Get()); }

}  // namespace casefiletest
