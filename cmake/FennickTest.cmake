# One way to register a test, so every test runs in the same fixed
# environment: a time zone that is not UTC (Auckland's local date differs from
# the UTC date for half of every day), a UTF-8 C locale, and a temporary HOME
# and app-data folder made fresh for each test process.
#
# The shared test main sets these itself, from the definitions below, so a
# test binary started by hand runs exactly as under ctest (and
# gtest_discover_tests cannot carry a list-valued ENVIRONMENT anyway).
include(GoogleTest)
find_package(GTest REQUIRED)

add_library(fennick_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
target_include_directories(fennick_test_main PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(fennick_test_main PUBLIC GTest::gtest GTest::gmock)
target_compile_definitions(fennick_test_main PRIVATE
    FENNICK_TEST_TZ="Pacific/Auckland"
    FENNICK_TEST_LOCALE="C.UTF-8"
    FENNICK_TEST_FONT_DIR="${FENNICK_FONT_DIR}"
    FENNICK_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")

# The same main with a QCoreApplication (organisation "belrino", application
# "Fennick") for tests of the Qt layers.
add_library(fennick_qt_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
target_include_directories(fennick_qt_test_main PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(fennick_qt_test_main PUBLIC GTest::gtest GTest::gmock Qt6::Core Qt6::Test)
get_target_property(test_definitions fennick_test_main COMPILE_DEFINITIONS)
target_compile_definitions(fennick_qt_test_main PRIVATE ${test_definitions} FENNICK_TEST_QT_CORE)

# And with a QApplication on the offscreen platform for widget tests.
add_library(fennick_gui_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
target_include_directories(fennick_gui_test_main PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(fennick_gui_test_main PUBLIC GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test)
target_compile_definitions(fennick_gui_test_main PRIVATE ${test_definitions} FENNICK_TEST_QT_GUI)

# fennick_add_test(name SOURCES a.cpp... LIBS lib... LABELS unit|gui|integration|windows [QT|GUI])
function(fennick_add_test name)
    cmake_parse_arguments(ARG "QT;GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE fennick_gui_test_main ${ARG_LIBS})
    elseif(ARG_QT)
        target_link_libraries(${name} PRIVATE fennick_qt_test_main ${ARG_LIBS})
    else()
        target_link_libraries(${name} PRIVATE fennick_test_main ${ARG_LIBS})
    endif()
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 300)
endfunction()
