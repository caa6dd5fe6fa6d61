# Hybrid PDF e-invoices are opened with qpdf's C interface, loaded by its
# soname when a PDF is first opened (app/pdf/PdfAttachments.cpp): the soname
# of the library this build finds, and the Debian package that ships it
# (libqpdf.so.29 -> libqpdf29) for the package's Depends. The Windows build
# has no qpdf: it opens e-invoices as XML only and says so for a PDF.
if(WIN32)
    set(qpdf_default OFF)
else()
    set(qpdf_default ON)
endif()
option(FENNICK_PDF_EINVOICES "Open the e-invoice attached to a PDF (qpdf)" ${qpdf_default})
if(FENNICK_PDF_EINVOICES AND NOT FENNICK_QPDF_SONAME)
    pkg_check_modules(FENNICK_QPDF REQUIRED libqpdf)
    find_library(FENNICK_QPDF_LIBRARY NAMES qpdf HINTS ${FENNICK_QPDF_LIBRARY_DIRS} REQUIRED)
    find_program(FENNICK_OBJDUMP NAMES objdump REQUIRED)
    execute_process(COMMAND ${FENNICK_OBJDUMP} -p ${FENNICK_QPDF_LIBRARY} OUTPUT_VARIABLE qpdfHeaders
                    RESULT_VARIABLE qpdfDump)
    string(REGEX MATCH "SONAME +([^\n ]+)" qpdfSoname "${qpdfHeaders}")
    if(NOT qpdfDump EQUAL 0 OR NOT CMAKE_MATCH_1)
        message(FATAL_ERROR "cannot read the soname of ${FENNICK_QPDF_LIBRARY}")
    endif()
    set(FENNICK_QPDF_SONAME ${CMAKE_MATCH_1} CACHE INTERNAL "qpdf's soname")
    string(REGEX REPLACE "^(lib.+)\\.so\\.([0-9]+)$" "\\1\\2" FENNICK_QPDF_PACKAGE ${FENNICK_QPDF_SONAME})
    set(FENNICK_QPDF_PACKAGE ${FENNICK_QPDF_PACKAGE} CACHE INTERNAL "the Debian package with qpdf's soname")
    set(FENNICK_QPDF_INCLUDE_DIRS ${FENNICK_QPDF_INCLUDE_DIRS} CACHE INTERNAL "qpdf's headers")
endif()
