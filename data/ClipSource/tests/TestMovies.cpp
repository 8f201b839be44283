/*
 * Runs the generator script through the shell to make test movies, and reads back the frame number
 * that a decoded picture carries as sixteen black or white blocks. Finished movies are remembered
 * by name for the life of the process, so tests share them, and their files lie in one scratch
 * folder.
 */
#include "TestMovies.h"

#include "ScratchFolder.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace cliptest {

std::string WorkDir()
{
    static const qvltest::ScratchFolder dir("clipsource_tests");
    return dir.String();
}

int Run(const std::string& command) { return std::system(command.c_str()); }

int RunMovieScript(const std::string& arguments)
{
    const char* python = std::getenv("CLIPSOURCE_PYTHON");
    const char* data = std::getenv("QVL_TEST_DATA");
    return Run(std::string(python && *python ? python : "python3") + " '" + (data ? data : ".") +
               "/make_index_movie.py' " + arguments);
}

std::string IndexMovie(const std::string& name, int width, int height, int frames, int fps,
                       const std::string& extraArgs)
{
    static std::mutex lock;
    static std::map<std::string, std::string> made;
    // The lock is held while the script runs, so two threads asking for one name do not write the
    // same file. The name alone is the key: a second call with another size gets the first movie.
    // A failure is not remembered, so the next call tries again.
    std::lock_guard<std::mutex> guard(lock);
    auto found = made.find(name);
    if (found != made.end())
        return found->second;
    const std::string path = WorkDir() + "/" + name;
    if (RunMovieScript("'" + path + "' " + std::to_string(width) + " " + std::to_string(height) + " " +
                       std::to_string(frames) + " " + std::to_string(fps) + " " + extraArgs) != 0)
        return std::string();
    made[name] = path;
    return path;
}

int DecodeIndex(qvl::IConstImage* image)
{
    if (image == nullptr || image->GetData() == nullptr || image->GetWidth() < 128 || image->GetHeight() < 8)
        return -1;
    const auto* data = static_cast<const unsigned char*>(image->GetData());
    const int h = image->GetHeight();
    const int stride = image->GetStride();
    int index = 0;
    for (int bit = 0; bit < 16; ++bit) {
        // Samples the middle of each 8 x 8 block, away from edges blurred by compression. Bit 3 is
        // read at column 28, byte 112, in the fifth row from the end of memory. Sixteen blocks of
        // 8 pixels are why a width of 128 is needed.
        const unsigned char* px = data + static_cast<size_t>(h - 1 - 4) * stride + (bit * 8 + 4) * 4;
        // Values from 50 to 200 count as unreadable, so a damaged block gives -1 and not a wrong
        // number. Alpha is not looked at.
        if (px[0] > 200 && px[1] > 200 && px[2] > 200)
            index |= 1 << bit;
        else if (!(px[0] < 50 && px[1] < 50 && px[2] < 50))
            return -1;
    }
    return index;
}

}  // namespace cliptest
