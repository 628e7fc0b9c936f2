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
