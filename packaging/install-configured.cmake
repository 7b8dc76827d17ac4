# Runs at install time: writes the files that name the paths of this install,
# the launcher and the manual pages, so `cmake --install --prefix`, DESTDIR
# and CPack all get files that point at what they installed. Expects
# TAVRIN_SOURCE_DIR, TAVRIN_GZIP and the GNUInstallDirs values TAVRIN_BINDIR,
# TAVRIN_LIBEXECDIR, TAVRIN_DATADIR and TAVRIN_MANDIR.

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

# A path as the argument of a manual page's font macro: backslashes, double
# quotes and a leading dot would be read as roff, and "\-" keeps a hyphen
# the ASCII one, so that the path can be copied from the page.
function(tavrin_roff_escaped out path)
    string(REPLACE "\\" "\\e" escaped "${path}")
    string(REPLACE "\"" "\\(dq" escaped "${escaped}")
    string(REPLACE "-" "\\-" escaped "${escaped}")
    set(${out} "\"\\&${escaped}\"" PARENT_SCOPE)
endfunction()

# Recorded in the install manifest as CMake records its own files: without
# DESTDIR.
function(tavrin_install_file path)
    message(STATUS "Installing: ${path}")
    string(LENGTH "$ENV{DESTDIR}" staging)
    string(SUBSTRING "${path}" ${staging} -1 installed)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

tavrin_full_path(tavrin_libexec "${TAVRIN_LIBEXECDIR}")
tavrin_full_path(tavrin_data "${TAVRIN_DATADIR}")
tavrin_full_path(tavrin_bin "${TAVRIN_BINDIR}")
tavrin_full_path(tavrin_man "${TAVRIN_MANDIR}")

tavrin_shell_quoted(TAVRIN_PROGRAM "${tavrin_libexec}/tavrin/tavrin")
tavrin_shell_quoted(TAVRIN_NOTICE "${tavrin_libexec}/tavrin/tavrin-notice")
tavrin_shell_quoted(TAVRIN_DEFAULTS "${tavrin_data}/tavrin")
set(tavrin_launcher "$ENV{DESTDIR}${tavrin_bin}/tavrin")
tavrin_install_file("${tavrin_launcher}")
configure_file("${TAVRIN_SOURCE_DIR}/tavrin.sh.in" "${tavrin_launcher}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual pages, English and Japanese, compressed as Debian wants them:
# gzip -9 without a name or time stamp, so the same page gives the same bytes.
tavrin_roff_escaped(TAVRIN_DEFAULTS "${tavrin_data}/tavrin")
foreach(page "tavrin.1.in;man1" "tavrin.ja.1.in;ja/man1")
    list(GET page 0 template)
    list(GET page 1 section)
    set(folder "$ENV{DESTDIR}${tavrin_man}/${section}")
    file(MAKE_DIRECTORY "${folder}")
    configure_file("${TAVRIN_SOURCE_DIR}/${template}" "${folder}/tavrin.1" @ONLY)
    execute_process(COMMAND "${TAVRIN_GZIP}" -9nf "${folder}/tavrin.1" COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD "${folder}/tavrin.1.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    tavrin_install_file("${folder}/tavrin.1.gz")
endforeach()
