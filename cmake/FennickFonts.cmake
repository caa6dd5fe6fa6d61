# Copies the four Public Sans weights from the pinned npm package into the
# build tree, where the composer and the program expect them.
if(NOT DEFINED FENNICK_ROOT)
    set(FENNICK_ROOT ${CMAKE_SOURCE_DIR})
endif()
set(FENNICK_FONT_SOURCE ${FENNICK_ROOT}/node_modules/@expo-google-fonts/public-sans)
set(FENNICK_FONT_DIR ${CMAKE_BINARY_DIR}/packages/belrino_core/fonts)
set(FENNICK_FONT_FILES)
set(FENNICK_DEBIAN_FONT_SOURCES) # "name=source" of the copies of Debian's fonts
foreach(weight IN ITEMS 400Regular:Regular 600SemiBold:SemiBold 700Bold:Bold 800ExtraBold:ExtraBold)
    string(REPLACE ":" ";" parts ${weight})
    list(GET parts 0 npmName)
    list(GET parts 1 ourName)
    set(source ${FENNICK_FONT_SOURCE}/${npmName}/PublicSans_${npmName}.ttf)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "The Public Sans font ${source} is missing. "
            "Run scripts/setup (it installs the pinned npm package @expo-google-fonts/public-sans).")
    endif()
    configure_file(${source} ${FENNICK_FONT_DIR}/PublicSans-${ourName}.ttf COPYONLY)
    list(APPEND FENNICK_FONT_FILES ${FENNICK_FONT_DIR}/PublicSans-${ourName}.ttf)
endforeach()

# The Swiss QR-bill's payment part and receipt are set in Liberation Sans
# (fonts-liberation2), one of the faces its guidelines allow.
set(FENNICK_LIBERATION_DIR /usr/share/fonts/truetype/liberation2 CACHE PATH "fonts-liberation2's folder")
foreach(weight Regular Bold)
    set(source ${FENNICK_LIBERATION_DIR}/LiberationSans-${weight}.ttf)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "The font ${source} is missing. Run scripts/setup (it installs fonts-liberation2).")
    endif()
    configure_file(${source} ${FENNICK_FONT_DIR}/LiberationSans-${weight}.ttf COPYONLY)
    list(APPEND FENNICK_FONT_FILES ${FENNICK_FONT_DIR}/LiberationSans-${weight}.ttf)
    list(APPEND FENNICK_DEBIAN_FONT_SOURCES LiberationSans-${weight}.ttf=${source})
endforeach()
