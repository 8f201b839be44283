# Build helpers shared by every deliverable.

# Adds every immediate sub-folder of the current folder that holds a
# CMakeLists.txt, in sorted order.
function(qvl_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Test sources that include CGAL, Eigen or Boost.Geometry, directly or through a
# header beside them, are compiled lighter (-O1, no debug information): those
# libraries are the tests' references, and their templates at -O2 with -g
# dominate a cold build. Benchmarks keep full optimisation, so that the
# reference is fair.
set(QVL_REFERENCE_INCLUDE "#include <(CGAL|Eigen|boost/geometry)/")
function(qvl_lighten_reference_sources target)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE)
    if(path MATCHES "\\.cpp$" AND EXISTS ${path})
      file(STRINGS ${path} reference REGEX "${QVL_REFERENCE_INCLUDE}" LIMIT_COUNT 1)
      if(NOT reference)
        get_filename_component(folder ${path} DIRECTORY)
        file(STRINGS ${path} locals REGEX "^#include \"[^\"/]+\"")
        foreach(local ${locals})
          string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${local}")
          if(EXISTS ${folder}/${header})
            file(STRINGS ${folder}/${header} reference REGEX "${QVL_REFERENCE_INCLUDE}" LIMIT_COUNT 1)
            if(reference)
              break()
            endif()
          endif()
        endforeach()
      endif()
      if(reference)
        set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-O1;-g0")
      endif()
    endif()
  endforeach()
endfunction()

# Every test source starts from a precompiled header of GoogleTest and the
# standard library, and a test that links Qt Widgets from one that also holds
# the Qt classes the tests and the plug-ins' headers use most: parsing them
# took half of a GUI test's compile time. A precompiled header serves only
# compilations with its own code-generation flags, so the tests take its -fPIC
# (Qt asks for it of most of them anyway) and, in optimised builds, its -O1: a
# test's own code is small, and what it exercises is compiled in the libraries
# with full optimisation.
function(qvl_test_flags target)
  target_compile_options(${target} PRIVATE -fPIC)
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

set(QVL_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstdio>
  <cstdlib> <cstring> <filesystem> <fstream> <functional> <iostream> <limits> <map> <memory>
  <mutex> <numeric> <optional> <set> <sstream> <string> <thread> <unordered_map> <utility>
  <vector>)
# oneTBB names a member "emit": its header comes before Qt's keyword macros.
set(QVL_QT_TEST_PCH_HEADERS
  <oneapi/tbb/profiling.h> <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDebug>
  <QtCore/QDir> <QtCore/QElapsedTimer> <QtCore/QEventLoop> <QtCore/QFile> <QtCore/QFileInfo>
  <QtCore/QHash> <QtCore/QList> <QtCore/QMap> <QtCore/QMutex> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QSettings> <QtCore/QString> <QtCore/QStringList>
  <QtCore/QTemporaryDir> <QtCore/QThread> <QtCore/QTimer> <QtCore/QUrl> <QtCore/QVariant>
  <QtCore/QVector> <QtGui/QColor> <QtGui/QIcon> <QtGui/QImage> <QtGui/QKeyEvent>
  <QtGui/QMouseEvent> <QtGui/QPainter> <QtGui/QPixmap> <QtGui/QScreen> <QtGui/QWheelEvent>
  <QtWidgets/QAction> <QtWidgets/QApplication> <QtWidgets/QBoxLayout> <QtWidgets/QCheckBox>
  <QtWidgets/QComboBox> <QtWidgets/QDialog> <QtWidgets/QDockWidget> <QtWidgets/QGroupBox>
  <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMainWindow> <QtWidgets/QMenu>
  <QtWidgets/QMenuBar> <QtWidgets/QMessageBox> <QtWidgets/QPushButton> <QtWidgets/QSlider>
  <QtWidgets/QSpinBox> <QtWidgets/QTableView> <QtWidgets/QToolBar> <QtWidgets/QToolButton>
  <QtWidgets/QTreeWidget> <QtWidgets/QWidget>)

function(qvl_make_test_pch name)
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  file(WRITE ${source}.in "// The precompiled header's own compilation unit.\n")
  configure_file(${source}.in ${source} COPYONLY)
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${ARGN})
  qvl_test_flags(${name})
endfunction()

# Whether target reaches the library wanted through what it links, directly or
# through the project's own libraries.
function(qvl_reaches target wanted result)
  string(MAKE_C_IDENTIFIER "QVL_REACHES_${target}_${wanted}" key)
  get_property(known GLOBAL PROPERTY ${key} SET)
  if(known)
    get_property(found GLOBAL PROPERTY ${key})
    set(${result} ${found} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY ${key} FALSE)
  set(found FALSE)
  set(libs)
  get_target_property(imported ${target} IMPORTED)
  get_target_property(type ${target} TYPE)
  if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND libs ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND libs ${interface})
  endif()
  foreach(lib ${libs})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    if(TARGET ${lib})
      get_target_property(lib_imported ${lib} IMPORTED)
      if(NOT lib_imported)
        qvl_reaches(${lib} ${wanted} below)
        if(below)
          set(found TRUE)
          break()
        endif()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ${key} ${found})
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Runs at the end of the top folder, when every library a test links exists.
function(qvl_choose_test_pch target)
  if(NOT TARGET QvlTestPch)
    qvl_make_test_pch(QvlTestPch)
    target_precompile_headers(QvlTestPch PRIVATE ${QVL_TEST_PCH_HEADERS})
  endif()
  set(pch QvlTestPch)
  if(TARGET Qt5::Widgets)
    qvl_reaches(${target} Qt5::Widgets widgets)
    if(widgets)
      if(NOT TARGET QvlQtTestPch)
        qvl_make_test_pch(QvlQtTestPch Qt5::Widgets)
        target_precompile_headers(QvlQtTestPch PRIVATE ${QVL_TEST_PCH_HEADERS}
                                  ${QVL_QT_TEST_PCH_HEADERS})
      endif()
      set(pch QvlQtTestPch)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# The libraries and plug-ins start from precompiled headers too: the standard
# library's most used headers, and for a target that reaches Qt Widgets the Qt
# classes that the plug-ins use most. Each header is made once, in a target
# of its own with the libraries' code-generation flags; CGAL's reference code
# for the tests and targets with C sources compile without.
set(QVL_LIB_PCH_HEADERS
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <map> <memory> <mutex>
  <set> <sstream> <string> <unordered_map> <utility> <vector>)
set(QVL_QT_LIB_PCH_HEADERS
  <oneapi/tbb/profiling.h> <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtCore/QTimer> <QtCore/QPointer> <QtCore/QList> <QtCore/QMap> <QtCore/QVector> <QtGui/QIcon>
  <QtGui/QPainter> <QtGui/QPixmap> <QtGui/QImage> <QtGui/QMouseEvent> <QtWidgets/QAction>
  <QtWidgets/QApplication> <QtWidgets/QBoxLayout> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
  <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QMenu> <QtWidgets/QPushButton>
  <QtWidgets/QToolButton> <QtWidgets/QWidget>)

function(qvl_make_lib_pch name)
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  file(WRITE ${source}.in "// The precompiled header's own compilation unit.\n")
  configure_file(${source}.in ${source} COPYONLY)
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${QVL_LIB_PCH_HEADERS})
endfunction()

# Every target made in folder and below it.
function(qvl_collect_targets folder result)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    qvl_collect_targets(${child} below)
    list(APPEND targets ${below})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Runs at the end of the top folder, when every target exists.
function(qvl_choose_lib_pchs)
  qvl_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(target MATCHES "Pch$|^CgalReference$")
      continue()
    endif()
    get_target_property(pch ${target} PRECOMPILE_HEADERS)
    get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(sources ${target} SOURCES)
    if(pch OR reuse OR NOT sources)
      continue()
    endif()
    set(cxx FALSE)
    set(other FALSE)
    foreach(source ${sources})
      if(source MATCHES "\\.(c|m)$")
        set(other TRUE)
      elseif(source MATCHES "\\.(cpp|cc|cxx)$")
        set(cxx TRUE)
      endif()
    endforeach()
    if(other OR NOT cxx)
      continue()
    endif()
    set(chosen QvlLibPch)
    if(TARGET Qt5::Widgets)
      qvl_reaches(${target} Qt5::Widgets widgets)
      if(widgets)
        set(chosen QvlQtLibPch)
      endif()
    endif()
    if(NOT TARGET ${chosen})
      if(chosen STREQUAL QvlQtLibPch)
        qvl_make_lib_pch(QvlQtLibPch Qt5::Widgets)
        target_precompile_headers(QvlQtLibPch PRIVATE ${QVL_QT_LIB_PCH_HEADERS})
      else()
        qvl_make_lib_pch(QvlLibPch)
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${chosen})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qvl_choose_lib_pchs)

# The seconds that the longest tests take in the plain build's test run on
# two cores (the others take less than 20). CTest starts the tests of a run
# the longest first by these where it has no times of its own from an
# earlier run in the same build folder, as in a fresh one: on few cores a long
# test that starts late holds the run's end while the other cores have
# nothing left to do. Under AddressSanitizer the same ones are the longest.
# A comma-locale run takes what its test takes.
set(QVL_TEST_SECONDS
  IntakePanelEndToEndTests.StartEndToEnd=160 IntakePanelEndToEndTests.FileMenuEndToEnd=85 ShellFrameTests=100
  InclusionScanTests=90 FirstStartTests=42 FacetMathTests=42 SharpnessPanelTests=33 ClipPanelTests=25 surfaceTest=25
  DisparityPanelTests=23 SharedSessionPanelTests=21)

# The test programs that run as several tests, one for each of the suites
# named (Program.Suite) and one for the rest of the program's cases (Program):
# suites that take minutes each, which on few cores would otherwise hold one
# core through all of them in a row.
set(QVL_TEST_PARTS IntakePanelEndToEndTests=StartEndToEnd,FileMenuEndToEnd)

# Registers one run of the program of qvl_add_test, which calls it and whose
# variables it reads, as the test `test` in the environment held by the
# variable `environment`, the program's arguments after those two.
function(qvl_add_test_run test environment)
  add_test(NAME ${test}
           COMMAND sh -c "run=$(mktemp -d \"$0/run-XXXXXX\") && TEST_TMPDIR=\"$run/\" XDG_CACHE_HOME=\"$run/cache\" exec \"$@\""
                   ${scratch} ${program} ${ARGN}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${${environment}}" TIMEOUT ${timeout})
  string(REPLACE "CommaLocale" "" measured ${test})
  foreach(entry ${QVL_TEST_SECONDS})
    if(entry MATCHES "^([^=]+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL measured)
      set_tests_properties(${test} PROPERTIES COST ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(T_LABELS)
    set_tests_properties(${test} PROPERTIES LABELS "${T_LABELS}")
  endif()
  set_property(GLOBAL APPEND PROPERTY QVL_TEST_RUNS_${name} ${test})
endfunction()

# Registers the program of qvl_add_test, which calls it, as the test `test`,
# or as one test for each of its parts in QVL_TEST_PARTS and one for the rest.
function(qvl_add_test_runs test environment)
  set(suites)
  foreach(entry ${QVL_TEST_PARTS})
    if(entry MATCHES "^${name}=(.+)$")
      string(REPLACE "," ";" suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT suites)
    qvl_add_test_run(${test} ${environment})
    return()
  endif()
  set(rest)
  foreach(suite ${suites})
    qvl_add_test_run(${test}.${suite} ${environment} --gtest_filter=${suite}.*)
    list(APPEND rest ${suite}.*)
  endforeach()
  list(JOIN rest ":" rest)
  qvl_add_test_run(${test} ${environment} --gtest_filter=-${rest})
endfunction()

# qvl_add_test(Name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [XVFB] [SCREEN] [COMMA_LOCALE])
# One GoogleTest executable, registered with CTest under its own name (or in
# parts, QVL_TEST_PARTS).
# SCREEN: the test reads pixels back from the X screen, where the window of
# another test running at the same time could cover its own; it runs on an X
# server of its own (scripts/with-own-display), beside the other tests.
# COMMA_LOCALE: the program runs a second time, as NameCommaLocale, under a
# user's locale whose decimal separator is a comma (de_DE.UTF-8, taken from
# the environment before the tests start), where every number it reads or
# writes must still be the C library's "C" text.
function(qvl_add_test name)
  cmake_parse_arguments(T "XVFB;SCREEN;COMMA_LOCALE" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL qvl_lighten_reference_sources [[${name}]])")
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads ${T_LIBS})
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL qvl_choose_test_pch [[${name}]])")
  qvl_test_flags(${name})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${QVL_BIN_DIR}")
  # Scratch files stay inside this build folder, so that builds of other
  # checkouts running the same tests at once never share them; each run of a
  # test gets a folder of its own there, so that copies of one test started
  # at the same time never share them either. What the test's own process
  # writes into the user's cache folder (the log folder, where libraries log
  # by default) goes to that folder too.
  set(scratch ${CMAKE_BINARY_DIR}/tests/scratch/${name})
  file(MAKE_DIRECTORY ${scratch})
  set(program $<TARGET_FILE:${name}>)
  if(T_SCREEN)
    set(program ${CMAKE_SOURCE_DIR}/scripts/with-own-display ${program})
  endif()
  set(env "QVL_BIN_DIR=${QVL_BIN_DIR};QVL_SOURCE_DIR=${CMAKE_SOURCE_DIR};QVL_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
  list(APPEND env ${T_ENV})
  # A sanitized build runs several times slower; its test run scales the
  # programs' own limits by FACETDESK_TEST_TIME_SCALE, and ctest's with it.
  set(timeout 600)
  if(FACETDESK_SANITIZE)
    set(timeout 2400)
  endif()
  qvl_add_test_runs(${name} env)
  if(T_COMMA_LOCALE)
    target_link_libraries(${name} PRIVATE QvlTestUserLocale)
    set(comma_env ${env} LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 LOCPATH=${CMAKE_BINARY_DIR}/tests/locales
                  QVL_TEST_COMMA_LOCALE=1)
    get_property(plain GLOBAL PROPERTY QVL_TEST_RUNS_${name})
    qvl_add_test_runs(${name}CommaLocale comma_env)
    get_property(runs GLOBAL PROPERTY QVL_TEST_RUNS_${name})
    list(REMOVE_ITEM runs ${plain})
    set_tests_properties(${runs} PROPERTIES FIXTURES_REQUIRED CommaLocale)
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL qvl_label_program_test [[${name}]])")
endfunction()

# Runs at the end of a test's folder, after its add_dependencies: a test that
# starts the real program (it depends on FacetDesk) runs it with every
# plug-in and library the build makes, so its target builds them all, and it
# carries the label "program" (its comma-locale run too), by which the
# AddressSanitizer stage of the test run picks the tests that start the
# program.
function(qvl_label_program_test name)
  get_target_property(deps ${name} MANUALLY_ADDED_DEPENDENCIES)
  if(deps AND "FacetDesk" IN_LIST deps)
    add_dependencies(${name} FacetDeskProgram)
    get_property(runs GLOBAL PROPERTY QVL_TEST_RUNS_${name})
    set_property(TEST ${runs} APPEND PROPERTY LABELS program)
  endif()
endfunction()

# FacetDeskProgram: the program as its tests install it, every library,
# plug-in and tool in bin/. Runs at the end of the top folder, when every
# target exists.
function(qvl_add_program_target)
  qvl_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(parts)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    elseif(type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY)$")
      get_target_property(dir ${target} LIBRARY_OUTPUT_DIRECTORY)
    else()
      continue()
    endif()
    if(dir STREQUAL QVL_BIN_DIR OR dir MATCHES "^${QVL_PLUGIN_DIR}(/|$)")
      list(APPEND parts ${target})
    endif()
  endforeach()
  add_custom_target(FacetDeskProgram)
  if(parts)
    add_dependencies(FacetDeskProgram ${parts})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qvl_add_program_target)

# qvl_add_benchmark(Name SOURCES ... [LIBS ...])
# Benchmarks are left out of the default build, which the tests run from; the
# target "benchmarks" builds them all.
function(qvl_add_benchmark name)
  if(NOT FACETDESK_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${B_SOURCES})
  add_dependencies(benchmarks ${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark Threads::Threads ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks
                                           BUILD_RPATH "${QVL_BIN_DIR}")
endfunction()

# qvl_embed_manifest(Target manifest.xml)
# Puts the manifest into the non-allocated ELF section .qvl_plugcfg of a
# module, where the component manager reads it without loading the module,
# and has the build refuse a manifest that the manager would refuse.
function(qvl_embed_manifest target manifest)
  get_filename_component(manifest ${manifest} ABSOLUTE)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${target}_plugcfg.S)
  file(WRITE ${asm}.in
    "  .section .qvl_plugcfg,\"\",@progbits\n  .incbin \"${manifest}\"\n  .section .note.GNU-stack,\"\",@progbits\n")
  configure_file(${asm}.in ${asm} COPYONLY)
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${manifest} LANGUAGE ASM)
  target_sources(${target} PRIVATE ${asm})
  if(TARGET QvlManifestCheck)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest.checked)
    add_custom_command(OUTPUT ${stamp}
      COMMAND QvlManifestCheck ${manifest}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${manifest} QvlManifestCheck
      COMMENT "Checking manifest of ${target}")
    add_custom_target(${target}_manifest_check DEPENDS ${stamp})
    add_dependencies(${target} ${target}_manifest_check)
  endif()
endfunction()

# qvl_add_plugin(Name SOURCES ... MANIFEST manifest.xml [LIBS ...] [FOLDER sub] [OUTPUT_DIR dir]
#                [EXPORT_MAP version-script] [LINKABLE])
# A plug-in: a MODULE library Name.qvllib that exports only GetExport and
# carries its manifest in the non-allocated ELF section .qvl_plugcfg, where
# the component manager reads it without loading the library. EXPORT_MAP
# replaces cmake/plugin.map for the rare plug-in that also has plain exports
# linked by name; it must still export GetExport. LINKABLE makes such a
# plug-in a shared library with the soname Name.qvllib, which another
# plug-in links: the dynamic loader then holds one copy of it, whether the
# component manager or the other plug-in's dependency loads it first.
function(qvl_add_plugin name)
  cmake_parse_arguments(P "LINKABLE" "MANIFEST;FOLDER;OUTPUT_DIR;EXPORT_MAP" "SOURCES;LIBS" ${ARGN})
  if(NOT P_EXPORT_MAP)
    set(P_EXPORT_MAP ${CMAKE_SOURCE_DIR}/cmake/plugin.map)
  endif()
  get_filename_component(P_EXPORT_MAP ${P_EXPORT_MAP} ABSOLUTE)
  if(NOT P_MANIFEST)
    message(FATAL_ERROR "qvl_add_plugin(${name}): MANIFEST is required")
  endif()
  if(P_LINKABLE)
    set(kind SHARED)
  else()
    set(kind MODULE)
  endif()
  add_library(${name} ${kind} ${P_SOURCES} ${QVL_MODULE_ENTRY})
  qvl_embed_manifest(${name} ${P_MANIFEST})
  target_link_libraries(${name} PRIVATE QvlSdk ${P_LIBS})
  if(P_OUTPUT_DIR)
    set(out ${P_OUTPUT_DIR})
  else()
    set(out ${QVL_PLUGIN_DIR})
    if(P_FOLDER)
      set(out ${QVL_PLUGIN_DIR}/${P_FOLDER})
    endif()
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".qvllib"
    LIBRARY_OUTPUT_DIRECTORY ${out}
    BUILD_RPATH "$ORIGIN;$ORIGIN/..;$ORIGIN/../..;${QVL_BIN_DIR}"
    LINK_DEPENDS ${P_EXPORT_MAP})
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${P_EXPORT_MAP}
    -Wl,--exclude-libs,ALL -Wl,--undefined=GetExport -Wl,--no-undefined)
endfunction()

# qvl_add_fuzzer(Name SOURCES file... [FLAGS compiler-and-linker-args...] [DEPENDS files-or-targets...]
#                [SEED shell-command] [OPTIONS libfuzzer-options...] [LABELS label...] [ENV VAR=value...])
# Builds ${CMAKE_BINARY_DIR}/tests/Name with clang's libFuzzer and sanitizers
# from the few sources it needs (a sanitized gcc build cannot be linked into
# it) and adds a test that fuzzes for a bounded time. SEED fills the corpus
# folder, named @CORPUS@ in the command, before the run. FLAGS that start with
# -I, -D or -isystem go to the compiler, -f to both, the others to the link.
# Each source is compiled on its own, in a job slot through the compiler cache, with the
# headers it reads as dependencies; line tables are all that the sanitizers'
# reports need of the debug information, whose full form costs a sixth more.
function(qvl_add_fuzzer name)
  if(NOT QVL_FUZZ_CXX)
    return()
  endif()
  cmake_parse_arguments(FZ "" "SEED" "SOURCES;FLAGS;DEPENDS;OPTIONS;LABELS;ENV" ${ARGN})
  set(fuzz_flags -std=c++17 -gline-tables-only -O1 -fsanitize=fuzzer,address,undefined)
  set(compile_flags)
  set(link_flags)
  # "-isystem dir" comes as two items: the folder goes with its option.
  set(compile_next FALSE)
  foreach(flag ${FZ_FLAGS})
    if(compile_next)
      list(APPEND compile_flags ${flag})
      set(compile_next FALSE)
    elseif(flag STREQUAL "-isystem" OR flag STREQUAL "-include")
      list(APPEND compile_flags ${flag})
      set(compile_next TRUE)
    elseif(flag MATCHES "^-(I|D|isystem)")
      list(APPEND compile_flags ${flag})
    elseif(flag MATCHES "^-f")
      list(APPEND compile_flags ${flag})
      list(APPEND link_flags ${flag})
    else()
      list(APPEND link_flags ${flag})
    endif()
  endforeach()
  set(fuzzer ${CMAKE_BINARY_DIR}/tests/${name})
  set(objects)
  set(index 0)
  foreach(source ${FZ_SOURCES})
    get_filename_component(base ${source} NAME_WE)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir/${index}-${base}.o)
    math(EXPR index "${index} + 1")
    add_custom_command(OUTPUT ${object}
      COMMAND ${QVL_COMPILE_LAUNCHER} ${QVL_FUZZ_CXX} ${fuzz_flags} ${compile_flags} -MD -MF ${object}.d
              -c ${source} -o ${object}
      DEPENDS ${source} ${FZ_DEPENDS}
      DEPFILE ${object}.d
      COMMENT "Compiling ${base} for ${name} with libFuzzer"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  add_custom_command(OUTPUT ${fuzzer}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
    COMMAND ${QVL_JOB_SLOT} ${QVL_FUZZ_CXX} ${fuzz_flags} ${objects} ${link_flags} -o ${fuzzer}
    DEPENDS ${objects} ${FZ_DEPENDS}
    COMMENT "Linking ${name} with libFuzzer"
    VERBATIM)
  add_custom_target(${name}Build ALL DEPENDS ${fuzzer})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  set(seed "true")
  if(FZ_SEED)
    string(REPLACE "@CORPUS@" "${corpus}" seed "${FZ_SEED}")
  endif()
  string(JOIN " " options -max_total_time=10 -rss_limit_mb=2048 ${FZ_OPTIONS})
  add_test(NAME ${name}
    COMMAND sh -c "rm -rf '${corpus}' && mkdir -p '${corpus}' && ${seed} && '${fuzzer}' ${options} '${corpus}'")
  if(NOT FZ_LABELS)
    set(FZ_LABELS fuzz)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${FZ_LABELS}" TIMEOUT 120)
  if(FZ_ENV)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${FZ_ENV}")
  endif()
endfunction()
