# cmake --install <build> --prefix <P>: the program, the render tool and their data, which run with the
# source and build trees gone; each program finds its data from its own folder (P/bin):
#   P/bin/Voxtrel, P/bin/voxtrel-render
#   P/lib/voxtrel/libonnxruntime.so.1.18.0                   ONNX Runtime (engine/voicemodel)
#   P/share/voxtrel/dict/                                   the dictionaries
#   P/share/voxtrel/voices/Default.voice                    voxtrel-render's default voice
#   P/share/voxtrel/installed-voices/Default/<version>/     what the program copies into a user's voices
#   P/share/Halvern/Voxtrel/dic/Singer -> ../../../voxtrel/dict, font/NotoSansCJK-*.ttc
#                                                           the program's data folder (FolderLayout)
# The links are relative, so a copied or moved prefix keeps working.
if(VOXTREL_FUZZ)
    return()
endif()

foreach(program Voxtrel voxtrel-render)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION bin)
    endif()
endforeach()
install(FILES "${VOXTREL_ONNXRUNTIME_LIBRARY}" DESTINATION lib/voxtrel)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/dict/" DESTINATION share/voxtrel/dict)
install(FILES "${VOXTREL_DEFAULT_VOICE}" DESTINATION share/voxtrel/voices)
install(DIRECTORY "${VOXTREL_DEFAULT_VOICE_FOLDER}/" DESTINATION share/voxtrel/installed-voices)
get_property(fonts GLOBAL PROPERTY VOXTREL_UI_FONT_FILES)
if(fonts)
    install(FILES ${fonts} DESTINATION share/Halvern/Voxtrel/font)
endif()
install(CODE [[
    set(data "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/Halvern/Voxtrel")
    file(MAKE_DIRECTORY "${data}/dic")
    file(REMOVE "${data}/dic/Singer")
    file(CREATE_LINK "../../../voxtrel/dict" "${data}/dic/Singer" SYMBOLIC)
    message(STATUS "Installing: ${data}/dic/Singer -> ../../../voxtrel/dict")
]])

# The check that an installation runs on its own (tools/check_install): it installs this build, so it
# needs the whole build, and a display for the program.
if(VOXTREL_BUILD_TESTS AND TARGET Voxtrel AND TARGET voxtrel-render)
    voxtrel_test_timeout(seconds long)
    add_test(NAME Install.RunsFromAMovedPrefixWithTheTreesHidden
        COMMAND "${PROJECT_SOURCE_DIR}/tools/check_install" "${PROJECT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
    set_tests_properties(Install.RunsFromAMovedPrefixWithTheTreesHidden PROPERTIES
        LABELS install TIMEOUT ${seconds} RESOURCE_GROUPS display:1)
endif()
