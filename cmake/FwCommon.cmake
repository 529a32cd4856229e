# FW_ONLY: when set, a ;-list of folder names (tsge;tsdb;fw;app...). Only those
# library, program and test folders are configured; handy to build one piece alone.
set(FW_ONLY "" CACHE STRING "Configure only these folders (empty: all)")

# True when FW_ONLY is empty or names one of the components of PATH.
function(fw_selected path out)
  if(NOT FW_ONLY)
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "/" ";" parts "${path}")
  foreach(p ${parts})
    if(p IN_LIST FW_ONLY)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Adds every direct sub-folder of DIR that holds a CMakeLists.txt, in name order.
function(fw_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    fw_selected(${child} sel)
    if(sel AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# fw_platform_library(name SOURCES ... [LIBS ...])
# One shared library per platform library, as on the original platform, so that
# one process-wide registry is shared by the host and every module.
function(fw_platform_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if("${A_LIBS};${A_PRIVATE_LIBS}" MATCHES "\\$<")
    message(FATAL_ERROR "${name}: link the libraries it needs by name; a library that "
                        "may be missing is not a dependency the code can rely on")
  endif()
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  fw_declare_library(${name} ${CMAKE_CURRENT_SOURCE_DIR} platform ${A_LIBS} ${A_PRIVATE_LIBS})
endfunction()

# Records a library for the include check (cmake/CheckIncludes.cmake): its folder,
# kind (platform or fw) and the libraries it declares.
function(fw_declare_library name folder kind)
  set_property(GLOBAL APPEND PROPERTY FW_DECLARED_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY FW_DECLARED_${name} "${folder}|${kind}|${ARGN}")
endfunction()

# Writes the include check's manifest and its test (label build), which also
# holds the folders of fw/ to their floors; called once every library is defined.
function(fw_add_include_check)
  get_property(libs GLOBAL PROPERTY FW_DECLARED_LIBRARIES)
  set(text "")
  foreach(l ${libs})
    get_property(d GLOBAL PROPERTY FW_DECLARED_${l})
    string(REPLACE ";" "|" d "${d}")
    string(APPEND text "${l}|${d}\n")
  endforeach()
  set(manifest ${PROJECT_BINARY_DIR}/include_check_manifest.txt)
  file(WRITE ${manifest} "${text}")
  list(JOIN FW_ABOVE_CORE "|" above)
  add_test(NAME build.includes_match_declared_libraries
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DROOT=${PROJECT_SOURCE_DIR} -DABOVE_CORE=${above}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  set_tests_properties(build.includes_match_declared_libraries PROPERTIES LABELS build)
endfunction()

# Programs built with the sanitizers run several times slower than the plain build:
# their tests get limits this many times longer.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(FW_TEST_TIME_SCALE 4)
else()
  set(FW_TEST_TIME_SCALE 1)
endif()

# fw_test(name LABELS l1 [l2...] SOURCES ... LIBS ...)
# A GoogleTest program; every test case in it is a ctest test carrying LABELS.
function(fw_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} fw_test_support GTest::gtest GTest::gtest_main)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  math(EXPR A_TIMEOUT "${A_TIMEOUT} * ${FW_TEST_TIME_SCALE}")
  # Listing the tests of a sanitized binary on a loaded machine can take longer than
  # the 5 s default, which fails the whole run before any test starts.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${A_LABELS}" TIMEOUT ${A_TIMEOUT})
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/FwSubsystem.cmake)
