#include "platform/qt/ShellLinks.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FilePaths.h"
#include "platform/qt/ChangedFiles.h"
#include "platform/qt/Folders.h"

#include <QCoreApplication>

#include <filesystem>

namespace varnelio {

namespace {

// The escapes of a string value: a reader undoes them before anything else.
std::string EscapeValue(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// One argument of an Exec line: in double quotes, where only '"', '`', '$' and '\' need a
// backslash; '%' is doubled so that it is no field code.
std::string QuotedArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
        if (c == '%') {
            quoted += '%';
        }
    }
    return quoted + "\"";
}

std::string Unquoted(const std::string& target) {
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"') {
        return target.substr(1, target.size() - 2);
    }
    return target;
}

} // namespace

std::string GetSpecialFolderPath(int csidl) {
    const std::string data = UserDataFolder();
    if (data.empty()) {
        return {};
    }
    switch (csidl) {
    case CSIDL_PROGRAMS:
        return data + "/applications";
    case CSIDL_SENDTO:
        return data + "/Thunar/sendto";
    default:
        return {};
    }
}

std::string DesktopEntryText(const std::string& name, const std::string& program, const std::string& icon,
                             const std::string& windowClass) {
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=" +
                       EscapeValue(name) + "\nExec=" + EscapeValue(QuotedArgument(program)) + " %f\n";
    if (!icon.empty()) {
        text += "Icon=" + EscapeValue(icon) + "\n";
    }
    // The window says when it is up, which ends the launcher's busy cursor.
    text += "StartupNotify=true\n";
    if (!windowClass.empty()) {
        text += "StartupWMClass=" + EscapeValue(windowClass) + "\n";
    }
    text += "Categories=Graphics;Photography;\nMimeType=";
    for (const std::string& type : PhotoMimeTypes) {
        text += type + ";";
    }
    return text + "\n";
}

bool CreateShellLink(const std::string& target, std::string linkPath, const std::string& icon) {
    if (UpperCaseAscii(ExtractFileExt(linkPath)) != ".DESKTOP") {
        linkPath += ".desktop";
    }
    const std::filesystem::path link(linkPath);
    const std::string text = DesktopEntryText(link.stem().string(), Unquoted(target), icon,
                                              QCoreApplication::applicationName().toStdString());
    try {
        return WriteFileIfChanged(linkPath,
                                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } catch (const Exception&) {
        // A menu entry is a convenience: the program runs as well without it.
        return false;
    }
}

} // namespace varnelio
