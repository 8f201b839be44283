# The view tabs: tabs area, view tabs, the grid of view cells, drag-and-drop
# records and the linked data view builder; compiled into ShellFrame.
find_package(Qt5 REQUIRED COMPONENTS OpenGL)
target_link_libraries(ShellFrameCore PUBLIC Qt5::OpenGL)
set(SHELL_TABS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CustomSplitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DragDropData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DragDropDataFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkedDataViewBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MultiViewWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewPanelWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewTabUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewTabsArea.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewTabsAreaDrops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewWidget.cpp)
set(SHELL_TABS_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/TestViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ViewCellsTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ViewTabTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ViewTabsAreaTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FileDropTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LinkedBuilderTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DragDropRecordTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RealViewTabTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ViewUtilsTests.cpp)
# The tabs' tests wire the real serializer, data server registry and loader
# aggregator in-process.
set(SHELL_TABS_TEST_LIBS JsonCodecCore StorageHostsCore CaseFileCore IntakeHubCore CoreTypesObjects Qt5::Test)
find_package(Qt5 REQUIRED COMPONENTS Test)

qvl_add_benchmark(ViewTabsBenchmark
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ViewTabsBenchmark.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/TestViews.cpp
  LIBS ShellFrameCore CoreTypesObjects CoreValues JsonCodecCore Qt5::Widgets Qt5::OpenGL DataTestSupport)
