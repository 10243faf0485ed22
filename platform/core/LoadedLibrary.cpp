#include "platform/core/LoadedLibrary.h"

#include "platform/core/Exceptions.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace varnelio {

namespace {

std::string LastError() {
#ifdef _WIN32
    return "erreur " + std::to_string(GetLastError());
#else
    const char* reason = dlerror();
    return reason != nullptr ? reason : "raison inconnue";
#endif
}

} // namespace

LoadedLibrary::LoadedLibrary(const char* name) : name_(name) {
#ifdef _WIN32
    handle_ = reinterpret_cast<void*>(LoadLibraryA(name));
#else
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
#endif
    if (handle_ == nullptr) {
        throw Exception("Impossible de charger la bibliothèque " + name_ + " : " + LastError());
    }
}

void* LoadedLibrary::Symbol(const char* name) const {
#ifdef _WIN32
    void* symbol = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    void* symbol = dlsym(handle_, name);
#endif
    if (symbol == nullptr) {
        throw Exception("La bibliothèque " + name_ + " n'a pas la fonction " + name + " : " + LastError());
    }
    return symbol;
}

} // namespace varnelio
