// The head poses the emulated headset replays: a text file of one pose per
// 60 Hz frame, "qx qy qz qw px py pz" per line. Lines that do not hold seven
// numbers, or whose rotation is not a finite, non-zero quaternion, are
// skipped; the rotations kept are normalised.
#pragma once

#include "HeadsetApi.h"

#include <string>
#include <vector>

std::vector<ovrPosef> ParsePoses(const std::string& text);
