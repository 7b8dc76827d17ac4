# tavrin_add_plugin(TARGET sources...): a part of the program loaded when it
# is first used (see platform/plugins.h). In the build tree it goes to
# build/lib/tavrin, beside which the programs look; installed, to the
# architecture's library folder under tavrin/.
include(GNUInstallDirs)
set(TAVRIN_PLUGIN_OUTPUT_DIR ${PROJECT_BINARY_DIR}/lib/tavrin)
set(TAVRIN_PLUGIN_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tavrin)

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
