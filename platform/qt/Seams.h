#pragma once
// The presenters (platform/core/Seams.h), as the Qt layer's files and tests name them.

#include "platform/core/Seams.h"
