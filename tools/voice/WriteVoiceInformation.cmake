# cmake -DVOICE=<voice file> -DFOLDER=<voices folder> -DVERSION=<version> -DCHARACTER=<name> -DLANGUAGE=<code>
#       -P WriteVoiceInformation.cmake
# Lays a voice out as an installed one, <voices folder>/<file name without extension>/<version>/<file
# name>, and writes beside it "VoiceInformation.xml": the record of its "VoiceInformation" tree with
# the file's MD5, the digest the editor checks before it loads the voice.
get_filename_component(name "${VOICE}" NAME)
get_filename_component(stem "${VOICE}" NAME_WE)
set(target "${FOLDER}/${stem}/${VERSION}")
file(MAKE_DIRECTORY "${target}")
file(COPY_FILE "${VOICE}" "${target}/${name}" ONLY_IF_DIFFERENT)
file(MD5 "${target}/${name}" hash)
file(WRITE "${target}/VoiceInformation.xml"
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<VoiceInformation VoiceFileName=\"${name}\" VoiceVersion=\"${VERSION}\" CharacterName=\"${CHARACTER}\""
    " Language=\"${LANGUAGE}\" VoiceHash=\"${hash}\"/>\n")
