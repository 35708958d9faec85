# Helpers shared by every module folder.

# ---- What a clean build costs ----
# Most of a clean build is the compiler reading the same headers again for every source and
# generating the same inline code again (GoogleTest's in every test source, Qt's in every window
# source). The helpers below compile each target's sources in batches (a unity build): one
# compiler run a batch, which roughly thirds the compile time of a target. The sources of a batch
# share one translation unit, so two sources of a target that define the same name in anonymous
# namespaces cannot be batched together: cmake/unity_apart.cmake lists the sources compiled apart.
# -DPOS_UNITY=OFF builds every source alone (as an editor or a single-file check sees it).
#
# Precompiled headers (GoogleTest and the standard library for the tests, Qt Widgets for the Qt
# code, each compiled once and shared with REUSE_FROM by every target compiled alike) are there
# to measure with -DPOS_PCH=ON, and off: on top of the batches they saved nothing measurable,
# and with them g++ 12 reports false -Warray-bounds warnings from inlined std::string code.
option(POS_UNITY "Compile each target's sources in batches (unity build)" ON)
set(POS_UNITY_BATCH 8 CACHE STRING "Sources in one batch of a unity build")
option(POS_PCH "Precompile the headers shared by the tests and by the Qt code" OFF)
include(${CMAKE_CURRENT_LIST_DIR}/unity_apart.cmake)
# pos_unity_group(TARGET SOURCE ...): sources of TARGET kept out of its ordinary batches that can
# still share one batch (cmake/unity_groups.cmake, written by tools/dev/plan-unity-groups.py).
function(pos_unity_group target)
  get_property(k GLOBAL PROPERTY POS_UNITY_GROUP_COUNT_${target})
  if(NOT k)
    set(k 0)
  endif()
  foreach(src ${ARGN})
    set_property(GLOBAL PROPERTY POS_UNITY_GROUP_OF_${target}_${src} ${k})
  endforeach()
  math(EXPR k "${k} + 1")
  set_property(GLOBAL PROPERTY POS_UNITY_GROUP_COUNT_${target} ${k})
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/unity_groups.cmake)

set(pos_pch_std <algorithm> <array> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread>
    <vector>)
set(pos_pch_qt <QApplication> <QDialog> <QEvent> <QFont> <QImage> <QKeyEvent> <QLabel> <QLineEdit>
    <QMouseEvent> <QPainter> <QPalette> <QPixmap> <QPushButton> <QString> <QTimer> <QVBoxLayout> <QWidget>)
# The precompiled header of each kind: its headers, and what its owner links to be compiled like
# the targets that reuse it (a precompiled header serves only sources compiled with the same flags
# and definitions: Qt's targets have -fPIC and Qt's definitions; GoogleTest stays out of the
# programs' own code).
set(pos_pch_tests_headers <gtest/gtest.h> ${pos_pch_std})
set(pos_pch_tests_links GTest::gtest Threads::Threads)
set(pos_pch_qt_tests_headers <gtest/gtest.h> ${pos_pch_std} ${pos_pch_qt})
set(pos_pch_qt_tests_links GTest::gtest Threads::Threads Qt6::Widgets)
set(pos_pch_qt_headers ${pos_pch_std} ${pos_pch_qt})
set(pos_pch_qt_links Threads::Threads Qt6::Widgets)

# The target that owns the precompiled header of `kind`: an object library of one empty source,
# made when the first target of that kind asks for it.
function(pos_pch_owner kind out)
  set(owner pos_pch_${kind})
  if(NOT TARGET ${owner})
    set(anchor ${PROJECT_BINARY_DIR}/pch/${kind}.cpp)
    file(CONFIGURE OUTPUT ${anchor} CONTENT "// The anchor of the ${kind} precompiled header.\n")
    add_library(${owner} OBJECT ${anchor})
    target_link_libraries(${owner} PRIVATE ${pos_pch_${kind}_links})
    target_precompile_headers(${owner} PRIVATE ${pos_pch_${kind}_headers})
    set_target_properties(${owner} PROPERTIES UNITY_BUILD OFF)
  endif()
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

# Whether `deps` (targets, with the pos_add_library ones followed down) reach Qt Widgets
# ("widgets"), another part of Qt only ("other"), or no Qt ("").
function(pos_qt_use out)
  set(use "")
  set(todo ${ARGN})
  set(seen "")
  while(todo)
    list(POP_FRONT todo dep)
    if(dep IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${dep})
    if(dep STREQUAL "Qt6::Widgets")
      set(use widgets)
    elseif(dep MATCHES "^Qt6::" AND NOT use)
      set(use other)
    endif()
    get_property(below GLOBAL PROPERTY POS_LIBRARY_DEPS_${dep})
    list(APPEND todo ${below})
  endwhile()
  set(${out} "${use}" PARENT_SCOPE)
endfunction()

# The batches of a unity build, written here rather than by CMake's UNITY_BUILD: CMake's batch
# files include each source by its absolute path, so that a checkout in another folder (CI's
# fresh clone) compiles other text and ccache finds nothing of an earlier build. These include
# each source by its path below the repository root, on the include path of every target. The
# C++ sources of the target in their order, POS_UNITY_BATCH a batch; the sources listed in
# cmake/unity_apart.cmake (all the target's with ALL_APART) go into the batches of their groups
# (cmake/unity_groups.cmake) or, in none, are compiled alone, as are those generated in the build
# folder.
function(pos_unity_batches name)
  cmake_parse_arguments(ARG "ALL_APART" "" "" ${ARGN})
  get_target_property(srcs ${name} SOURCES)
  if(ARG_ALL_APART)
    get_target_property(alone ${name} POS_SOURCES_ALONE)
    if(alone)
      set(srcs ${alone})
    endif()
  endif()
  set(kept "")
  set(batch "")
  set(files "")
  set(n 0)
  set(groups_used "")
  foreach(src ${srcs})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    get_source_file_property(generated ${abs} GENERATED)
    string(FIND "${abs}" "${PROJECT_BINARY_DIR}/" in_build)
    if(NOT abs MATCHES "\\.cpp$" OR rel MATCHES "^\\.\\./" OR generated OR in_build EQUAL 0)
      list(APPEND kept ${src})
      continue()
    endif()
    if(ARG_ALL_APART OR rel IN_LIST pos_unity_apart)
      get_property(group GLOBAL PROPERTY POS_UNITY_GROUP_OF_${name}_${rel})
      if("${group}" STREQUAL "")
        list(APPEND kept ${src})
      else()
        string(APPEND group_${group} "#include \"${rel}\"\n")
        list(APPEND groups_used ${group})
      endif()
      continue()
    endif()
    string(APPEND batch "#include \"${rel}\"\n")
    math(EXPR n "${n} + 1")
    list(LENGTH files done)
    if(n EQUAL POS_UNITY_BATCH)
      set(file ${CMAKE_CURRENT_BINARY_DIR}/pos_unity/${name}_${done}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "// Generated: a batch of ${name}'s sources.\n${batch}")
      list(APPEND files ${file})
      set(batch "")
      set(n 0)
    endif()
  endforeach()
  if(n GREATER 0)
    list(LENGTH files done)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/pos_unity/${name}_${done}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "// Generated: a batch of ${name}'s sources.\n${batch}")
    list(APPEND files ${file})
  endif()
  list(REMOVE_DUPLICATES groups_used)
  foreach(group ${groups_used})
    set(file ${CMAKE_CURRENT_BINARY_DIR}/pos_unity/${name}_group${group}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "// Generated: a group of ${name}'s sources kept apart.\n${group_${group}}")
    list(APPEND files ${file})
  endforeach()
  if(NOT ARG_ALL_APART)
    set_property(TARGET ${name} PROPERTY POS_SOURCES_ALONE ${srcs})
  endif()
  set_property(TARGET ${name} PROPERTY SOURCES ${kept} ${files})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# pos_compile_alone(TARGET): every source of the target kept out of the ordinary batches, for a
# target whose sources' helpers would clash in them; they share the batches of their groups.
function(pos_compile_alone name)
  if(POS_UNITY)
    pos_unity_batches(${name} ALL_APART)
  endif()
endfunction()

# pos_build_cost(TARGET [TESTS] [DEPS ...]): the remedies above for one target; TESTS for a
# GoogleTest program, DEPS what it links (to tell a Qt target). Call it in the folder that made
# the target.
function(pos_build_cost name)
  cmake_parse_arguments(ARG "TESTS" "" "DEPS" ${ARGN})
  if(POS_UNITY)
    pos_unity_batches(${name})
  endif()
  if(NOT POS_PCH)
    return()
  endif()
  pos_qt_use(qt ${ARG_DEPS})
  if(qt STREQUAL "other")
    return()  # too few such sources to be worth a kind of their own
  endif()
  if(ARG_TESTS AND qt)
    pos_pch_owner(qt_tests owner)
  elseif(ARG_TESTS)
    pos_pch_owner(tests owner)
  elseif(qt)
    pos_pch_owner(qt owner)
  else()
    return()  # the programs' own code without Qt: little to share
  endif()
  target_precompile_headers(${name} REUSE_FROM ${owner})
endfunction()

# pos_add_library(NAME [DEPS ...]) builds the module library from the *.cpp files beside the
# CMakeLists (not those under tests/ or the program folders), with the repository root on the
# include path so that headers are included as "module/file.h".
function(pos_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set_property(GLOBAL APPEND PROPERTY POS_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY POS_LIBRARY_DIR_${name} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY POS_LIBRARY_DEPS_${name} ${ARG_DEPS})
  if(NOT srcs)
    # A module whose code has not been written yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  pos_build_cost(${name} DEPS ${ARG_DEPS})
endfunction()

# ---- How the tests share the processors ----
# Most of a test's time is waiting (a program's start, a server's tick, a peer's answer, a timer
# of the code under test, a window drawn): an end-to-end test on the X server keeps a core busy
# about a fifth of its time, and most unit test programs less (their cases wait on serial lines,
# sockets and timers). The test command (tools/run-tests.sh) runs CTest with
# POS_TEST_SLOTS_PER_CORE slots a core (-j cores x slots): a test takes one slot, and the cases of
# a program that computes all the time (COMPUTES: most of its time is the processor's, measured
# by running its cases) take a whole core's slots (CTest's PROCESSORS), so that the cores stay busy
# while the other tests wait and are never asked for much more than they have. The time limits
# allow for the waits grown longer on such a loaded machine; they only stop a test that hangs.
set(POS_TEST_SLOTS_PER_CORE 3 CACHE STRING "CTest slots a core (-j cores x slots); a computing test takes them all")

# pos_add_tests(NAME [DEPS ...] [LABEL unit|e2e] [DIR folder ...] [COMPUTES]) builds every tests/*.cpp of the
# module (or of the folders named) into one GoogleTest program and registers its cases with CTest. In an optimised build the test program's
# own sources are compiled without optimisation (-O0): generating optimised code for the long test
# bodies that GoogleTest's macros expand to is most of a clean build, and buys nothing (the code
# under test keeps the build's optimisation; -Og took a tenth more to compile them). Their debug
# information is line tables only (-g1): a failing assertion names its file and line itself, a backtrace needs no more, and full debug information
# of the test bodies cost about 40 % of their compile time. The target unit_tests builds every unit test program (and
# what they start). End-to-end tests (LABEL e2e) start real programs and run in the normal build
# only. The sanitizer build runs the unit test programs of everything that takes outside bytes
# (peers' frames, files, serial lines, records): the target sanitized_tests builds them and
# sanitized_tests.txt lists each program with its folder, one line each, for running each program
# once. NO_SANITIZER leaves a program out of it: the Qt window side, which takes the engine's
# requests and a person's touches and costs a third of a sanitizer build. ONE_PROCESS_SUITES names
# test suites whose cases share what they start (e.g. a started site): each runs as one CTest
# test of the suite's name, its cases in one process (a failing case is named in its output).
# ONE_PROCESS_GROUPS does so for suites that share from suite to suite: each entry
# "Name=SuiteA,SuiteB" runs as one CTest test Name, the suites' cases in one process.
add_custom_target(unit_tests)
add_custom_target(sanitized_tests)
function(pos_add_tests name)
  cmake_parse_arguments(ARG "NO_SANITIZER;COMPUTES" "LABEL" "DEPS;DIR;ONE_PROCESS_SUITES;ONE_PROCESS_GROUPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR tests)
  endif()
  set(srcs "")
  foreach(dir ${ARG_DIR})
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${dir_srcs})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0> $<$<CONFIG:RelWithDebInfo>:-g1>)
  pos_build_cost(${name} TESTS DEPS ${ARG_DEPS})
  if(ARG_LABEL STREQUAL "unit")
    add_dependencies(unit_tests ${name})
    if(NOT ARG_NO_SANITIZER)
      add_dependencies(sanitized_tests ${name})
      # A program whose cases compute all the time heads the list: the run starts it first, and
      # the others, which mostly wait, take their turns beside it instead of after it.
      get_property(lines GLOBAL PROPERTY POS_SANITIZED_TEST_LINES)
      set(line "$<TARGET_FILE:${name}>\t${CMAKE_CURRENT_BINARY_DIR}")
      if(ARG_COMPUTES)
        list(PREPEND lines "${line}")
      else()
        list(APPEND lines "${line}")
      endif()
      set_property(GLOBAL PROPERTY POS_SANITIZED_TEST_LINES "${lines}")
    endif()
  endif()
  # With no timings of an earlier run (a fresh build), the end-to-end tests start before the
  # short unit tests, which fill the cores at the end instead of leaving a long test for last.
  if(ARG_LABEL STREQUAL "e2e")
    set(case_timeout 900)
    set(group_timeout 3600)
    set(case_cost 100)
  else()
    set(case_timeout 300)
    set(group_timeout 1800)
    set(case_cost 0)
  endif()
  if(ARG_COMPUTES)
    set(slots ${POS_TEST_SLOTS_PER_CORE})
  else()
    set(slots 1)
  endif()
  set(per_case_filter "")
  set(groups "")
  foreach(suite ${ARG_ONE_PROCESS_SUITES})
    list(APPEND groups "${suite}=${suite}")
  endforeach()
  list(APPEND groups ${ARG_ONE_PROCESS_GROUPS})
  foreach(group ${groups})
    string(REGEX REPLACE "=.*" "" group_name "${group}")
    string(REGEX REPLACE "^[^=]*=" "" suites "${group}")
    string(REPLACE "," ";" suites "${suites}")
    set(group_filter "")
    foreach(suite ${suites})
      list(APPEND group_filter "${suite}.*")
    endforeach()
    list(APPEND per_case_filter ${group_filter})
    list(JOIN group_filter ":" group_filter)
    add_test(NAME ${group_name} COMMAND ${name} --gtest_filter=${group_filter})
    # A high cost starts these long tests first when CTest has no timings yet (a fresh build),
    # so that they do not run alone at the end.
    set_tests_properties(${group_name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${group_timeout} COST 1000
                         PROCESSORS ${slots} ENVIRONMENT "POS_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}")
  endforeach()
  if(per_case_filter)
    list(JOIN per_case_filter ":" per_case_filter)
    set(per_case_filter TEST_FILTER "-${per_case_filter}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    ${per_case_filter}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${case_timeout} PROCESSORS ${slots} COST ${case_cost}
               ENVIRONMENT "POS_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# pos_add_layering_check() writes the libraries with their folders and direct dependencies to
# layering.txt and adds a test that fails when the dependencies form a cycle or when a library's
# sources include a header of a library that is not below it (cmake/check_layering.cmake).
function(pos_add_layering_check)
  get_property(libs GLOBAL PROPERTY POS_LIBRARIES)
  set(text "")
  foreach(lib ${libs})
    get_property(dir GLOBAL PROPERTY POS_LIBRARY_DIR_${lib})
    get_property(deps GLOBAL PROPERTY POS_LIBRARY_DEPS_${lib})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    string(REPLACE ";" " " deps "${deps}")
    string(APPEND text "${lib} ${rel} ${deps}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layering.txt "${text}")
  add_test(NAME Layering.LibrariesIncludeOnlyLibrariesBelowThem
           COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/layering.txt
                   -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_layering.cmake)
  # The check itself, on small trees that break the layering: each must fail.
  set(expect_upward_include "low/low.h \\(library low\\) includes high/high.h of library high, which is not below it")
  set(expect_cycle "dependency cycle: a links itself")
  foreach(bad upward_include cycle)
    set(fixture ${PROJECT_SOURCE_DIR}/cmake/layering_fixtures/${bad})
    add_test(NAME Layering.RefusesA_${bad}
             COMMAND ${CMAKE_COMMAND} -DMANIFEST=${fixture}/layering.txt -DSOURCE_DIR=${fixture}
                     -P ${PROJECT_SOURCE_DIR}/cmake/check_layering.cmake)
    set_tests_properties(Layering.RefusesA_${bad} PROPERTIES PASS_REGULAR_EXPRESSION "${expect_${bad}}")
  endforeach()
  # The rooms of the shared code, the terminal and the file server counted by the developers' script: no include
  # arrow runs against their order.
  find_package(Python3 COMPONENTS Interpreter QUIET)
  if(Python3_Interpreter_FOUND)
    add_test(NAME Layering.NoIncludeRunsUpTheRoomsOfTheTerminalAndTheFileServer
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/dev/upward-includes.py common terminal fileserver)
    set_tests_properties(Layering.NoIncludeRunsUpTheRoomsOfTheTerminalAndTheFileServer PROPERTIES LABELS unit)
  endif()
  set_tests_properties(Layering.LibrariesIncludeOnlyLibrariesBelowThem Layering.RefusesA_upward_include
                       Layering.RefusesA_cycle PROPERTIES LABELS unit)
endfunction()

# pos_write_sanitized_tests_list() writes sanitized_tests.txt (see pos_add_tests); called once all
# modules are added.
function(pos_write_sanitized_tests_list)
  get_property(lines GLOBAL PROPERTY POS_SANITIZED_TEST_LINES)
  string(REPLACE ";" "\n" text "${lines}")
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/sanitized_tests.txt CONTENT "${text}\n")
endfunction()
