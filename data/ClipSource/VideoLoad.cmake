# The loading half of ClipSource: image sets, FLM frame files, the image
# header probes and JPEG helpers, stereo layout recognition, the loader and
# the JPG-set saver. Included from this folder's CMakeLists.txt after the
# tests folder, so that it can add to the test executable as well.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgcodecs imgproc)
find_package(Qt5 REQUIRED COMPONENTS Gui)

set(CLIPSOURCE_FORMAT_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/NaturalCompare.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FileFinder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BitmapPicture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PortableNetworkGraphics.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/JpegPicture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/JpegOcv.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FLMFrame.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FLMReader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ConvertArrayToImage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StereoLayout.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VideoDataImage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VideoDataImageFormats.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VideoDataFLM.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VideoDataSaverToFolderJPGSet.cpp)
target_sources(ClipSourceObjects PRIVATE ${CLIPSOURCE_FORMAT_SOURCES})
target_include_directories(ClipSourceObjects SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(ClipSourceObjects PUBLIC PictureKitInterface)
find_package(TBB REQUIRED)
# Qt Gui for the keyboard state read while a video is loaded.
target_link_libraries(ClipSourceObjects PRIVATE JPEG::JPEG PNG::PNG ${OpenCV_LIBS} Qt5::Gui TBB::tbb)

# The saver's export, registered after those of PluginExports.cpp.
target_sources(ClipSource PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/SaverExports.cpp)

find_program(CLIPSOURCE_CONVERT NAMES convert-im6.q16 convert PATHS /usr/bin NO_DEFAULT_PATH)
find_program(CLIPSOURCE_FFMPEG ffmpeg PATHS /usr/bin NO_DEFAULT_PATH)
target_sources(ClipSourceTests PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/FormatTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/FlmTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/StereoLayoutTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/LoaderTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/ImageSetHostileTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/JpegRefusalTests.cpp)
# The loader's tests read and write image files through the real utilities.
target_link_libraries(ClipSourceTests PRIVATE PictureKitObjects JsonCodecCore)
# Movie metadata through the selector and the side-file provider.
target_link_libraries(ClipSourceTests PRIVATE TagChooserCore CaptionTagsCore)
add_dependencies(ClipSourceTests JpgSerializer SideDataCodec)
target_compile_definitions(ClipSourceTests PRIVATE
  "CLIPSOURCE_CONVERT=\"${CLIPSOURCE_CONVERT}\"" "CLIPSOURCE_FFMPEG=\"${CLIPSOURCE_FFMPEG}\"")

# The FLM reader meets bytes from files of any origin: fuzz it for a bounded
# time, the header readers it reaches compiled in as well.
include(${CMAKE_SOURCE_DIR}/data/FileHeaders/FileHeadersSources.cmake)
set(flm_fuzz_flags -I${CMAKE_CURRENT_SOURCE_DIR} ${FILEHEADERS_FUZZ_FLAGS} -ljpeg -lopencv_imgcodecs -lopencv_imgproc
  -lopencv_core)
foreach(dir ${OpenCV_INCLUDE_DIRS})
  list(APPEND flm_fuzz_flags -isystem ${dir})
endforeach()
find_program(CLIPSOURCE_FUZZ_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(flm_make ${CMAKE_CURRENT_SOURCE_DIR}/tests/make_flm.py)
qvl_add_fuzzer(FlmReaderFuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/FlmReaderFuzz.cpp ${FILEHEADERS_SOURCES}
          ${CMAKE_CURRENT_SOURCE_DIR}/FLMFrame.cpp ${CMAKE_CURRENT_SOURCE_DIR}/FLMReader.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/JpegOcv.cpp ${CMAKE_CURRENT_SOURCE_DIR}/JpegPicture.cpp
  FLAGS ${flm_fuzz_flags}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/FLMReader.h ${CMAKE_CURRENT_SOURCE_DIR}/FLMFrame.h
          ${CMAKE_SOURCE_DIR}/data/FileHeaders/include/FileHeaders/FLMHeader.h ${CMAKE_CURRENT_SOURCE_DIR}/JpegOcv.h
          ${CMAKE_CURRENT_SOURCE_DIR}/JpegPicture.h
  SEED "'${CLIPSOURCE_FUZZ_PYTHON}' '${flm_make}' '@CORPUS@/a.flm' gray raw 8 4 3 numbers + '@CORPUS@/b.flm' color raw 6 5 2 + '@CORPUS@/c.flm' color jpeg 16 8 2 numbers + '@CORPUS@/d.flm' gray jpeg 8 8 2 && rm -f '@CORPUS@'/*.png"
  OPTIONS -max_len=8192)
