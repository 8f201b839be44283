// Model files as other programs write them (make_mesh.py), and the
// triangles they hold.
#pragma once

#include "ModelGraphs.h"

#include <ShellAndFiles.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace modeltest {

// Writes the solid of make_mesh.py (at `script`) in each of the formats, as
// another program would: "obj:PATH", "stl:PATH" (ASCII) or "binstl:PATH".
inline void MakeMeshFiles(const std::string& script, const std::vector<std::string>& targets)
{
    std::string command = "/usr/bin/python3 '" + script + "'";
    for (const std::string& target : targets)
        command += " '" + target + "'";
    const qvltest::CommandResult made = qvltest::RunCommand(command + " 2>&1");
    ASSERT_EQ(0, made.exitCode) << made.output;
}

// The triangles of that solid in its file's coordinates, sorted as
// Triangles gives them.
inline std::vector<Triangle> MeshFileTriangles(const std::string& script)
{
    std::istringstream lines(qvltest::Shell("/usr/bin/python3 '" + script + "' --triangles"));
    std::vector<Triangle> triangles;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream numbers(line);
        double corners[3][3];
        for (auto& corner : corners)
            for (double& c : corner)
                numbers >> c;
        triangles.push_back(MakeTriangle(corners));
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

}  // namespace modeltest
