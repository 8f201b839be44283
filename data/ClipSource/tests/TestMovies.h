// Index-coded test movies, made once per test run by the generator script.
#pragma once

#include <qvl/interfaces/IImage.h>

#include <string>

namespace cliptest {

// Folder for this run's movies and dumps: a scratch folder below the test
// program's temporary folder, removed when the program ends.
std::string WorkDir();
// Makes (once) a movie of the given size and length; empty on failure.
std::string IndexMovie(const std::string& name, int width, int height, int frames, int fps,
                       const std::string& extraArgs = std::string());
// The frame number coded in a decoded RGBA image stored bottom row first; -1
// when the code blocks do not read cleanly.
int DecodeIndex(qvl::IConstImage* image);
int Run(const std::string& command);
// Runs the movie script with the given arguments (quoted as the shell needs).
int RunMovieScript(const std::string& arguments);

}  // namespace cliptest
