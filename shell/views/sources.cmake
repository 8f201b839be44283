# The data views (their object, OpenGL widget, render core, rendering cache,
# locking overlay, camera and viewport) and the tab and view states, compiled
# into ShellFrameCore.
find_package(Qt5 REQUIRED COMPONENTS OpenGL Test)
find_package(OpenGL REQUIRED)
find_package(OpenSceneGraph REQUIRED COMPONENTS osg osgUtil osgViewer)

set(SHELL_VIEWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataViewDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataViewContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataViewLayerMessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataViewWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataViewRender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataViewInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataViewDrops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RenderingLayersCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LockingOverlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimpleCamera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimpleViewport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OSGCameraRTI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tabs/DataViewState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tabs/ViewTabState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tabs/DataViewLocation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tabs/StateSupport.cpp)
target_link_libraries(ShellFrameCore PUBLIC Qt5::OpenGL OpenGL::GL ${OPENSCENEGRAPH_LIBRARIES})

set(SHELL_VIEWS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ViewStateTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DataViewTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ViewRenderTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ViewInputTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ViewDropTests.cpp)

# What the views' tests need beside the shell: the value types, the JSON
# codec, the image stacks and the stereo output plug-ins they load.
function(shell_views_wire_tests)
  target_sources(ShellFrame PRIVATE ${CMAKE_SOURCE_DIR}/shell/views/ViewStateExports.cpp)
  if(NOT TARGET ShellFrameTests)
    return()
  endif()
  target_link_libraries(ShellFrameTests PRIVATE CoreTypesObjects JsonCodecCore Qt5::Test)
  target_include_directories(ShellFrameTests PRIVATE ${CMAKE_SOURCE_DIR}/shell/views/tests)
target_link_libraries(ShellFrameTests PRIVATE StereoTestSupport ServicesTestSupport)
  if(TARGET FramePileObjects)
    target_link_libraries(ShellFrameTests PRIVATE FramePileObjects)
    target_compile_definitions(ShellFrameTests PRIVATE SHELL_VIEWS_HAVE_FRAME_PILES=1)
  endif()
  if(TARGET DualOut AND TARGET DualModeSwitch)
    add_dependencies(ShellFrameTests DualOut DualModeSwitch)
  endif()
endfunction()
cmake_language(DEFER CALL shell_views_wire_tests)

# Frame time of a view beside a bare textured-quad program.
if(TARGET DualOut AND TARGET DualModeSwitch)
  qvl_add_benchmark(ViewsBenchmark
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ViewsBenchmark.cpp
    LIBS ShellFrameCore CoreTypesObjects JsonCodecCore Qt5::OpenGL Qt5::Test OpenGL::GL GTest::gtest ${CMAKE_DL_LIBS})
  if(TARGET ViewsBenchmark)
    if(TARGET FramePileObjects)
      target_link_libraries(ViewsBenchmark PRIVATE FramePileObjects)
      target_compile_definitions(ViewsBenchmark PRIVATE SHELL_VIEWS_HAVE_FRAME_PILES=1)
    endif()
    target_include_directories(ViewsBenchmark PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
target_link_libraries(ViewsBenchmark PRIVATE StereoTestSupport ServicesTestSupport)
    set_target_properties(ViewsBenchmark PROPERTIES AUTOMOC ON)
    add_dependencies(ViewsBenchmark DualOut DualModeSwitch)
  endif()
endif()
