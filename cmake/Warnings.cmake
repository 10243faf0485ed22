# Warnings on our own code in every build; third-party headers come in as system includes.
# They are errors only where VARNELIO_WERROR is on (CI), so that a newer compiler's new warning
# never breaks a user's or a packager's build.
option(VARNELIO_WERROR "Treat warnings on the project's own code as errors" OFF)

function(varnelio_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VARNELIO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
        # GCC 12 at -O3 warns of overlapping copies inside std::string's own operator+ (a known
        # false positive of its -Wrestrict); it stays a warning.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
            target_compile_options(${target} PRIVATE -Wno-error=restrict)
        endif()
    endif()
endfunction()
