# Debian's hardening flags, as dpkg-buildflags gives them with every
# hardening feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all): stack
# protector, fortified functions, format checks, read-only relocations and
# immediate binding. PIE is the compiler's own default on Debian. Included
# from the top level before any target, so that every object that goes into
# the programs and plug-ins is built with them.
#
# Only the flags that hardening adds are taken: those of hardening=+all that
# hardening=-all does not give. The build type keeps its own optimisation and
# debugging flags, and dpkg's -ffile-prefix-map, which would rewrite the
# paths in __FILE__ that the tests use to find their data, stays out.
option(TAVRIN_HARDENING "Build with Debian's hardening flags from dpkg-buildflags" ON)
if(NOT TAVRIN_HARDENING OR NOT UNIX OR APPLE)
    return()
endif()
find_program(TAVRIN_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TAVRIN_DPKG_BUILDFLAGS)
    message(STATUS "No dpkg-buildflags (package dpkg-dev): building without Debian's hardening flags")
    return()
endif()

# tavrin_hardening_flags(OUT NAME): the flags of dpkg-buildflags --get NAME
# that hardening=+all adds.
function(tavrin_hardening_flags out name)
    foreach(pass "hardened;+all" "plain;-all")
        list(GET pass 0 variable)
        list(GET pass 1 features)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=${features}
                    ${TAVRIN_DPKG_BUILDFLAGS} --get ${name}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(${variable} UNIX_COMMAND "${flags}")
    endforeach()
    if(plain)
        list(REMOVE_ITEM hardened ${plain})
    endif()
    set(${out} ${hardened} PARENT_SCOPE)
endfunction()

tavrin_hardening_flags(hardening_cpp CPPFLAGS)
tavrin_hardening_flags(hardening_cxx CXXFLAGS)
tavrin_hardening_flags(hardening_ld LDFLAGS)
foreach(flag IN LISTS hardening_cpp hardening_cxx)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
        # glibc fortifies only optimised code and warns at every file otherwise.
        add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flag}>")
    else()
        add_compile_options(${flag})
    endif()
endforeach()
add_link_options(${hardening_ld})
message(STATUS "Debian hardening flags: ${hardening_cpp} ${hardening_cxx} ${hardening_ld}")
