#include "platform/qt/DefaultOpeners.h"

// GIO itself, not Qt: its headers use names that Qt's keywords would change.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace varnelio {

namespace {

class GioDefaultOpeners : public TDefaultOpeners {
public:
    std::string DefaultFor(const std::string& type) override {
        GAppInfo* program = g_app_info_get_default_for_type(type.c_str(), FALSE);
        if (program == nullptr) {
            return {};
        }
        const char* id = g_app_info_get_id(program);
        std::string name = id != nullptr ? id : "";
        g_object_unref(program);
        return name;
    }

    void SetDefault(const std::string& type, const std::string& desktopFileName) override {
        GDesktopAppInfo* program = g_desktop_app_info_new(desktopFileName.c_str());
        if (program == nullptr) {
            return;
        }
        GError* error = nullptr;
        // A choice that cannot be stored leaves the desktop as it was: nothing to undo or report.
        g_app_info_set_as_default_for_type(G_APP_INFO(program), type.c_str(), &error);
        g_clear_error(&error);
        g_object_unref(program);
    }
};

} // namespace

template <> TDefaultOpeners& DefaultPresenter<TDefaultOpeners>() {
    static GioDefaultOpeners gio;
    return gio;
}

} // namespace varnelio
