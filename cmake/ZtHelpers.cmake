# zt_add_gtest(<name> LABEL <label> SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable and registers each of its tests with ctest under the label.
function(zt_add_gtest name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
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
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300
    DISCOVERY_TIMEOUT 60)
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
  foreach(kind unit peer)
    if(${kind}_tests)
      set(libs ${ARG_LIBS})
      if(kind STREQUAL "peer")
        list(APPEND libs ${ARG_PEER_LIBS})
      endif()
      zt_add_gtest(${${kind}} LABEL ${kind} SOURCES ${${kind}_tests} ${ARG_SOURCES} LIBS ${libs})
      if(ARG_INCLUDES)
        target_include_directories(${${kind}} PRIVATE ${ARG_INCLUDES})
      endif()
    endif()
  endforeach()
endfunction()
