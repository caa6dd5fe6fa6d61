# The Windows build names the static library it built (host/windows).
if(TARGET PkgConfig::LIBZIP)
    return()
endif()
# libzip is loaded by its soname when a backup is first made or read
# (app/workspace/LibZip.cpp): the soname of the library this build finds,
# so the program loads the version it was compiled against, and the Debian
# package that ships it (libzip.so.4 -> libzip4) for the package's Depends.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
if(NOT WIN32 AND NOT FENNICK_LIBZIP_SONAME)
    find_program(FENNICK_OBJDUMP NAMES objdump REQUIRED)
    execute_process(COMMAND ${FENNICK_OBJDUMP} -p ${LIBZIP_LINK_LIBRARIES} OUTPUT_VARIABLE libzipHeaders
                    RESULT_VARIABLE libzipDump)
    string(REGEX MATCH "SONAME +([^\n ]+)" libzipSoname "${libzipHeaders}")
    if(NOT libzipDump EQUAL 0 OR NOT CMAKE_MATCH_1)
        message(FATAL_ERROR "cannot read the soname of ${LIBZIP_LINK_LIBRARIES}")
    endif()
    set(FENNICK_LIBZIP_SONAME ${CMAKE_MATCH_1} CACHE INTERNAL "libzip's soname")
    string(REGEX REPLACE "^(lib.+)\\.so\\.([0-9]+)$" "\\1\\2" FENNICK_LIBZIP_PACKAGE ${FENNICK_LIBZIP_SONAME})
    set(FENNICK_LIBZIP_PACKAGE ${FENNICK_LIBZIP_PACKAGE} CACHE INTERNAL "the Debian package with libzip's soname")
endif()
