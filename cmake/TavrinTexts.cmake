# The interface's English: tavrin_texts(TARGET GROUP name SOURCES files...)
# gives the texts in the sources (tr(), QCoreApplication::translate(),
# QT_TRANSLATE_NOOP(), written in Japanese) a catalogue translations/<name>_en.ts,
# kept in the repository. The build turns it into <name>_en.qm and embeds it
# in TARGET under ":/i18n", where the program looks for it (see
# language/language.h). A group is the texts of one part of the program, so
# that parts keep their catalogues apart.
#
#   cmake --build build --target update_texts
# brings every catalogue up to date with the sources: new texts come in
# unfinished (without English), texts gone from the sources leave. The test
# texts_complete fails while any text has no English or a catalogue keeps
# texts the sources no longer have.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(TAVRIN_TEXTS_DIR ${PROJECT_SOURCE_DIR}/translations)
set(TAVRIN_LUPDATE_OPTIONS -locations none -source-language ja -target-language en)
if(NOT TARGET update_texts)
    add_custom_target(update_texts)
endif()
set_property(GLOBAL PROPERTY TAVRIN_TEXT_GROUPS "")

function(tavrin_texts target)
    cmake_parse_arguments(arg "" "GROUP" "SOURCES" ${ARGN})
    if(NOT arg_GROUP OR NOT arg_SOURCES)
        message(FATAL_ERROR "tavrin_texts(${target}) needs GROUP and SOURCES")
    endif()
    get_property(groups GLOBAL PROPERTY TAVRIN_TEXT_GROUPS)
    if("${arg_GROUP}" IN_LIST groups)
        message(FATAL_ERROR "tavrin_texts: the group ${arg_GROUP} is given twice")
    endif()
    set_property(GLOBAL APPEND PROPERTY TAVRIN_TEXT_GROUPS "${arg_GROUP}")

    set(sources "")
    foreach(source IN LISTS arg_SOURCES)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND sources "${source}")
    endforeach()
    set(ts ${TAVRIN_TEXTS_DIR}/${arg_GROUP}_en.ts)
    set(qm_dir ${CMAKE_CURRENT_BINARY_DIR}/i18n)
    set(qm ${qm_dir}/${arg_GROUP}_en.qm)

    add_custom_command(OUTPUT ${qm}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
        COMMAND Qt6::lrelease -silent ${ts} -qm ${qm}
        DEPENDS ${ts} Qt6::lrelease
        VERBATIM)
    qt_add_resources(${target} texts_${arg_GROUP} PREFIX /i18n BASE ${qm_dir} FILES ${qm})

    # What the check and the update read: the sources of the group, one a
    # line, and where lupdate finds the classes they include.
    set(includes "")
    foreach(dir language clock settings programme conference media platform web ui app)
        list(APPEND includes "-I${PROJECT_SOURCE_DIR}/${dir}")
    endforeach()
    list(JOIN includes "\n" lines)
    string(APPEND lines "\n")
    list(JOIN sources "\n" more)
    string(APPEND lines "${more}")
    file(WRITE ${PROJECT_BINARY_DIR}/texts/${arg_GROUP}.sources "${lines}\n")

    add_custom_target(texts_${arg_GROUP}_update
        COMMAND Qt6::lupdate ${TAVRIN_LUPDATE_OPTIONS} -no-obsolete -silent
                "@${PROJECT_BINARY_DIR}/texts/${arg_GROUP}.sources" -ts ${ts}
        VERBATIM)
    add_dependencies(update_texts texts_${arg_GROUP}_update)
endfunction()
