// The launcher's one command-line option, the wiring file ("--qvlconfig FILE"
// or "-c FILE"), as Boost.Program_options reads it in its default style: a
// unique abbreviation of the long name is accepted, the value follows as the
// next argument, after "=" or, for "-c", attached. The configurator reads the
// wiring file from it and the command-line parser of the application skips
// the very arguments that it took, so that FILE is never opened as data.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace libmanager {

struct WiringFileOption {
    // False when the command line cannot be read this way (the option without
    // its value, or a malformed one); nothing below is filled then.
    bool parsed = false;
    // The value of every occurrence, in the order given.
    std::vector<std::string> values;
    // The indexes into argv of every argument that an occurrence took: its
    // name and, where it came as the next argument, its value.
    std::vector<int> arguments;
};

WiringFileOption FindWiringFileOption(int argc, char** argv);
// The same, with Boost.Program_options handed about `chunk` arguments at a
// time, which it reads in a time that grows with the square of their number.
WiringFileOption FindWiringFileOption(int argc, char** argv, size_t chunk);

}  // namespace libmanager
