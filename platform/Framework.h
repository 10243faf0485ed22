#pragma once
// The framework layer the window is written against, whichever toolkit implements it here: the
// program's code includes this rather than a toolkit's own header.

#ifdef _WIN32
#include "platform/win32/Framework.h"
#else
#include "platform/qt/Framework.h"
#endif
