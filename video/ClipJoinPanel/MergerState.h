// The merge job's state and failure reason, as the dialog shows them.
#pragma once

#include <string>

enum MERGER_STATUS { MS_IDLE = 0, MS_RUNNING = 1, MS_FINISHED = 2, MS_FAILED = 3 };

enum MERGER_ERROR {
    ME_NO_ERROR = 0,
    ME_UNKNOWN = 1,
    ME_INVALID_PARAMETER = 2,
    ME_CANT_LOAD_MOVIE = 3,
    ME_DIFFERENT_FRAME_COUNTS = 4,
    ME_EXPORTER_INIT = 5,
    ME_WRONG_OUTPUT_PARAMETERS = 6,
    ME_EXPORT = 7,
    ME_FRAME_TOO_BIG = 8,
    ME_MEMORY_OVERFLOW = 9,
    ME_USER_TERMINATED = 10,
};

std::string GetMergerErrorText(int error);
