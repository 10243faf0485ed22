#pragma once
// The desktop's "open" action on Linux: the default opener hands the text to xdg-open
// (platform/core/ShellOpening.h has the presenter and ShellOpen).
//
//   ShellOpen("https://varnelio.example.org");   // Exception when xdg-open is missing

#include "platform/core/ShellOpening.h"
