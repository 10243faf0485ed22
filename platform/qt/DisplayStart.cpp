#include "platform/qt/DisplayStart.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace varnelio {

namespace {

struct HeldMessage {
    QtMsgType type;
    // The context's texts are literals and logging categories' names, which outlive the start.
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

struct Start {
    const NoDisplayExit* exit = nullptr;
    std::vector<HeldMessage> held;
};

Start* starting = nullptr;

// Qt calls this with a fatal message when no platform plugin starts, and aborts once it returns:
// it never returns then.
void HoldOrExit(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs(starting->exit->message.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(starting->exit->status);
    }
    starting->held.push_back({type, context.file, context.line, context.function, context.category, text});
}

} // namespace

std::unique_ptr<QApplication> StartQtOrExit(int& argc, char** argv, const NoDisplayExit& exit) {
    Start start{&exit, {}};
    starting = &start;
    const QtMessageHandler former = qInstallMessageHandler(HoldOrExit);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(former);
    starting = nullptr;
    for (const HeldMessage& message : start.held) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        former(message.type, context, message.text);
    }
    return application;
}

} // namespace varnelio
