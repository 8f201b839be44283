# The data view layers, compiled into ShellFrame beside the main frame.
set(SHELL_LAYERS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BaseDataViewLayerState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LayerStateFactories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseDataViewLayerImpl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleImageLayerImpl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureDataViewLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StereoPictureDataViewLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoStreamDataViewLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoDataViewLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DummyViewLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataViewLayerFactory.cpp)
set(SHELL_LAYERS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/LayerTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LayerViewTests.cpp)
# The image utilities' and the image pool's interfaces (headers only).
target_include_directories(ShellFrameCore PUBLIC ${CMAKE_SOURCE_DIR}/data/PictureKit/include
                                                 ${CMAKE_SOURCE_DIR}/data/BufferPool/include)
# The layer tests run on the real image utilities, frame piles and JSON
# serializer; the test program is defined after this file is read.
function(shell_layers_link_tests)
  if(TARGET ShellFrameTests)
    target_link_libraries(ShellFrameTests PUBLIC PictureKitObjects FramePileObjects CoreTypesObjects JsonCodecCore
                          ClipSourceObjects PictureDataObjects BufferPoolCore DataTestSupport)
  endif()
endfunction()
cmake_language(DEFER CALL shell_layers_link_tests)
