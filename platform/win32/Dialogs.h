#pragma once
// Message boxes on Windows: the default presenter shows MessageBoxW, task-modal, over the window
// in front (platform/core/MessageDialogs.h has the boxes, their presenter and MessageDlg).

#include "platform/core/MessageDialogs.h"
