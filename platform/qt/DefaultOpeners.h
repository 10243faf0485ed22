#pragma once
// Which program the desktop opens a kind of file with by default, as GIO-based file managers
// decide it (the user's and the system's mimeapps.list, then the programs that take the type),
// through a presenter that a test can replace.
//
//   std::string viewer = Presenter<TDefaultOpeners>().DefaultFor("image/jpeg");  // "eog.desktop"
//   Presenter<TDefaultOpeners>().SetDefault("image/jpeg", viewer);

#include "platform/qt/Seams.h"

#include <string>

namespace varnelio {

class TDefaultOpeners {
public:
    virtual ~TDefaultOpeners() = default;
    // The desktop file name of the default program for the type; empty when there is none.
    virtual std::string DefaultFor(const std::string& type) = 0;
    // Records that program as the user's own choice for the type ($XDG_CONFIG_HOME/mimeapps.list).
    virtual void SetDefault(const std::string& type, const std::string& desktopFileName) = 0;
};

template <> TDefaultOpeners& DefaultPresenter<TDefaultOpeners>();

} // namespace varnelio
