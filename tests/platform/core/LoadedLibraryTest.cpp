/*
 * Opens a shared library at run time and looks up functions in it, for both failure and success.
 * The failure test compares the start of the French messages, and the other calls a real C
 * function through a member made by the macro.
 */
#include "platform/core/LoadedLibrary.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace varnelio {
namespace {

// A library every process of the system has.
#if defined(_WIN32)
constexpr const char* kSystemLibrary = "msvcrt.dll";
#else
constexpr const char* kSystemLibrary = "libc.so.6";
#endif

// Takes a plain function pointer, so the lambdas passed in can't capture. An empty result means
// nothing was thrown.
std::string MessageOf(void (*step)()) {
    try {
        step();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

TEST(LoadedLibrary, AMissingLibraryOrFunctionIsAnErrorThatNamesIt) {
    // Searching backwards from position 0 is a prefix test: 0 means the message starts with this
    // text, whatever follows it.
    EXPECT_EQ(MessageOf([] {
                  LoadedLibrary absent("libvarnelio-absent.so.0");
              }).rfind("Impossible de charger la bibliothèque libvarnelio-absent.so.0 : ", 0),
              0u);
    EXPECT_EQ(MessageOf([] { LoadedLibrary(kSystemLibrary).Symbol("varnelio_absent"); })
                  .rfind("La bibliothèque " + std::string(kSystemLibrary) +
                             " n'a pas la fonction varnelio_absent : ",
                         0),
              0u);
}

struct C {
    LoadedLibrary library{kSystemLibrary};
    VARNELIO_LOADED_FUNCTION(library, strlen)
};

TEST(LoadedLibrary, AFunctionIsCalledThroughItsOwnType) {
    const C c;
    EXPECT_EQ(c.strlen("varnelio"), 8u);
}

} // namespace
} // namespace varnelio
