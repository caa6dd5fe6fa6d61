# One static library per folder of app/, in the order of the layers:
#   core -> pdf -> register -> workspace -> kit -> preview -> editor -> shell
#
# A layer's headers are reachable only as "<layer>/File.h" through the
# include folder its library exposes, and that folder holds the layer alone.
# So a file can include only its own layer and the layers its library links:
# an include of a layer above it does not compile ("No such file").
# The Windows cross-build includes this file from host/windows and sets
# FENNICK_ROOT to the repository.
if(NOT DEFINED FENNICK_ROOT)
    set(FENNICK_ROOT ${CMAKE_SOURCE_DIR})
endif()

function(fennick_add_layer layer)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    set(target fennick_${layer})
    add_library(${target} STATIC ${ARG_SOURCES})
    set(exposed ${CMAKE_BINARY_DIR}/layers/${layer})
    file(MAKE_DIRECTORY ${exposed})
    file(CREATE_LINK ${FENNICK_ROOT}/app/${layer} ${exposed}/${layer} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${exposed})
endfunction()
