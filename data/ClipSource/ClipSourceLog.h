// Log entries of the plug-in's video code: they go through the loader's
// "Logger" import and name the loader export as their source, with the
// scope given (the class and operation the entry belongs to).
#pragma once

#include "VideoDataLoader.h"

#include <qvl/helpers/Logger.h>

#define CLIPSOURCE_LOG(level, scope)                                                                                   \
    ::qvl::internal::LogStream<::vk::CVideoDataLoader>("Main", level, std::string(scope), __FILE__, __LINE__).Stream()
