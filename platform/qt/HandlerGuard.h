#pragma once
// Every event handler runs through this guard: an exception that leaves the handler is shown in
// the application's default error box and the program goes on (TObject.h).
//
//   Guarded([this] { Button1Click(this); });

#include "platform/qt/Application.h"
#include "platform/qt/TObject.h"
