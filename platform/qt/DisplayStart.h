#pragma once
// Starting Qt where there may be no display: when no platform plugin can start (no display set, or
// one that cannot be opened), the program's own words on the standard error and an exit status,
// instead of Qt's English advice and abort. Qt's own attempt is the test, so every platform it
// could use counts and a start that finds a display pays nothing for it.
//
//   auto qt = StartQtOrExit(argc, argv, {"Il faut un affichage graphique.\n", 1});
//
// What Qt says while it starts is held back: dropped when it finds no display, passed on to the
// former message handler once it has started.

#include <QApplication>

#include <memory>
#include <string>

namespace varnelio {

struct NoDisplayExit {
    std::string message; // written as it is
    int status = 1;
};

std::unique_ptr<QApplication> StartQtOrExit(int& argc, char** argv, const NoDisplayExit& exit);

} // namespace varnelio
