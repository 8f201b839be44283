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
  ${CMAKE_CURRENT_SOURCE_DIR}/FLMHeader.cpp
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
target_include_directories(ClipSourceObjects PUBLIC ${CMAKE_SOURCE_DIR}/data/PictureKit/include)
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
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/LoaderTests.cpp)
# The loader's tests read and write image files through the real utilities.
target_link_libraries(ClipSourceTests PRIVATE PictureKitObjects JsonCodecCore)
target_include_directories(ClipSourceTests PRIVATE ${CMAKE_SOURCE_DIR}/data/PictureKit
  ${CMAKE_SOURCE_DIR}/framework/services/JsonCodec/Src)
add_dependencies(ClipSourceTests JpgSerializer SideDataCodec)
target_compile_definitions(ClipSourceTests PRIVATE
  "CLIPSOURCE_CONVERT=\"${CLIPSOURCE_CONVERT}\"" "CLIPSOURCE_FFMPEG=\"${CLIPSOURCE_FFMPEG}\"")

# The FLM reader meets bytes from files of any origin: fuzz it for a bounded time.
if(QVL_FUZZ_CXX)
  set(flm_fuzzer ${CMAKE_BINARY_DIR}/tests/FlmReaderFuzz)
  set(flm_fuzz_sources
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/FlmReaderFuzz.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FLMHeader.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FLMFrame.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FLMReader.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/JpegOcv.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/JpegPicture.cpp)
  set(flm_fuzz_includes)
  foreach(dir ${OpenCV_INCLUDE_DIRS})
    list(APPEND flm_fuzz_includes -isystem ${dir})
  endforeach()
  add_custom_command(OUTPUT ${flm_fuzzer}
    COMMAND ${QVL_FUZZ_CXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
            -I${CMAKE_CURRENT_SOURCE_DIR} ${flm_fuzz_includes}
            ${flm_fuzz_sources} -o ${flm_fuzzer} -ljpeg -lopencv_imgcodecs -lopencv_imgproc -lopencv_core
    DEPENDS ${flm_fuzz_sources} ${CMAKE_CURRENT_SOURCE_DIR}/FLMReader.h ${CMAKE_CURRENT_SOURCE_DIR}/FLMFrame.h
            ${CMAKE_CURRENT_SOURCE_DIR}/FLMHeader.h ${CMAKE_CURRENT_SOURCE_DIR}/JpegOcv.h
            ${CMAKE_CURRENT_SOURCE_DIR}/JpegPicture.h
    COMMENT "Building the FLM reader fuzzer")
  add_custom_target(FlmReaderFuzz ALL DEPENDS ${flm_fuzzer})
  find_program(CLIPSOURCE_FUZZ_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  set(flm_corpus ${CMAKE_CURRENT_BINARY_DIR}/flm-fuzz-corpus)
  set(flm_make ${CMAKE_CURRENT_SOURCE_DIR}/tests/make_flm.py)
  add_test(NAME FlmReaderFuzz
    COMMAND sh -c "rm -rf '${flm_corpus}' && mkdir -p '${flm_corpus}' && \
'${CLIPSOURCE_FUZZ_PYTHON}' '${flm_make}' '${flm_corpus}/a.flm' gray raw 8 4 3 numbers + \
'${flm_corpus}/b.flm' color raw 6 5 2 + '${flm_corpus}/c.flm' color jpeg 16 8 2 numbers + \
'${flm_corpus}/d.flm' gray jpeg 8 8 2 && \
rm -f '${flm_corpus}'/*.png && \
'${flm_fuzzer}' -max_total_time=10 -rss_limit_mb=2048 -max_len=8192 '${flm_corpus}'")
  set_tests_properties(FlmReaderFuzz PROPERTIES LABELS fuzz TIMEOUT 120)
endif()
