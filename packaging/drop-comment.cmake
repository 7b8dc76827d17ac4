# Runs at install time, after everything else is installed: removes the
# .comment section (the compiler's version, once per object) from every ELF
# file installed so far, as Debian's own packages have it. Expects
# TAVRIN_OBJCOPY.
# The manifest names the files without DESTDIR.
foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    set(file "$ENV{DESTDIR}${installed}")
    if(IS_SYMLINK "${file}" OR NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
        continue()
    endif()
    execute_process(COMMAND "${TAVRIN_OBJCOPY}" --remove-section=.comment "${file}"
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
