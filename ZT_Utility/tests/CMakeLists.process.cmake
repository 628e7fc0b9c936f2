# Tests that need a process of their own: the error handler ends the daemon by a termination request.
if(ZT_BUILD_TESTS)
  add_executable(zt_error_handler_probe ${CMAKE_CURRENT_LIST_DIR}/process/ErrorHandlerProbe.cpp)
  target_link_libraries(zt_error_handler_probe PRIVATE ZT_Utility Poco::Net)

  zt_add_gtest(zt_utility_process_tests LABEL process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/process/ErrorHandlerProcessTest.cpp
    LIBS ZT_Utility ZtTest::Database)
  add_dependencies(zt_utility_process_tests zt_error_handler_probe)

  # The unit tests name the network and TLS exception types the error handler spares.
  target_link_libraries(zt_utility_tests PRIVATE Poco::Net Poco::NetSSL)
endif()
