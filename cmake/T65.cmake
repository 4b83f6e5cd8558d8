# Helpers shared by every folder.

# t65_resources(target file...) compiles resource scripts into a table linked
# into the target; the platform's FindResourceW/LoadStringW read it.
function(t65_resources target)
  set(outputs)
  foreach(script ${ARGN})
    get_filename_component(abs ${script} ABSOLUTE)
    get_filename_component(name ${script} NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_res.cpp)
    # Files the script takes in (pictures, FILE data) are inputs too; the
    # script itself is read again when it changes, so new names are seen.
    get_filename_component(dir ${abs} DIRECTORY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${abs})
    set(inputs)
    file(STRINGS ${abs} lines REGEX "^[ \t]*(ICON|BITMAP)[ \t]|FILE[ \t]+\"|^#include[ \t]+\"")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*(ICON|BITMAP)[ \t]+[0-9A-Za-z_]+[ \t]+\"([^\"]+)\"")
        list(APPEND inputs ${dir}/${CMAKE_MATCH_2})
      elseif(line MATCHES "^#include[ \t]+\"([^\"]+)\"")
        list(APPEND inputs ${dir}/${CMAKE_MATCH_1})
      elseif(line MATCHES "FILE[ \t]+\"([^\"]+)\"")
        list(APPEND inputs ${dir}/${CMAKE_MATCH_1})
      endif()
    endforeach()
    add_custom_command(OUTPUT ${out}
      COMMAND t65rc ${abs} ${out}
      DEPENDS t65rc ${abs} ${inputs}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      COMMENT "Compiling resources ${script}")
    list(APPEND outputs ${out})
  endforeach()
  target_sources(${target} PRIVATE ${outputs})
endfunction()

# t65_driver_library(target) places a deliverable library in drivers/ under its
# own name (T65NTUI.so and so on), as the spooler and engine load it by name.
function(t65_driver_library target)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${T65_DRIVER_DIR}
    BUILD_RPATH "$ORIGIN/../lib"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# t65_test(name SOURCES ... LIBS ...) builds one GoogleTest program, linked
# with the tests' support library (tests/support), and lets CTest discover
# its cases.
function(t65_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} t65testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # A state directory inside the build for every test that sets none of its
  # own, so that no test reaches the user's printers, spooler or windows;
  # windows stay headless on a desktop too.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "T65_BUILD_DIR=${CMAKE_BINARY_DIR}"
               ENVIRONMENT_MODIFICATION "T65_HOME=set:${CMAKE_BINARY_DIR}/test-home;T65_DISPLAY=set:none")
endfunction()
