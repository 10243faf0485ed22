#pragma once
// Message boxes on Qt: the default presenter shows a modal QMessageBox centred on the screen
// (platform/core/MessageDialogs.h has the boxes, their presenter and MessageDlg).

#include "platform/core/MessageDialogs.h"
