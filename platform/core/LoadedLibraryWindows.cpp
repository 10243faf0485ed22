/*
 * Loads a DLL by its wide name in the constructor and finds its functions with GetProcAddress,
 * throwing an Exception with the system's message when either step fails. The module handle is
 * never freed, so the function pointers outlive the object.
 */
#include "platform/core/LoadedLibrary.h"

#include "platform/core/Exceptions.h"
#include "platform/core/windows/WideText.h"

#include <windows.h>

namespace varnelio {

LoadedLibrary::LoadedLibrary(const char* name) : name_(name != nullptr ? name : "") {
    if (name == nullptr) {
        return;
    }
    handle_ = reinterpret_cast<void*>(LoadLibraryW(Wide(name_).c_str()));
    if (handle_ == nullptr) {
        throw Exception("Impossible de charger la bibliothèque " + name_ + " : " +
                        SystemMessage(GetLastError()));
    }
}

void* LoadedLibrary::Symbol(const char* name) const {
    void* symbol = handle_ != nullptr
                       ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name))
                       : nullptr;
    // A null handle can only come from construction with a null name, since a failed load throws
    // there; the message then says the library is linked in.
    if (symbol == nullptr) {
        throw Exception("La bibliothèque " + name_ + " n'a pas la fonction " + name + " : " +
                        (handle_ != nullptr ? SystemMessage(GetLastError()) : "elle est liée au programme"));
    }
    return symbol;
}

} // namespace varnelio
