# Test executables: every <name>_test.cpp below a tests folder becomes one
# GoogleTest executable whose tests carry the module's CTest label.
find_package(GTest REQUIRED)
include(GoogleTest)

# telvorant_tests(LABEL <module> LIBS <targets...>)
function(telvorant_tests)
  cmake_parse_arguments(T "" "LABEL" "LIBS" ${ARGN})
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${test_sources})
    get_filename_component(name ${source} NAME_WE)
    set(target ${T_LABEL}_${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${T_LIBS} test_main GTest::gtest GTest::gmock)
    # Tests of the real serial port come from files named *tty*; they share
    # one UART and must not run at the same time. Their names start "tty." so
    # that `ctest -E tty` leaves them out.
    set(lock)
    set(prefix)
    if(name MATCHES "tty")
      set(lock RESOURCE_LOCK serial_tty)
      set(prefix "tty.")
    endif()
    # The tests' main gives each program a home of its own (tests/test_main.cpp).
    gtest_discover_tests(${target}
      TEST_PREFIX "${prefix}"
      PROPERTIES LABELS ${T_LABEL} ${lock}
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()

# telvorant_library(<module> LIBS <targets...> [EXCLUDE <files...>]): the
# module's static library from every source file in its folder tree but the
# excluded ones (a program's main, say).
function(telvorant_library module)
  cmake_parse_arguments(L "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${module} STATIC ${sources})
  target_link_libraries(${module} PUBLIC ${L_LIBS})
endfunction()
