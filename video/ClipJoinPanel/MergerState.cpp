/*
 * Maps a merge failure code to its fixed English text through one switch, without any state.
 */
#include "MergerState.h"

std::string GetMergerErrorText(int error)
{
    switch (error) {
    case ME_NO_ERROR:
        return "No error";
    case ME_UNKNOWN:
        return "Unknown error";
    case ME_INVALID_PARAMETER:
        return "Invalid parameter";
    case ME_CANT_LOAD_MOVIE:
        return "Can't load movie";
    case ME_DIFFERENT_FRAME_COUNTS:
        return "Movies have different frames number";
    case ME_EXPORTER_INIT:
        return "Can't initialize exporter engine";
    case ME_WRONG_OUTPUT_PARAMETERS:
        return "Wrong output movie parameters";
    case ME_EXPORT:
        return "Export error";
    case ME_FRAME_TOO_BIG:
        return "Output frame is very big. Video cannot be merged";
    case ME_MEMORY_OVERFLOW:
        return "Memory overflow";
    case ME_USER_TERMINATED:
        return "User terminated execution";
    // The parameter is a plain int, so values outside the enum, such as 11 or -1, can arrive and
    // end here; ME_UNKNOWN has its own text above.
    default:
        return "Unknown internal error. Please contact the developers";
    }
}
