# The export texts and the quillon-calc binary, which the tests run as a user would.
find_package(nlohmann_json 3.10 REQUIRED)

add_executable(export_test export_test.cpp)
target_link_libraries(export_test PRIVATE calc nlohmann_json::nlohmann_json GTest::gtest_main)
gtest_discover_tests(export_test DISCOVERY_MODE PRE_TEST)

add_executable(cli_test cli_test.cpp)
target_link_libraries(cli_test PRIVATE calc nlohmann_json::nlohmann_json GTest::gtest_main)
target_compile_definitions(cli_test PRIVATE QUILLON_CALC_PATH="$<TARGET_FILE:quillon-calc>"
                                            QUILLON_VERSION="${PROJECT_VERSION}"
                                            QUILLON_TEST_HEADERS="${CMAKE_CURRENT_SOURCE_DIR}/headers"
                                            QUILLON_TEST_CODE="${CMAKE_CURRENT_SOURCE_DIR}/code"
                                            QUILLON_CXX_COMPILER="${CMAKE_CXX_COMPILER}")
add_dependencies(cli_test quillon-calc)
gtest_discover_tests(cli_test DISCOVERY_MODE PRE_TEST)

# Every exit code and its message, in both languages.
add_executable(cli_exitcode_test cli_exitcode_test.cpp)
target_link_libraries(cli_exitcode_test PRIVATE GTest::gtest_main)
target_compile_definitions(cli_exitcode_test PRIVATE QUILLON_CALC_PATH="$<TARGET_FILE:quillon-calc>")
add_dependencies(cli_exitcode_test quillon-calc)
gtest_discover_tests(cli_exitcode_test DISCOVERY_MODE PRE_TEST)
