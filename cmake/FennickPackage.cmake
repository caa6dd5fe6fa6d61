# What `cmake --install` puts where, the desktop files, and the Debian package
# CPack makes of it (scripts/package). Paths under share/ are found by the
# programs relative to their own location, so the build tree and the
# installed tree both work.
include(GNUInstallDirs)

set(FENNICK_APP_ID example.belrino.Fennick)
set(FENNICK_VERSION ${PROJECT_VERSION})
set(FENNICK_LINUX_DIR ${CMAKE_SOURCE_DIR}/packaging/linux)
set(FENNICK_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS fennick fennick-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(FENNICK_INSTALLED_FONTS ${CMAKE_INSTALL_DATADIR}/fennick/packages/belrino_core/fonts)
# Public Sans is the program's own (Debian has no package of it). The faces
# Debian packages (Liberation Sans for the QR-bill, the fallback faces for
# characters Public Sans lacks) are relative links to the files of those
# packages, which the package depends on, where the programs look for them;
# the build tree holds copies of the same files. The index is ours.
set(own_fonts ${FENNICK_FONT_FILES})
list(FILTER own_fonts INCLUDE REGEX "/PublicSans-[A-Za-z]+\\.ttf$")
install(FILES ${own_fonts} DESTINATION ${FENNICK_INSTALLED_FONTS})
install(FILES ${FENNICK_FALLBACK_INDEX} DESTINATION ${FENNICK_INSTALLED_FONTS}/fallback)
foreach(pair IN LISTS FENNICK_DEBIAN_FONT_SOURCES FENNICK_FALLBACK_SOURCES)
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 name)
    list(GET parts 1 source)
    if(pair IN_LIST FENNICK_FALLBACK_SOURCES)
        set(folder ${FENNICK_INSTALLED_FONTS}/fallback)
    else()
        set(folder ${FENNICK_INSTALLED_FONTS})
    endif()
    # Relative to where the link is installed, worked out at install time so
    # that any prefix leads to the same Debian file.
    install(CODE "
        set(folder \"\${CMAKE_INSTALL_PREFIX}/${folder}\")
        file(RELATIVE_PATH target \"\${folder}\" \"${source}\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${folder}\")
        file(CREATE_LINK \"\${target}\" \"\$ENV{DESTDIR}\${folder}/${name}\" SYMBOLIC)")
endforeach()
install(FILES ${FENNICK_LINUX_DIR}/${FENNICK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${FENNICK_LINUX_DIR}/fennick-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME ${FENNICK_APP_ID}.xml)
install(FILES ${FENNICK_LINUX_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fennick)

# The version goes into the metainfo, the man pages and the changelog.
configure_file(${FENNICK_LINUX_DIR}/${FENNICK_APP_ID}.metainfo.xml
    ${FENNICK_PACKAGE_STAGE}/${FENNICK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${FENNICK_PACKAGE_STAGE}/${FENNICK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Man pages and the changelog are installed compressed, without a time stamp
# in the gzip header, so the package is the same on every build.
find_program(GZIP gzip REQUIRED)
set(FENNICK_PACKAGE_OUTPUTS)
foreach(page fennick.1 fennick-render.1 changelog)
    configure_file(${FENNICK_LINUX_DIR}/${page} ${FENNICK_PACKAGE_STAGE}/${page} @ONLY)
    add_custom_command(OUTPUT ${FENNICK_PACKAGE_STAGE}/${page}.gz
        COMMAND ${GZIP} -9nf -k ${FENNICK_PACKAGE_STAGE}/${page}
        DEPENDS ${FENNICK_PACKAGE_STAGE}/${page} ${FENNICK_LINUX_DIR}/${page}
        COMMENT "Compressing ${page}")
    list(APPEND FENNICK_PACKAGE_OUTPUTS ${FENNICK_PACKAGE_STAGE}/${page}.gz)
endforeach()
install(FILES ${FENNICK_PACKAGE_STAGE}/fennick.1.gz ${FENNICK_PACKAGE_STAGE}/fennick-render.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${FENNICK_PACKAGE_STAGE}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fennick)

# Every size of the icon is drawn from the one SVG when the project builds.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert is missing. Run scripts/setup (Debian package librsvg2-bin).")
endif()
set(FENNICK_ICON_SOURCE ${FENNICK_LINUX_DIR}/fennick.svg)
foreach(size 16 22 24 32 48 64 128 256 512)
    set(png ${FENNICK_PACKAGE_STAGE}/icons/${size}x${size}/${FENNICK_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${FENNICK_PACKAGE_STAGE}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${FENNICK_ICON_SOURCE}
        DEPENDS ${FENNICK_ICON_SOURCE}
        COMMENT "Drawing the ${size} px icon")
    list(APPEND FENNICK_PACKAGE_OUTPUTS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${FENNICK_ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${FENNICK_APP_ID}.svg)
add_custom_target(fennick_package_files ALL DEPENDS ${FENNICK_PACKAGE_OUTPUTS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fennick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR belrino)
set(CPACK_PACKAGE_CONTACT "belrino <support@belrino.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "invoices and estimates as PDF files")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://belrino.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries loaded at run time, which dpkg-shlibdeps cannot see: the
# keyring support's, the composer's FriBidi (right-to-left text), libxml2
# (e-invoices), libqrencode (payment codes) and libpng (PNG logos), libzip
# for backups, and qpdf for received e-invoices in a PDF.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0, libfribidi0 (>= 1.0.8), libxml2 (>= 2.9.14), libqrencode4 (>= 4.1.1), \
libpng16-16 (>= 1.6.39), ${FENNICK_LIBZIP_PACKAGE} (>= ${LIBZIP_VERSION}), ${FENNICK_QPDF_PACKAGE} (>= 11.3.0), qt6-qpa-plugins, \
fonts-noto-core, fonts-noto-cjk, fonts-symbola, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Fennick makes invoices and estimates and exports them as PDF files: one
document at a time, totals while you type, a crash-safe autosave and a live
preview that is the exported PDF itself. Documents can be saved as .fennick
files, and all of them backed up to one file and restored elsewhere.

The package also holds fennick-render, which composes documents into PDFs
from scripts.")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
