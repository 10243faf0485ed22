#pragma once
// The shell's "open" action on Windows: the default opener is ShellExecuteW
// (platform/core/ShellOpening.h has the presenter and ShellOpen).
//
//   ShellOpen("https://varnelio.example.org");

#include "platform/core/ShellOpening.h"
