#pragma once
// The stand-ins of every toolkit (tests/support/FakeSeams.h), and the desktop's default programs
// of the freedesktop one. Each puts itself in place for its own life.
//
//   RecordingDefaultOpeners openers;  openers.Defaults["image/jpeg"] = "visionneuse.desktop";

#include "platform/qt/DefaultOpeners.h"
#include "tests/support/FakeSeams.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace varnelio::test {

// The desktop's default programs as a table the test fills; every choice made is recorded too.
class RecordingDefaultOpeners : public TDefaultOpeners {
public:
    std::string DefaultFor(const std::string& type) override;
    void SetDefault(const std::string& type, const std::string& desktopFileName) override;

    std::map<std::string, std::string> Defaults;
    std::vector<std::pair<std::string, std::string>> Chosen;

private:
    TPresenterScope<TDefaultOpeners> scope_{*this};
};

} // namespace varnelio::test
