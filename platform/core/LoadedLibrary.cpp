/*
 * Opens a shared library with dlopen in the constructor and looks functions up by name with dlsym,
 * turning either failure into an Exception that carries the loader's reason. A process-wide flag,
 * once set, makes later constructions with a name throw before dlopen is reached. The handle is
 * never closed, so pointers from Symbol stay usable after the object is gone.
 */
#include "platform/core/LoadedLibrary.h"

#include "platform/core/Exceptions.h"

#include <atomic>
#include <dlfcn.h>

namespace varnelio {

namespace {

std::atomic<bool> forbidden{false};

std::string LastError() {
    // dlerror clears its message as it returns it, so it is called once and the result kept.
    const char* reason = dlerror();
    return reason != nullptr ? reason : "raison inconnue";
}

} // namespace

void LoadedLibrary::ForbidOpening() {
    forbidden = true;
}

LoadedLibrary::LoadedLibrary(const char* name) : name_(name != nullptr ? name : "") {
    if (name == nullptr) {
        return;
    }
    if (forbidden) {
        throw Exception("Impossible de charger la bibliothèque " + name_ +
                        " : le processus de conversion, mis en sécurité, n'ouvre plus de fichier");
    }
    // RTLD_NOW resolves undefined functions here, so a missing dependency throws now instead of
    // stopping the program at a later call.
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        throw Exception("Impossible de charger la bibliothèque " + name_ + " : " + LastError());
    }
}

void* LoadedLibrary::Symbol(const char* name) const {
    void* symbol = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
    if (symbol == nullptr) {
        throw Exception("La bibliothèque " + name_ + " n'a pas la fonction " + name + " : " +
                        (handle_ != nullptr ? LastError() : "elle est liée au programme"));
    }
    return symbol;
}

} // namespace varnelio
