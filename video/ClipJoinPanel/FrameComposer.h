// Draws the current frame of every cell's movie into its cell of the output
// grid, scaled by one factor for all cells and centred, on a canvas that
// keeps black wherever no picture falls; for stereo sources the left views
// form the grid in the left half and the right views in the right half.
// Each movie is stepped once its frame was taken, so the cells stay in step.
#pragma once

#include <vk/IVideoData.h>

#include <opencv2/core.hpp>

#include <vector>

struct ComposeGrid {
    unsigned columns = 1;
    unsigned rows = 1;
    int splitType = 0;
    double scale = 1.0;
};

// `videos`: one movie per cell, null for an empty cell; each is asked for its
// frame controller at every frame. `canvas`: 8-bit RGB, top row first. A
// cell whose controller or frame cannot be had is skipped with a check line:
// it keeps what the canvas held and its movie is not stepped.
void ComposeFrame(const std::vector<vk::IVideoData*>& videos, const ComposeGrid& grid, cv::Mat& canvas);

// Squeezes a stereo picture (both views side by side) into `target`, each
// view at half width and centred in its half. False when it does not fit.
bool SqueezeToHalfWidth(const cv::Mat& stereo, cv::Mat& target);
