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
    # Only clang (this build's compiler) reports the panels' unused interface pointers.
    target_compile_options(voxtrel_options INTERFACE -Wno-unused-private-field)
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
set(VOXTREL_THREADED_LIBRARIES engine_foundation engine_score engine_voicemodel engine_stages
    engine_synthesis engine_voice services_diagnostics document songtrack editor_settings
    standalone_audio standalone_tracks standalone_testing services_web services_reporting standalone_app)

# Every test has a ctest timeout, by its label, so that a hang fails with the test's name long before
# CI's own limit: 600 s for the few that run a whole program over real data ("long": the voice made
# again, real songs rendered, the dictionaries regenerated, an installation), 120 s for the rest,
# those that open windows ("gui") or start threads ("threads") among them. ThreadSanitizer runs code
# several times slower, so its build gives each test three times as long.
set(VOXTREL_TEST_TIMEOUT_gui 120)
set(VOXTREL_TEST_TIMEOUT_threads 120)
set(VOXTREL_TEST_TIMEOUT_long 600)
set(VOXTREL_TEST_TIMEOUT_default 120)

# voxtrel_test_timeout(<variable> <label>|default): the timeout in seconds of a test with that label.
function(voxtrel_test_timeout variable label)
    set(seconds ${VOXTREL_TEST_TIMEOUT_${label}})
    if(NOT seconds)
        message(FATAL_ERROR "voxtrel_test_timeout: no timeout for the label ${label}")
    endif()
    if(VOXTREL_TSAN)
        math(EXPR seconds "${seconds} * 3")
    endif()
    set(${variable} ${seconds} PARENT_SCOPE)
endfunction()

# voxtrel_discover_tests(<test executable> [LABEL <label>] [PROPERTIES <properties>...]): its gtest
# cases as ctest tests, with the label (none: the default) and its timeout.
function(voxtrel_discover_tests target)
    cmake_parse_arguments(ARG "" "LABEL" "PROPERTIES" ${ARGN})
    if(ARG_LABEL)
        voxtrel_test_timeout(seconds ${ARG_LABEL})
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
            PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${seconds} ${ARG_PROPERTIES})
    else()
        voxtrel_test_timeout(seconds default)
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${seconds} ${ARG_PROPERTIES})
    endif()
endfunction()

# voxtrel_include_root(<target> <scope> [FILES <files>...])
#
# Gives <target> an include folder of its own, ${PROJECT_BINARY_DIR}/include/<target>, in which only the
# calling folder (or only the listed files of it) appears under its path from the source root, so that
# "engine/foundation/Stream.h" resolves for a target exactly when it uses that folder's library.
function(voxtrel_include_root target scope)
    cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(root "${PROJECT_BINARY_DIR}/include/${target}")
    if(ARG_FILES)
        foreach(file ${ARG_FILES})
            get_filename_component(parent "${root}/${folder}/${file}" DIRECTORY)
            file(MAKE_DIRECTORY "${parent}")
            if(file MATCHES "\\.(h|inl)$" AND NOT IS_SYMLINK "${root}/${folder}/${file}")
                file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${file}" "${root}/${folder}/${file}" SYMBOLIC)
            endif()
        endforeach()
    else()
        get_filename_component(parent "${root}/${folder}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        if(NOT IS_SYMLINK "${root}/${folder}")
            file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
        endif()
    endif()
    target_include_directories(${target} ${scope} "${root}")
endfunction()

# voxtrel_add_library(<target> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [TEST_DEPS <targets>...]
#                     [SOURCES <files>...] [NO_TESTS] [GUI_TESTS] [LONG_TESTS])
#
# Builds every *.cpp of the calling folder (or only the listed SOURCES, headers included) into one
# static library named <target>; every *.cpp in its tests/ folder becomes the test executable
# <target>_tests (not with NO_TESTS). A library sees only its own folder and those of the libraries it
# links (voxtrel_include_root); the test Layering.IncludesFollowDependencies (cmake/CheckLayering.py)
# checks every include of the library's sources and tests against its dependencies and the order the
# libraries are added in, lowest first.
# A library that uses JUCE lists voxtrel_juce (cmake/VoxtrelJuce.cmake) in DEPS, never a juce:: module.
# Test executables link the lowest test support, engine_testing, and the support libraries named in
# TEST_DEPS (engine/testing has one per layer it needs); DataFolders.h says where the data lives.
# The definitions VOXTREL_TEST_DATA_DIR, VOXTREL_SHARED_FIXTURES and VOXTREL_ONNXRUNTIME_LIBRARY
# remain for tests written before it.
# GUI_TESTS: the tests open windows. They link the GUI test support editor_testing (editor/testing)
# and its main instead of gtest's, which fails every test when no display can be opened; they carry
# the ctest label "gui", each has a display to itself (its keyboard focus is one), and belong to
# voxtrel_threaded_tests: JUCE runs threads, so ./test runs them under ThreadSanitizer too.
# LONG_TESTS: the tests run whole programs over real data; they carry the label "long" (its timeout).
# Every test runs in the environment that cmake/test-environment gives it (voxtrel_test_environment).
function(voxtrel_add_library name)
    cmake_parse_arguments(ARG "NO_TESTS;GUI_TESTS;LONG_TESTS" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;SOURCES" ${ARGN})
    if(ARG_SOURCES)
        set(sources ${ARG_SOURCES})
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(TRANSFORM sources PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    endif()
    if(sources)
        add_library(${name} STATIC ${sources})
        voxtrel_include_root(${name} PUBLIC FILES ${ARG_SOURCES})
        target_link_libraries(${name} PUBLIC voxtrel_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    else()
        # Header-only so far.
        add_library(${name} INTERFACE)
        voxtrel_include_root(${name} INTERFACE FILES ${ARG_SOURCES})
        target_link_libraries(${name} INTERFACE voxtrel_options ${ARG_DEPS})
    endif()

    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    set(test_deps ${ARG_TEST_DEPS})
    if(VOXTREL_BUILD_TESTS AND tests AND NOT ARG_NO_TESTS)
        add_executable(${name}_tests ${tests})
        if(NOT name MATCHES "^engine_testing" AND EXISTS "${PROJECT_SOURCE_DIR}/engine/testing/CMakeLists.txt")
            list(APPEND test_deps engine_testing)
        endif()
        if(ARG_GUI_TESTS)
            if(NOT name STREQUAL editor_testing)
                list(APPEND test_deps editor_testing)
            endif()
            set(test_main editor_testing_main)
        else()
            set(test_main GTest::gtest_main)
        endif()
        target_link_libraries(${name}_tests PRIVATE ${name} ${test_deps} ${test_main} GTest::gtest GTest::gmock)
        voxtrel_test_environment(${name}_tests)
        target_compile_definitions(${name}_tests PRIVATE
            VOXTREL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
            VOXTREL_SHARED_FIXTURES="${VOXTREL_SHARED_FIXTURES}"
            VOXTREL_ONNXRUNTIME_LIBRARY="${VOXTREL_ONNXRUNTIME_LIBRARY}")
        if(ARG_GUI_TESTS)
            # A display to itself: its keyboard focus and pointer are the test's. ./test starts several
            # and names them in a resource file, so that ctest hands each GUI test one; without that
            # file the tests on one display take it in turn (the test main locks it).
            voxtrel_discover_tests(${name}_tests LABEL gui PROPERTIES RESOURCE_GROUPS display:1)
            set_property(GLOBAL APPEND PROPERTY VOXTREL_THREADED_TEST_TARGETS ${name}_tests)
        elseif(name IN_LIST VOXTREL_THREADED_LIBRARIES)
            voxtrel_discover_tests(${name}_tests LABEL threads)
            set_property(GLOBAL APPEND PROPERTY VOXTREL_THREADED_TEST_TARGETS ${name}_tests)
        elseif(ARG_LONG_TESTS)
            voxtrel_discover_tests(${name}_tests LABEL long)
        else()
            voxtrel_discover_tests(${name}_tests)
        endif()
        set(has_tests tests)
    else()
        set(test_deps)
        set(has_tests)
    endif()

    # What the layering check needs: the folder, the files when listed, the dependencies, the order.
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    list(JOIN ARG_DEPS "," deps)
    list(JOIN ARG_PRIVATE_DEPS "," private_deps)
    list(JOIN test_deps "," test_deps)
    list(JOIN ARG_SOURCES "," files)
    set_property(GLOBAL APPEND PROPERTY VOXTREL_LAYERS
        "${name}|${folder}|${deps}|${private_deps}|${test_deps}|${files}|${has_tests}")
endfunction()

# Writes the libraries in the order they were added and adds the layering test, once every folder
# has been read; adds the format check of every tracked C++ file (clang-format 14, as ./setup installs).
function(voxtrel_add_layering_test)
    get_property(layers GLOBAL PROPERTY VOXTREL_LAYERS)
    set(text "# name|folder|deps|private deps|test deps|files|tests (lowest first)\n")
    foreach(layer ${layers})
        string(APPEND text "${layer}\n")
    endforeach()
    file(WRITE "${PROJECT_BINARY_DIR}/layers.txt" "${text}")
    add_test(NAME Layering.IncludesFollowDependencies
        COMMAND "${VOXTREL_PYTHON}" "${PROJECT_SOURCE_DIR}/cmake/CheckLayering.py"
                "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/layers.txt")
    # The audio tier's rule, tried on a copy of the layers in which standalone_audio links an editor
    # library: the check must fail and name it.
    string(REGEX REPLACE "\nstandalone_audio\\|([^|]*)\\|([^|\n]*)\\|" "\nstandalone_audio|\\1|\\2,editor_widgets|"
                         mutated "${text}")
    file(WRITE "${PROJECT_BINARY_DIR}/layers-audio-links-editor.txt" "${mutated}")
    add_test(NAME Layering.AudioTierRefusesAnEditorLink
        COMMAND "${VOXTREL_PYTHON}" "${PROJECT_SOURCE_DIR}/cmake/CheckLayering.py"
                "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/layers.txt"
                "${PROJECT_BINARY_DIR}/layers-audio-links-editor.txt")
    set_tests_properties(Layering.AudioTierRefusesAnEditorLink PROPERTIES
        PASS_REGULAR_EXPRESSION "standalone_audio links editor_widgets \\(through standalone_audio -> editor_widgets\\)")
    find_program(VOXTREL_CLANG_FORMAT clang-format-14 REQUIRED)
    add_test(NAME Format.TrackedFilesMatchClangFormat
        COMMAND "${PROJECT_SOURCE_DIR}/cmake/CheckFormat.sh" "${PROJECT_SOURCE_DIR}" "${VOXTREL_CLANG_FORMAT}")
    voxtrel_test_timeout(seconds default)
    set_tests_properties(Layering.IncludesFollowDependencies Layering.AudioTierRefusesAnEditorLink
        Format.TrackedFilesMatchClangFormat PROPERTIES TIMEOUT ${seconds})
endfunction()
if(VOXTREL_BUILD_TESTS)
    cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL voxtrel_add_layering_test)
endif()

# GCC 12 warns -Wrestrict inside std::string's assignment from a C string once it is inlined at -O2 or
# above (GCC bug 105651, fixed in GCC 13): a false positive in the library's own code. It is silenced
# for GCC 12 only and only in the sources where it appears, so that the optimised build keeps
# warnings as errors everywhere else. A new source that meets it is added here.
set(VOXTREL_GCC12_RESTRICT_SOURCES
    engine_foundation:engine/foundation/CstrNgramReader.cpp
    engine_foundation:engine/foundation/IdConverter.cpp
    engine_foundation:engine/foundation/WfstNetwork.cpp
    engine_score:engine/score/DnnLabelCompiler.cpp
    engine_score:engine/score/HmmQuestionTable.cpp
    engine_score:engine/score/ScoreRepair.cpp
    engine_english:engine/english/EnglishDependentFlagAnalyzer.cpp
    engine_english:engine/english/EnglishUnknownWordAnalyzer.cpp
    engine_lyric:engine/lyric/FrenchWordSeparator.cpp
    engine_lyric:engine/lyric/LyricAnalyzer.cpp
    engine_lyric:engine/lyric/PinyinToPhonemeConverter.cpp
    engine_hmm:engine/hmm/HmmVoice.cpp
    engine_testing_score:engine/testing/RealisticQuestions.cpp
    document_testing:document/testing/RecordingSingerEngine.cpp
    bench_NgramDecoderBench:bench/NgramDecoderBench.cpp)
function(voxtrel_silence_gcc12_restrict)
    if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
            AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13))
        return()
    endif()
    foreach(entry ${VOXTREL_GCC12_RESTRICT_SOURCES})
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 target)
        list(GET parts 1 source)
        if(TARGET ${target})
            set_source_files_properties("${PROJECT_SOURCE_DIR}/${source}" TARGET_DIRECTORY ${target}
                PROPERTIES COMPILE_OPTIONS -Wno-restrict)
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL voxtrel_silence_gcc12_restrict)

# voxtrel_test_environment(<test executable>)
#
# ctest (and gtest's test discovery) start the executable through cmake/test-environment: HOME,
# XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_DOCUMENTS_DIR in a fresh folder under ${TMPDIR:-/tmp},
# removed afterwards, and LANG=C, so that no test reads or writes the real user's settings.
function(voxtrel_test_environment target)
    set_target_properties(${target} PROPERTIES
        CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/test-environment")
endfunction()
