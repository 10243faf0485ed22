#pragma once
// libseccomp, opened by a worker process before it seals itself (WorkerSandbox.h), with the
// functions it calls.
//
//   scmp_filter_ctx filter = Libseccomp().seccomp_init(SCMP_ACT_ALLOW);   // Exception when it cannot be
//   opened

#include "platform/core/LoadedLibrary.h"

#include <seccomp.h>

namespace varnelio {

struct SeccompLibrary {
    SeccompLibrary();

    LoadedLibrary library;
    VARNELIO_LOADED_FUNCTION(library, seccomp_attr_set)
    VARNELIO_LOADED_FUNCTION(library, seccomp_init)
    VARNELIO_LOADED_FUNCTION(library, seccomp_load)
    VARNELIO_LOADED_FUNCTION(library, seccomp_release)
    VARNELIO_LOADED_FUNCTION(library, seccomp_rule_add_array)
    VARNELIO_LOADED_FUNCTION(library, seccomp_syscall_resolve_name)
};

const SeccompLibrary& Libseccomp();

} // namespace varnelio
