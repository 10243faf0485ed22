#include "platform/core/LoadedLibrary.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace varnelio {
namespace {

std::string MessageOf(void (*step)()) {
    try {
        step();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

TEST(LoadedLibrary, AMissingLibraryOrFunctionIsAnErrorThatNamesIt) {
    EXPECT_EQ(MessageOf([] {
                  LoadedLibrary absent("libvarnelio-absent.so.0");
              }).rfind("Impossible de charger la bibliothèque libvarnelio-absent.so.0 : ", 0),
              0u);
    EXPECT_EQ(MessageOf([] {
                  LoadedLibrary("libc.so.6").Symbol("varnelio_absent");
              }).rfind("La bibliothèque libc.so.6 n'a pas la fonction varnelio_absent : ", 0),
              0u);
}

struct C {
    LoadedLibrary library{"libc.so.6"};
    VARNELIO_LOADED_FUNCTION(library, strlen)
};

TEST(LoadedLibrary, AFunctionIsCalledThroughItsOwnType) {
    const C c;
    EXPECT_EQ(c.strlen("varnelio"), 8u);
}

} // namespace
} // namespace varnelio
