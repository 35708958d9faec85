# Helpers shared by every module folder.
#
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
endfunction()

# pos_add_tests(NAME [DEPS ...] [LABEL unit|e2e]) builds every tests/*.cpp of the module into one
# GoogleTest program and registers its cases with CTest. Unit tests run in the sanitizer build too;
# end-to-end tests (LABEL e2e) start real programs and run in the normal build only.
function(pos_add_tests name)
  cmake_parse_arguments(ARG "" "LABEL;DIR" "DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR tests)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300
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
  set_tests_properties(Layering.LibrariesIncludeOnlyLibrariesBelowThem Layering.RefusesA_upward_include
                       Layering.RefusesA_cycle PROPERTIES LABELS unit)
endfunction()
