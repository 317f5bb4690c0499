# Test executables: every <name>_test.cpp below a tests folder becomes one
# GoogleTest executable whose tests carry the module's CTest label.
# A cross build compiles GoogleTest for its target from Debian's sources
# (libgtest-dev ships them in /usr/src/googletest); its warnings are its own.
if(CMAKE_CROSSCOMPILING)
  # The emulator's prefix is made once, before any test program is listed:
  # test programs started at once must not each start making it.
  set(wine_prefix_made ${CMAKE_BINARY_DIR}/wine-prefix/system.reg)
  add_custom_command(OUTPUT ${wine_prefix_made}
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot.exe --init
    COMMENT "Making the Wine prefix of the tests" VERBATIM)
  # Its windows are left unmanaged: with no window manager on the tests'
  # displays, Wine would wait for one at each window shown or hidden.
  set(wine_windows_unmanaged ${CMAKE_BINARY_DIR}/wine-prefix/windows-unmanaged)
  add_custom_command(OUTPUT ${wine_windows_unmanaged}
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} reg.exe add "HKCU\\Software\\Wine\\X11 Driver"
            /v Managed /d N /f
    COMMAND ${CMAKE_COMMAND} -E touch ${wine_windows_unmanaged}
    DEPENDS ${wine_prefix_made}
    COMMENT "Leaving the Wine prefix's windows unmanaged" VERBATIM)
  add_custom_target(wine_prefix DEPENDS ${wine_prefix_made} ${wine_windows_unmanaged})
  find_program(TELVORANT_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine REQUIRED)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(library gtest gtest_main gmock gmock_main)
    target_compile_options(${library} PRIVATE -Wno-error)
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# telvorant_tests(LABEL <module> LIBS <targets...> [ALONE <regex>])
# Under Wine each test program gets a display of its own (cmake/own-display),
# so that window tests run at once do not take each other's keyboard focus.
# ALONE: the tests of the files whose names match run with no other test
# beside them, in a Wine server of their own: Wine's taskbar lives on the
# display of the program that started it, and goes when that display ends.
function(telvorant_tests)
  cmake_parse_arguments(T "" "LABEL;ALONE" "LIBS" ${ARGN})
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${test_sources})
    get_filename_component(name ${source} NAME_WE)
    # Tests of a real UART through the tty's ioctls, and those named *_linux
    # (fork, tmpfs, FIFOs), run on Linux only; those named *_windows (what
    # only the system's own calls do) on Windows only.
    if(WIN32 AND name MATCHES "tty|_linux_test$")
      continue()
    endif()
    if(NOT WIN32 AND name MATCHES "_windows_test$")
      continue()
    endif()
    set(alone FALSE)
    if(T_ALONE AND name MATCHES "${T_ALONE}")
      set(alone TRUE)
    endif()
    set(target ${T_LABEL}_${name})
    add_executable(${target} ${source})
    if(CMAKE_CROSSCOMPILING)
      add_dependencies(${target} wine_prefix)
      # Every program, windows or not: the first program that reaches the
      # desktop starts Wine's desktop process, and one started with no
      # display lives on broken, failing the window tests that follow it.
      set(fresh_server)
      if(alone)
        set(fresh_server --fresh-server ${CMAKE_BINARY_DIR}/wine-prefix ${TELVORANT_WINESERVER})
      endif()
      set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
                   ${PROJECT_SOURCE_DIR}/cmake/own-display ${fresh_server}
                   ${CMAKE_CROSSCOMPILING_EMULATOR})
    endif()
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
    if(alone)
      list(APPEND lock RUN_SERIAL TRUE)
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
