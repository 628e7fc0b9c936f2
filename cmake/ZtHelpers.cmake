# zt_add_gtest(<name> LABEL <label> [TIMEOUT <seconds>] SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable and registers it with ctest under the label; a process test may take TIMEOUT
# seconds (300 by default).
#
# Loading the instrumented shared libraries costs a test process 0.2-0.65 s, more than most unit tests take, so
# the tests of a unit or peer executable run together in a few processes: ctest runs the executable as
# <name>.<i>of<n>, one test per shard of GoogleTest's own sharding (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX), with
# about ZT_GTEST_CASES_PER_SHARD test definitions in each (ZT_GTEST_PEER_CASES_PER_SHARD for peer tests, which wait
# for their peers far longer), so that ctest -j still spreads them over the cores. A
# failing case names itself in the shard's output ("[  FAILED  ] Suite.Case"); run one case alone with the
# executable and --gtest_filter. Process tests start the daemon and its peers, take seconds each and expect a
# process (and network namespace) of their own: ctest runs each of them on its own, as <Suite>.<Case>.
set(ZT_GTEST_CASES_PER_SHARD 25 CACHE STRING "Test definitions per ctest shard of a unit test executable")
set(ZT_GTEST_PEER_CASES_PER_SHARD 8 CACHE STRING "Test definitions per ctest shard of a peer test executable")

# Sets <out> to the number of TEST, TEST_F and TEST_P definitions in the given sources.
function(zt_count_gtest_definitions out)
  set(count 0)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$" OR NOT EXISTS "${path}")
      continue()
    endif()
    file(STRINGS "${path}" definitions REGEX "^[ \t]*(TEST|TEST_F|TEST_P)[ \t]*\\(")
    list(LENGTH definitions found)
    math(EXPR count "${count} + ${found}")
  endforeach()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

function(zt_add_gtest name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ZT_BUILD_TESTS)
    return()
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    ZT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_LABEL STREQUAL "process")
    # A parameterised case is named <prefix>/<Suite>.<Case>/<name>, without the "  # GetParam() = ..." that
    # GoogleTest lists after it: ctest reads the times of earlier runs back by a name up to its first space, so a
    # name with spaces never found its time and the longest of the process tests started among the last.
    gtest_discover_tests(${name}
      PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
      DISCOVERY_TIMEOUT 60
      NO_PRETTY_VALUES)
    return()
  endif()
  zt_count_gtest_definitions(definitions ${ARG_SOURCES})
  set(per_shard ${ZT_GTEST_CASES_PER_SHARD})
  if(ARG_LABEL STREQUAL "peer")
    set(per_shard ${ZT_GTEST_PEER_CASES_PER_SHARD})
  endif()
  math(EXPR shards "(${definitions} + ${per_shard} - 1) / ${per_shard}")
  if(shards LESS 1)
    set(shards 1)
  elseif(shards GREATER 16)
    set(shards 16)
  endif()
  foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${name}.${shard}of${shards} COMMAND ${name})
    set_tests_properties(${name}.${shard}of${shards} PROPERTIES
      LABELS ${ARG_LABEL} TIMEOUT 600
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# zt_add_unit_and_peer_gtests(<unit name> <peer name> TESTS <files...> [PEER_REGEX <regex>] [SOURCES <files...>]
#                             [INCLUDES <directories...>] [LIBS <targets...>] [PEER_LIBS <targets...>])
# Splits the test files in two GoogleTest executables: those that drive an outside peer (their names match
# PEER_REGEX, by default "PeerTest.cpp" at the end) form <peer name>, labelled peer; the others form <unit name>,
# labelled unit. Both are built with SOURCES, INCLUDES and LIBS; the peer executable also links PEER_LIBS. An
# executable without test files is not made.
function(zt_add_unit_and_peer_gtests unit peer)
  cmake_parse_arguments(ARG "" "PEER_REGEX" "TESTS;SOURCES;INCLUDES;LIBS;PEER_LIBS" ${ARGN})
  if(NOT ZT_BUILD_TESTS)
    return()
  endif()
  if(NOT ARG_PEER_REGEX)
    set(ARG_PEER_REGEX "PeerTest\\.cpp$")
  endif()
  set(peer_tests ${ARG_TESTS})
  list(FILTER peer_tests INCLUDE REGEX "${ARG_PEER_REGEX}")
  set(unit_tests ${ARG_TESTS})
  list(FILTER unit_tests EXCLUDE REGEX "${ARG_PEER_REGEX}")
  # Helper sources that both executables need are compiled once, into an object library that both link.
  set(shared_sources ${ARG_SOURCES})
  set(shared_libs)
  if(ARG_SOURCES AND unit_tests AND peer_tests)
    set(shared_sources)
    set(shared_libs ${unit}_helpers)
    add_library(${unit}_helpers OBJECT ${ARG_SOURCES})
    target_link_libraries(${unit}_helpers PUBLIC ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
    target_compile_definitions(${unit}_helpers PRIVATE
      ZT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      ZT_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(ARG_INCLUDES)
      target_include_directories(${unit}_helpers PRIVATE ${ARG_INCLUDES})
    endif()
  endif()
  foreach(kind unit peer)
    if(${kind}_tests)
      set(libs ${ARG_LIBS} ${shared_libs})
      if(kind STREQUAL "peer")
        list(APPEND libs ${ARG_PEER_LIBS})
      endif()
      zt_add_gtest(${${kind}} LABEL ${kind} SOURCES ${${kind}_tests} ${shared_sources} LIBS ${libs})
      if(ARG_INCLUDES)
        target_include_directories(${${kind}} PRIVATE ${ARG_INCLUDES})
      endif()
    endif()
  endforeach()
endfunction()

# Precompiled headers. Most sources include the same standard headers, the same POCO headers and, in the tests,
# GoogleTest; parsing them again for every object was about half the test build's compile time. zt_precompile_headers()
# runs once, after every target is declared, and gives each C++ target a header precompiled for its kind. A kind is
# what changes the compiler's view of those headers: position-independent code for libraries or for executables,
# whether POCO's compile definitions are seen, and whether GoogleTest is linked. One small target per kind builds the
# precompiled header, and every target of that kind reuses it, so it is compiled a few times per build, not once per
# target. The headers listed here are system headers only: touching a project header still rebuilds just its users.
option(ZT_PCH "Precompile the standard, POCO and GoogleTest headers that most sources include" ON)

set(ZT_PCH_STD_HEADERS
  <algorithm> <atomic> <chrono> <cstdint> <cstdlib> <cstring> <fstream> <functional> <iostream> <map> <memory>
  <mutex> <set> <sstream> <stdexcept> <string> <thread> <vector>)
set(ZT_PCH_POCO_HEADERS
  <Poco/AutoPtr.h> <Poco/Data/Session.h> <Poco/Data/Statement.h> <Poco/DateTime.h> <Poco/Exception.h> <Poco/File.h>
  <Poco/Mutex.h> <Poco/NotificationQueue.h> <Poco/NumberParser.h> <Poco/String.h> <Poco/Thread.h>
  <Poco/Timestamp.h>)
set(ZT_PCH_POCO_LIBS Poco::Foundation)
set(ZT_PCH_GTEST_HEADERS <gtest/gtest.h>)

# Collects into <out> the build-system targets declared in <dir> and below it.
function(zt_collect_targets out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zt_collect_targets(sub_targets ${sub})
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Sets <out> to the targets <target> links, directly or through the interfaces of what it links; with PRIVATE_TOO
# also what the targets of this project that it links link privately (what a program loads at run time).
function(zt_linked_closure out target)
  set(private_too OFF)
  if(ARGV2 STREQUAL "PRIVATE_TOO")
    set(private_too ON)
  endif()
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(type ${current} TYPE)
    get_target_property(imported ${current} IMPORTED)
    set(links)
    if(type STREQUAL "INTERFACE_LIBRARY" OR (NOT current STREQUAL target AND (imported OR NOT private_too)))
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      # $<LINK_ONLY:x> and similar wrappers still name a linked target.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link} AND NOT link IN_LIST seen)
        get_target_property(aliased ${link} ALIASED_TARGET)
        if(aliased)
          list(APPEND seen ${link})
          set(link ${aliased})
        endif()
        if(NOT link IN_LIST seen)
          list(APPEND seen ${link})
          list(APPEND pending ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(zt_precompile_headers)
  if(NOT ZT_PCH)
    return()
  endif()
  zt_collect_targets(targets ${CMAKE_SOURCE_DIR})
  set(kinds)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    zt_linked_closure(linked ${target})
    if(type STREQUAL "EXECUTABLE")
      set(kind exe)
    else()
      set(kind lib)
    endif()
    set(headers ${ZT_PCH_STD_HEADERS})
    set(libs)
    # Imported POCO and GoogleTest targets carry the definitions their headers are compiled with.
    if("Poco::Foundation" IN_LIST linked)
      string(APPEND kind "_poco")
      list(APPEND headers ${ZT_PCH_POCO_HEADERS})
      list(APPEND libs ${ZT_PCH_POCO_LIBS})
    endif()
    if("GTest::gtest" IN_LIST linked OR "GTest::GTest" IN_LIST linked)
      string(APPEND kind "_gtest")
      list(APPEND headers ${ZT_PCH_GTEST_HEADERS})
      list(APPEND libs GTest::gtest)
    endif()
    set(owner zt_pch_${kind})
    if(NOT kind IN_LIST kinds)
      list(APPEND kinds ${kind})
      set(source ${CMAKE_BINARY_DIR}/zt_pch/${kind}.cpp)
      if(type STREQUAL "EXECUTABLE")
        file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
        add_executable(${owner} ${source})
      else()
        file(CONFIGURE OUTPUT ${source} CONTENT "// Compiled only to build the precompiled header.\n")
        add_library(${owner} STATIC ${source})
      endif()
      target_link_libraries(${owner} PRIVATE ${libs})
      target_precompile_headers(${owner} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endforeach()
endfunction()

# Coverage for the fuzz stages. A sanitized build with clang compiles every library with libFuzzer's coverage
# instrumentation (the counters and comparison hooks, without libFuzzer itself): the fuzz stages then link their
# targets against the libraries of this build instead of compiling some 250 of the libraries' sources a second
# time. In the tests and the daemon nothing collects the
# coverage: the sanitizer runtime's empty hooks answer. Executables stay uninstrumented. Runs after
# zt_precompile_headers(), so that a library's precompiled header is compiled with the same instrumentation.
option(ZT_FUZZ_COVERAGE "Instrument the libraries of a sanitized clang build for the fuzz stages" ON)

function(zt_instrument_libraries_for_fuzzing)
  if(NOT ZT_FUZZ_COVERAGE OR NOT ZT_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  zt_collect_targets(targets ${CMAKE_SOURCE_DIR})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endforeach()
endfunction()
