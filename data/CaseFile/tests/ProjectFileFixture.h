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

namespace casefiletest {

namespace fs = std::filesystem;

class ProjectFileTest : public ::testing::Test {
protected:
    std::string File(const std::string& relative, const std::string& content = "data\n")
    {
        fs::path path = work / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << content;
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

inline CTestData* AsTest(vk::IData* data) { return static_cast<CTestData*>(QueryRef<vk::IFileData1>(data).Get()); }

}  // namespace casefiletest
