# Runs at install time: writes the launcher with the paths of this install,
# so `cmake --install --prefix`, DESTDIR and CPack all get a launcher that
# points at the files they installed. Expects TAVRIN_LAUNCHER_TEMPLATE and the
# GNUInstallDirs values TAVRIN_BINDIR, TAVRIN_LIBEXECDIR and TAVRIN_DATADIR.

function(tavrin_full_path out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

# The paths go into single quotes in the script.
function(tavrin_shell_quoted out path)
    string(REPLACE "'" "'\\''" quoted "${path}")
    set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

tavrin_full_path(tavrin_libexec "${TAVRIN_LIBEXECDIR}")
tavrin_full_path(tavrin_data "${TAVRIN_DATADIR}")
tavrin_full_path(tavrin_bin "${TAVRIN_BINDIR}")
tavrin_shell_quoted(TAVRIN_PROGRAM "${tavrin_libexec}/tavrin/tavrin")
tavrin_shell_quoted(TAVRIN_DEFAULTS "${tavrin_data}/tavrin")

set(tavrin_launcher "$ENV{DESTDIR}${tavrin_bin}/tavrin")
message(STATUS "Installing: ${tavrin_launcher}")
configure_file("${TAVRIN_LAUNCHER_TEMPLATE}" "${tavrin_launcher}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${tavrin_launcher}")
