# The header library's sources and what compiling them takes: the library is
# built of them, and every fuzzer whose code reads headers through the
# library compiles them in as well, so that the header readers it reaches are
# built with its sanitizers and coverage instead of being taken plain from
# the library. Included by folders built before this one too.
include_guard(DIRECTORY)
find_package(TIFF REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FILEHEADERS_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavutil)
find_library(FILEHEADERS_FREEIMAGE freeimage REQUIRED)
# LibRaw, the one the image library reads camera raw files with.
find_path(FILEHEADERS_LIBRAW_INCLUDE libraw.h PATH_SUFFIXES libraw REQUIRED)
find_library(FILEHEADERS_LIBRAW raw REQUIRED)

set(FILEHEADERS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ByteSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileShape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FLMHeader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadedBytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MovieHeader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureHeader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RawHeader.cpp)

# For qvl_add_fuzzer's FLAGS beside ${FILEHEADERS_SOURCES}: the headers the
# sources read, then the libraries they call.
set(FILEHEADERS_FUZZ_FLAGS
  -I${CMAKE_CURRENT_LIST_DIR}/include -I${CMAKE_SOURCE_DIR}/framework/sdk/include
  -I${CMAKE_SOURCE_DIR}/data/PictureKit/include -I${CMAKE_SOURCE_DIR}/framework/platform/include)
list(APPEND FILEHEADERS_FUZZ_FLAGS -isystem ${FILEHEADERS_LIBRAW_INCLUDE})
foreach(dir ${FILEHEADERS_FFMPEG_INCLUDE_DIRS})
  list(APPEND FILEHEADERS_FUZZ_FLAGS -isystem ${dir})
endforeach()
list(APPEND FILEHEADERS_FUZZ_FLAGS ${FILEHEADERS_FREEIMAGE} ${FILEHEADERS_LIBRAW} ${TIFF_LIBRARIES} ${FILEHEADERS_FFMPEG_LINK_LIBRARIES})
