# Shared build settings and the one-library-per-folder convention.

# voxtrel_sanitizer_options: the instrumentation alone, which JUCE's sources share with ours;
# voxtrel_options adds our warnings (errors under VOXTREL_WERROR), for our sources only.
add_library(voxtrel_sanitizer_options INTERFACE)
add_library(voxtrel_options INTERFACE)
target_link_libraries(voxtrel_options INTERFACE voxtrel_sanitizer_options)
target_compile_options(voxtrel_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(VOXTREL_WERROR)
    target_compile_options(voxtrel_options INTERFACE -Werror)
endif()
if(VOXTREL_FUZZ)
    # Coverage instrumentation for every engine library; the fuzz targets add the libFuzzer driver.
    target_compile_options(voxtrel_sanitizer_options INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(voxtrel_sanitizer_options INTERFACE -fsanitize=address,undefined)
elseif(VOXTREL_TSAN)
    # ThreadSanitizer cannot be combined with AddressSanitizer: its own build folder (preset "tsan").
    if(VOXTREL_SANITIZE)
        message(FATAL_ERROR "VOXTREL_TSAN and VOXTREL_SANITIZE exclude each other")
    endif()
    target_compile_options(voxtrel_sanitizer_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer -O1)
    target_link_options(voxtrel_sanitizer_options INTERFACE -fsanitize=thread)
elseif(VOXTREL_SANITIZE)
    target_compile_options(voxtrel_sanitizer_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(voxtrel_sanitizer_options INTERFACE -fsanitize=address,undefined)
endif()

# Libraries whose tests start threads. Their tests carry the ctest label "threads", and the target
# voxtrel_threaded_tests builds them: ./test runs them again under ThreadSanitizer.
set(VOXTREL_THREADED_LIBRARIES engine_foundation engine_score engine_voice_model engine_synthesis_stages
    engine_synthesis engine_voice document editor_settings)

# voxtrel_add_library(<target> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [TEST_DEPS <targets>...]
#                     [GUI_TESTS])
#
# Builds every *.cpp of the calling folder into one static library named <target>;
# every *.cpp in its tests/ folder becomes the test executable <target>_tests.
# A library that uses JUCE lists voxtrel_juce (cmake/VoxtrelJuce.cmake) in DEPS, never a juce:: module.
# Test executables link the shared test support engine_testing (engine/testing), whose DataFolders.h
# says where the data lives: the source tree's resources, each folder's tests/data and the real-world
# fixtures. The definitions VOXTREL_TEST_DATA_DIR, VOXTREL_SHARED_FIXTURES and VOXTREL_ONNXRUNTIME_LIBRARY
# remain for tests written before it.
# GUI_TESTS: the tests open windows. They link the GUI test support editor_testing (editor/testing)
# and its main instead of gtest's, which fails every test when no display can be opened; they carry
# the ctest label "gui", run one at a time (the display's keyboard focus is one), and belong to
# voxtrel_threaded_tests: JUCE runs threads, so ./test runs them under ThreadSanitizer too.
# Every test runs in the environment that cmake/test-environment gives it (voxtrel_test_environment).
function(voxtrel_add_library name)
    cmake_parse_arguments(ARG "GUI_TESTS" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} PUBLIC voxtrel_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    else()
        # Header-only so far.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE voxtrel_options ${ARG_DEPS})
    endif()

    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    if(VOXTREL_BUILD_TESTS AND tests)
        add_executable(${name}_tests ${tests})
        set(test_support)
        if(NOT name STREQUAL engine_testing AND EXISTS "${PROJECT_SOURCE_DIR}/engine/testing/CMakeLists.txt")
            set(test_support engine_testing)
        endif()
        if(ARG_GUI_TESTS)
            if(NOT name STREQUAL editor_testing)
                list(APPEND test_support editor_testing)
            endif()
            list(APPEND test_support editor_testing_main)
        else()
            list(APPEND test_support GTest::gtest_main)
        endif()
        target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} ${test_support}
            GTest::gtest GTest::gmock)
        voxtrel_test_environment(${name}_tests)
        target_compile_definitions(${name}_tests PRIVATE
            VOXTREL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
            VOXTREL_SHARED_FIXTURES="${VOXTREL_SHARED_FIXTURES}"
            VOXTREL_ONNXRUNTIME_LIBRARY="${VOXTREL_ONNXRUNTIME_LIBRARY}")
        if(ARG_GUI_TESTS)
            # One display serves all: tests that take its keyboard focus in turn, never together.
            gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS gui RESOURCE_LOCK display)
            set_property(GLOBAL APPEND PROPERTY VOXTREL_THREADED_TEST_TARGETS ${name}_tests)
        elseif(name IN_LIST VOXTREL_THREADED_LIBRARIES)
            gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 120 PROPERTIES LABELS threads)
            set_property(GLOBAL APPEND PROPERTY VOXTREL_THREADED_TEST_TARGETS ${name}_tests)
        else()
            gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 120)
        endif()
    endif()
endfunction()

# voxtrel_test_environment(<test executable>)
#
# ctest (and gtest's test discovery) start the executable through cmake/test-environment: HOME,
# XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_DOCUMENTS_DIR in a fresh folder under ${TMPDIR:-/tmp},
# removed afterwards, and LANG=C, so that no test reads or writes the real user's settings.
function(voxtrel_test_environment target)
    set_target_properties(${target} PROPERTIES
        CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/test-environment")
endfunction()
