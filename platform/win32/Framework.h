#pragma once
// The framework layer on the Win32 API: every class and function the program's window is written
// against.

#include "platform/core/Seams.h"
#include "platform/win32/Application.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/FileDialogs.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Locale.h"
#include "platform/win32/OpenWith.h"
#include "platform/win32/ProgressDialog.h"
#include "platform/win32/Screen.h"
#include "platform/win32/ShellLinks.h"
#include "platform/win32/TBevel.h"
#include "platform/win32/TButton.h"
#include "platform/win32/TForm.h"
#include "platform/win32/TImage.h"
#include "platform/win32/TLabel.h"
#include "platform/win32/TObject.h"
#include "platform/win32/TPanel.h"
#include "platform/win32/TRegIniFile.h"
#include "platform/win32/TScrollBox.h"
#include "platform/win32/TTrackBar.h"
