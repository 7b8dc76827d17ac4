# tavrin_add_plugin(TARGET sources...): a part of the program loaded when it
# is first used (see platform/plugins.h). In the build tree it goes to
# build/lib/tavrin, beside which the programs look; installed, to the
# architecture's library folder under tavrin/.
include(GNUInstallDirs)
set(TAVRIN_PLUGIN_OUTPUT_DIR ${PROJECT_BINARY_DIR}/lib/tavrin)
set(TAVRIN_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tavrin)
# The multiarch folder (lib/x86_64-linux-gnu) where the system has one:
# GNUInstallDirs names it only for the prefix /usr, and the package is made
# from a build for another prefix. Plug-ins are private libraries that
# ldconfig has no business with; in lib/tavrin the package would run it.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT CMAKE_INSTALL_LIBDIR MATCHES "/${CMAKE_LIBRARY_ARCHITECTURE}$")
    set(TAVRIN_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/${CMAKE_LIBRARY_ARCHITECTURE}/tavrin)
endif()
# Kept in the cache for the packaging tests, which check the installed files.
set(TAVRIN_PLUGIN_INSTALL_DIR ${TAVRIN_PLUGIN_INSTALL_DIR} CACHE INTERNAL "where the plug-ins are installed")

function(tavrin_add_plugin target)
    add_library(${target} MODULE ${ARGN})
    set_target_properties(${target} PROPERTIES
        PREFIX lib
        LIBRARY_OUTPUT_DIRECTORY ${TAVRIN_PLUGIN_OUTPUT_DIR}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        INSTALL_RPATH "")
    if(NOT MSVC AND NOT APPLE)
        # Every symbol the plug-in uses must come from a library it names.
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    install(TARGETS ${target} LIBRARY DESTINATION ${TAVRIN_PLUGIN_INSTALL_DIR})
endfunction()
