# Libraries the program opens when it first needs them (platform/core/LoadedLibrary.h) instead of
# at every start: the target gets the headers of a pkg-config imported target (and passes them on,
# since its table's header includes them) and, for each library named, a definition holding the
# file name to open (its soname), but links none of them. A target that calls such a library
# directly (a test reading back a file) links it as usual.
#
#   varnelio_load_when_needed(varnelio_formats PkgConfig::PNG16 png16 VARNELIO_LIBPNG)
#
# The Debian package names these libraries' packages as dependencies itself
# (VARNELIO_LOADED_PACKAGES), since dpkg-shlibdeps sees only linked ones.
#
# Where VARNELIO_LINK_LOADED_LIBRARIES is on (the static Windows build, one file needing nothing
# beside it) the libraries are linked instead, and the functions taken from them directly.
function(varnelio_load_when_needed target imported)
    if(VARNELIO_LINK_LOADED_LIBRARIES)
        target_link_libraries(${target} PRIVATE ${imported})
        target_compile_definitions(${target} PRIVATE VARNELIO_LINKED_LIBRARIES)
        set(pairs ${ARGN})
        while(pairs)
            list(POP_FRONT pairs library definition)
            target_compile_definitions(${target} PRIVATE ${definition}=nullptr)
        endwhile()
        return()
    endif()
    get_target_property(includes ${imported} INTERFACE_INCLUDE_DIRECTORIES)
    if(includes)
        target_include_directories(${target} SYSTEM PUBLIC ${includes})
    endif()
    get_target_property(libraries ${imported} INTERFACE_LINK_LIBRARIES)
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs library definition)
        set(path "")
        foreach(candidate IN LISTS libraries)
            if(candidate MATCHES "/lib${library}\\.so$")
                set(path ${candidate})
            endif()
        endforeach()
        if(NOT path)
            message(FATAL_ERROR "lib${library} is not among ${imported}'s libraries: ${libraries}")
        endif()
        execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${path} OUTPUT_VARIABLE dynamic)
        if(NOT dynamic MATCHES "SONAME +([^\n]+)")
            message(FATAL_ERROR "no soname in ${path}")
        endif()
        target_compile_definitions(${target} PRIVATE ${definition}="${CMAKE_MATCH_1}")
        get_filename_component(file ${path} REALPATH)
        execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner ERROR_QUIET)
        if(owner MATCHES "^([^:]+):")
            # At least the version built against, as dpkg-shlibdeps would ask of a linked library.
            set(package ${CMAKE_MATCH_1})
            # (One line per installed architecture: the first.)
            execute_process(COMMAND dpkg-query -W -f=\${Version}\n ${package} OUTPUT_VARIABLE version ERROR_QUIET)
            string(REGEX MATCH "^[^\n]+" version "${version}")
            string(REGEX REPLACE "^[0-9]+:|-[^-]*$" "" version "${version}")
            if(version)
                set(package "${package} (>= ${version})")
            endif()
            set_property(GLOBAL APPEND PROPERTY VARNELIO_LOADED_PACKAGES ${package})
        endif()
    endwhile()
endfunction()

# The folder of a library that several folders call, named after it: its one table
# (<Name>Library.h/.cpp) as a target of its own, which those folders link.
#
#   varnelio_library_folder(varnelio_avif AvifLibrary.cpp MODULES libavif LIBRARIES avif VARNELIO_LIBAVIF)
function(varnelio_library_folder target source)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "MODULES;LIBRARIES")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(${target} REQUIRED IMPORTED_TARGET ${arg_MODULES})
    add_library(${target} STATIC ${source})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC varnelio_platform_core)
    varnelio_load_when_needed(${target} PkgConfig::${target} ${arg_LIBRARIES})
    varnelio_warnings(${target})
endfunction()
