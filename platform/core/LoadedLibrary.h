#pragma once
// A shared library opened when it is first needed rather than at the program's start, so that a
// run pays for loading an encoder or a metric, and everything that one pulls in, only when it uses
// it. The library stays loaded until the program ends.
//
// Each such library is opened in one place: one table of the functions the program calls,
// <Name>Library in a <Name>Library.h/.cpp pair of its own with its accessor, in the folder of the
// files that call it, or in a folder named after the library (webp/, avif/, jxl/, exif/) when files
// of several folders do.
//
//   struct AvifLibrary {                                       // avif/AvifLibrary.h
//       AvifLibrary();                                         // Exception when it cannot be opened
//       LoadedLibrary library;
//       VARNELIO_LOADED_FUNCTION(library, avifEncoderCreate)   // Exception when it lacks it
//   };
//   const AvifLibrary& Libavif();                              // opened by the first call
//
//   AvifLibrary::AvifLibrary() : library(VARNELIO_LIBAVIF) {}  // avif/AvifLibrary.cpp
//   const AvifLibrary& Libavif() {
//       static const AvifLibrary libavif;
//       return libavif;
//   }
//
// The file name comes from the build (cmake/LoadedLibraries.cmake), which gives the target the
// library's headers without linking it. A build that links the libraries instead (the static
// Windows one) names none: the object then opens nothing and the functions are the linked ones.

#include <string>

namespace varnelio {

class LoadedLibrary {
public:
    // Null: the library is linked in.
    explicit LoadedLibrary(const char* name);
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    void* Symbol(const char* name) const;

    // From now on no library is opened: a sealed worker process (WorkerSandbox.h) may not open
    // files. A library opened before stays.
    static void ForbidOpening();

    template <typename Function> Function Get(const char* name) const {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    std::string name_;
    void* handle_ = nullptr;
};

} // namespace varnelio

// A member named as the library function, of its own type, filled from the library member given.
#if defined(VARNELIO_LINKED_LIBRARIES)
#define VARNELIO_LOADED_FUNCTION(library, function) decltype(&::function) function = &::function;
#else
#define VARNELIO_LOADED_FUNCTION(library, function)                                                          \
    decltype(&::function) function = library.Get<decltype(&::function)>(#function);
#endif
