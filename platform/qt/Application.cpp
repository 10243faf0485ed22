#include "platform/qt/Application.h"

#include "platform/qt/Dialogs.h"

#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

namespace varnelio {

TApplication* Application = nullptr;

namespace {

// The window names the families of the system it was designed on; these stand in for them, in
// order of preference, with about the same widths at the same pixel heights.
void SubstituteMissingFonts() {
    const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                              QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
}

// The program's icon, every size its resources hold, laid out as in an icon theme.
QIcon ProgramIcon() {
    QIcon icon;
    QDirIterator files(QStringLiteral(":/icons/hicolor"), {QStringLiteral("*.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        icon.addFile(files.next());
    }
    return icon;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
    Application = this;
}

TApplication::~TApplication() {
    forms_.clear();
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::Initialize() {
    if (QCoreApplication::instance() == nullptr) {
        ownQt_ = noDisplayExit_ ? StartQtOrExit(argc_, argv_, *noDisplayExit_)
                                : std::make_unique<QApplication>(argc_, argv_);
    }
    exeName_ = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    // argv keeps the file names' own bytes; Qt has taken its options out of it by now.
    params_.clear();
    for (int i = 1; i < argc_; ++i) {
        params_.emplace_back(argv_[i]);
    }

    translator_ = std::make_unique<QTranslator>();
    if (translator_->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator_.get());
    }
    SubstituteMissingFonts();
    QApplication::setWindowIcon(ProgramIcon());
}

void TApplication::setDesktopFileName(std::string name) {
    desktopFileName_ = std::move(name);
    // Lets the desktop match the windows with the installed entry (its name and icon).
    QGuiApplication::setDesktopFileName(QString::fromStdString(desktopFileName_));
}

void TApplication::setWindowClass(const std::string& name) {
    QCoreApplication::setApplicationName(QString::fromStdString(name));
}

std::string TApplication::ParamStr(int index) const {
    if (index == 0) {
        return exeName_;
    }
    if (index < 0 || index > ParamCount()) {
        return {};
    }
    return params_[static_cast<std::size_t>(index - 1)];
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
    if (mainForm_ == nullptr) {
        mainForm_ = form.get();
    }
    forms_.push_back(std::move(form));
}

int TApplication::Run() {
    if (terminated_) {
        return exitStatus_;
    }
    if (mainForm_ != nullptr) {
        mainForm_->Show();
    }
    running_ = true;
    const int status = QApplication::exec();
    running_ = false;
    return terminated_ ? exitStatus_ : status;
}

void TApplication::Terminate(int exitStatus) {
    terminated_ = true;
    exitStatus_ = exitStatus;
    // Only a running loop may be told to end: Qt would otherwise refuse every later modal loop.
    if (running_) {
        QCoreApplication::exit(exitStatus);
    }
}

void TApplication::ShowException(const std::string& message) {
    Presenter<TMessageBoxPresenter>().Show({mtError, title_, ErrorBoxText(message)});
}

void ShowHandlerException(const std::string& message) noexcept {
    if (Application != nullptr) {
        try {
            Application->ShowException(message);
        } catch (...) {
            // A box that cannot be shown leaves the program going on all the same.
        }
    }
}

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        return message + ".";
    }
    return message;
}

} // namespace varnelio
