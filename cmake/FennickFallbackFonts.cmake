# The faces the composer falls back to for characters Public Sans lacks, in
# the order it tries them. The build copies them from the Debian packages
# fonts-noto-core, fonts-noto-cjk and fonts-symbola (scripts/packages.txt) into
# packages/belrino_core/fonts/fallback/ beside the Public Sans files, and
# writes index.txt there: which face covers which characters, so a document
# opens only the files it needs (and a Latin-only one none at all).
set(FENNICK_NOTO_DIR /usr/share/fonts/truetype/noto CACHE PATH "fonts-noto-core's folder")
set(FENNICK_NOTO_CJK_DIR /usr/share/fonts/opentype/noto CACHE PATH "fonts-noto-cjk's folder")
set(FENNICK_SYMBOLA_FILE /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf CACHE FILEPATH
    "fonts-symbola's font")
set(FENNICK_FALLBACK_DIR ${FENNICK_FONT_DIR}/fallback)

foreach(required ${FENNICK_NOTO_DIR}/NotoSans-Regular.ttf ${FENNICK_NOTO_CJK_DIR}/NotoSansCJK-Regular.ttc
        ${FENNICK_SYMBOLA_FILE})
    if(NOT EXISTS ${required})
        message(FATAL_ERROR "The fallback font ${required} is missing. "
            "Run scripts/setup (it installs fonts-noto-core, fonts-noto-cjk and fonts-symbola).")
    endif()
endforeach()

# The scripts users of the interface languages write come first; the rest of
# fonts-noto-core follows alphabetically, then the serif families of scripts
# that have no sans face, then CJK and the emoji face.
set(preferred NotoSans NotoSansArabic NotoSansHebrew NotoSansDevanagari NotoSansBengali NotoSansTamil
    NotoSansThai NotoSansArmenian NotoSansGeorgian NotoSansEthiopic)
file(GLOB regulars RELATIVE ${FENNICK_NOTO_DIR} ${FENNICK_NOTO_DIR}/Noto*-Regular.ttf)
list(SORT regulars)
set(sans)
set(serif)
foreach(file ${regulars})
    string(REGEX REPLACE "-Regular\\.ttf$" "" family ${file})
    if(family MATCHES "Display|Unjoined|^NotoSansTifinagh.+|^Noto(Looped|Kufi|Naskh|Nastaliq|Rashi)|Traditional")
        continue()
    endif()
    if(family MATCHES "^NotoSerif(.*)$")
        # A serif face only for a script no sans face covers.
        if(NOT EXISTS ${FENNICK_NOTO_DIR}/NotoSans${CMAKE_MATCH_1}-Regular.ttf AND NOT CMAKE_MATCH_1 STREQUAL "")
            list(APPEND serif ${family})
        endif()
    elseif(NOT family IN_LIST preferred)
        list(APPEND sans ${family})
    endif()
endforeach()

set(FENNICK_FALLBACK_FILES)
# Each copy's Debian file, "name=source": the package links to those instead
# of carrying copies (cmake/FennickPackage.cmake).
set(FENNICK_FALLBACK_SOURCES)
set(index_arguments)
foreach(family ${preferred} ${sans} ${serif})
    set(faces)
    foreach(weight Regular Bold)
        set(source ${FENNICK_NOTO_DIR}/${family}-${weight}.ttf)
        if(EXISTS ${source})
            configure_file(${source} ${FENNICK_FALLBACK_DIR}/${family}-${weight}.ttf COPYONLY)
            list(APPEND FENNICK_FALLBACK_FILES ${FENNICK_FALLBACK_DIR}/${family}-${weight}.ttf)
            list(APPEND FENNICK_FALLBACK_SOURCES ${family}-${weight}.ttf=${source})
            list(APPEND faces ${family}-${weight}.ttf)
        endif()
    endforeach()
    string(REPLACE ";" "," faces "${faces}")
    list(APPEND index_arguments "${family}=${faces}")
endforeach()

# One collection per weight holds the Japanese, Korean, simplified and
# traditional Chinese faces (face 0 to 3), which share their outlines.
set(cjk_faces)
foreach(weight Regular Bold)
    configure_file(${FENNICK_NOTO_CJK_DIR}/NotoSansCJK-${weight}.ttc ${FENNICK_FALLBACK_DIR}/NotoSansCJK-${weight}.ttc
        COPYONLY)
    list(APPEND FENNICK_FALLBACK_FILES ${FENNICK_FALLBACK_DIR}/NotoSansCJK-${weight}.ttc)
    list(APPEND FENNICK_FALLBACK_SOURCES NotoSansCJK-${weight}.ttc=${FENNICK_NOTO_CJK_DIR}/NotoSansCJK-${weight}.ttc)
    foreach(face 2:zh-Hans 3:zh-Hant 0:ja 1:ko)
        list(APPEND cjk_faces NotoSansCJK-${weight}.ttc:${face})
    endforeach()
endforeach()
string(REPLACE ";" "," cjk_faces "${cjk_faces}")
list(APPEND index_arguments "NotoSansCJK=${cjk_faces}")

configure_file(${FENNICK_SYMBOLA_FILE} ${FENNICK_FALLBACK_DIR}/Symbola.ttf COPYONLY)
list(APPEND FENNICK_FALLBACK_FILES ${FENNICK_FALLBACK_DIR}/Symbola.ttf)
list(APPEND FENNICK_FALLBACK_SOURCES Symbola.ttf=${FENNICK_SYMBOLA_FILE})
list(APPEND index_arguments "Symbola=Symbola.ttf")

set(FENNICK_FALLBACK_INDEX ${FENNICK_FALLBACK_DIR}/index.txt)
set(FENNICK_FALLBACK_INDEX_ARGUMENTS ${index_arguments})
