# JUCE, compiled once per build tree.
#
# voxtrel_juce_options (INTERFACE) holds every JUCE compile definition; voxtrel_juce (static,
# position-independent, for the plug-ins) compiles the JUCE modules once with them and re-exports
# its include folders, as system folders, and all its definitions. Every target that includes a JUCE
# header links voxtrel_juce and nothing else of JUCE: linking a juce:: module target would compile
# the module's sources again. JUCE's sources get the sanitizers but neither our warnings nor -Werror.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
# Debian builds JUCE against the system codecs (JUCE_INCLUDE_*_CODE=0).
pkg_check_modules(VOXTREL_JUCE_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
pkg_check_modules(VOXTREL_JUCE_DESKTOP REQUIRED IMPORTED_TARGET x11 freetype2 fontconfig)

add_library(voxtrel_juce_options INTERFACE)
target_compile_definitions(voxtrel_juce_options INTERFACE
    JUCE_WEB_BROWSER=0
    # Until the web client links libcurl.
    JUCE_USE_CURL=0
    # Debian ships no VST2 headers.
    JUCE_VST3_CAN_REPLACE_VST2=0
    # Tests pump with MessageManager::runDispatchLoopUntil, which exists only with modal loops;
    # production code of the editor runs none.
    JUCE_MODAL_LOOPS_PERMITTED=1
    # The standalone program plays through a JACK server too (and its tests through a dummy one).
    JUCE_JACK=1)

# GCC 12 reports a false -Wdangling-pointer wherever juce::ListenerList::call is inlined (-O2 and up):
# the list keeps the address of its iterator only while the iterator lives. Every caller is our code
# that includes JUCE, so the warning is off for GCC 12 in exactly those targets.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
        AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(voxtrel_juce_options INTERFACE -Wno-dangling-pointer)
endif()

set(VOXTREL_JUCE_MODULES
    juce_core juce_data_structures juce_events juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats juce_audio_processors
    # The standalone program's devices, waveform thumbnails and panner.
    juce_audio_devices juce_audio_utils juce_dsp)

add_library(voxtrel_juce STATIC)
set(module_targets)
foreach(module ${VOXTREL_JUCE_MODULES})
    list(APPEND module_targets juce::${module})
endforeach()
# PRIVATE: the modules' sources compile here only; their link dependencies still reach the users.
target_link_libraries(voxtrel_juce
    PRIVATE ${module_targets}
    PUBLIC voxtrel_juce_options voxtrel_sanitizer_options
        PkgConfig::VOXTREL_JUCE_CODECS juce::pkgconfig_JUCE_IMG_LINUX_DEPS PkgConfig::VOXTREL_JUCE_DESKTOP)
target_compile_definitions(voxtrel_juce INTERFACE $<TARGET_PROPERTY:voxtrel_juce,COMPILE_DEFINITIONS>)
target_include_directories(voxtrel_juce SYSTEM INTERFACE $<TARGET_PROPERTY:voxtrel_juce,INCLUDE_DIRECTORIES>)
set_target_properties(voxtrel_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    # JUCE's sources are C++17 code; they build as C++20 like ours so that inline functions agree.
    CXX_STANDARD 20)
# JUCE 7.0.5's GIF reader reads two bytes before its buffer on its first code (GIFLoader::getCode), and
# the X11 dragging-hand cursor is a built-in GIF: the array-bounds check is off for the one unity source
# that holds the reader, so that a component showing that cursor runs under the sanitizers.
if(VOXTREL_SANITIZE OR VOXTREL_FUZZ)
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp" TARGET_DIRECTORY voxtrel_juce
        PROPERTIES COMPILE_OPTIONS -fno-sanitize=bounds)
endif()

# Read by one module source each, so they are set on that source alone: no JUCE splash over our windows
# (the project links JUCE under the GPLv3, see LICENSE), and JACK clients named after the program.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp" TARGET_DIRECTORY voxtrel_juce
    PROPERTIES COMPILE_DEFINITIONS JUCE_DISPLAY_SPLASH_SCREEN=0)
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
    TARGET_DIRECTORY voxtrel_juce PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"Voxtrel\"")

# voxtrel_embed_artwork(<target> <folder>)
#
# Embeds every file of <folder> (our own SVG and PNG artwork) in the static library <target> as JUCE
# binary data (namespace VoxtrelArtwork, header VoxtrelArtwork.h); editor/widgets/Artwork.h finds
# a file there by its name. A new file in the folder is picked up at the next configure.
function(voxtrel_embed_artwork target folder)
    file(GLOB files CONFIGURE_DEPENDS "${folder}/*.svg" "${folder}/*.png")
    if(NOT files)
        message(FATAL_ERROR "voxtrel_embed_artwork: no artwork in ${folder}")
    endif()
    juce_add_binary_data(${target} NAMESPACE VoxtrelArtwork HEADER_NAME VoxtrelArtwork.h SOURCES ${files})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# The product name and editor version, for every deliverable: the generated header
# voxtrel/BuildConstants.h (target voxtrel_build_constants) is the only place the code finds them.
set(VOXTREL_PRODUCT_NAME "Voxtrel")
set(VOXTREL_EDITOR_VERSION "1.12.2.1")
configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildConstants.h.in"
    "${PROJECT_BINARY_DIR}/generated/voxtrel/BuildConstants.h" @ONLY)
add_library(voxtrel_build_constants INTERFACE)
target_include_directories(voxtrel_build_constants INTERFACE "${PROJECT_BINARY_DIR}/generated")
