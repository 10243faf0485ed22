#pragma once
// The exception classes the pipeline raises. Each carries its exact French message; the window shows
// the message as is (the handler guard adds the final "." when needed), the batch tool prints it.
// Each kind of failure is worded here once; a library's own words for it (often English) are kept
// beside the message for machine-readable output, never shown in its place.
//
//   throw EFOpenError(path);                       // "Impossible d'ouvrir le fichier <path>"
//   throw EDamagedPicture("PNG", "IDAT: CRC error"); // "Image PNG incorrecte : données endommagées"
//   catch (const Exception& e) { show(e.Message()); log(e.LibraryReason()); }

#include <exception>
#include <string>
#include <string_view>

namespace varnelio {

class Exception : public std::exception {
public:
    explicit Exception(std::string message, std::string libraryReason = {})
        : message_(std::move(message)), libraryReason_(std::move(libraryReason)) {}
    const std::string& Message() const noexcept { return message_; }
    // What the library that failed said, as it said it; empty when it said nothing.
    const std::string& LibraryReason() const noexcept { return libraryReason_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
    std::string libraryReason_;
};

// Fills the first "%s" or "%d" of a message pattern.
std::string FormatMessageText(std::string_view pattern, std::string_view argument);

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
    // "Extension de fichier graphique inconnue (.%s)", the extension as written.
    static EInvalidGraphic UnknownExtension(std::string_view extension);
    // "Image bitmap incorrecte"
    static EInvalidGraphic InvalidBitmap();
    // A header that describes no pixel at all.
    static EInvalidGraphic EmptyPicture();
};

// A picture whose decoded size would exceed the documented pixel limit.
class EImageTooLarge : public EInvalidGraphic {
public:
    EImageTooLarge(long long width, long long height);
};

// The kinds of failure a picture's reader meets, each worded once; `format` as the help names it
// ("PNG"). A detail, where one is given, is French and our own.

// Data that makes no sense: "Image PNG incorrecte : données endommagées", or the detail found
// ("Image AVIF incorrecte : grille plus grande que l'image").
class EDamagedPicture : public EInvalidGraphic {
public:
    explicit EDamagedPicture(std::string_view format, std::string libraryReason = {});
    static EDamagedPicture Because(std::string_view format, std::string_view detail,
                                   std::string libraryReason = {});

private:
    EDamagedPicture(std::string message, std::string libraryReason, int);
};

// "Image PNG incorrecte : fichier tronqué"
class ETruncatedPicture : public EInvalidGraphic {
public:
    explicit ETruncatedPicture(std::string_view format, std::string libraryReason = {});
};

// A variant of the format this program does not read: "Image WebP non prise en charge : <what>".
class EUnsupportedPicture : public EInvalidGraphic {
public:
    EUnsupportedPicture(std::string_view format, std::string_view what, std::string libraryReason = {});
};

// A picture past a limit its library sets for itself: "Image HEIF trop grande pour la
// bibliothèque qui la lit".
class ELibraryLimit : public EInvalidGraphic {
public:
    explicit ELibraryLimit(std::string_view format, std::string libraryReason = {});
};

// The words for memory that ran short, for every message that tells of it.
inline constexpr std::string_view kOutOfMemoryText = "mémoire insuffisante";

// An allocation that failed, ours or a library's: "mémoire insuffisante pour cette photo". Never
// worded as damaged data.
class EOutOfMemory : public Exception {
public:
    explicit EOutOfMemory(std::string libraryReason = {});
};

// An encoder that refused or failed: "Erreur WebP : l'encodage a échoué".
class EEncodingError : public Exception {
public:
    EEncodingError(std::string_view format, std::string libraryReason);
};

// A web version larger than its format holds: "Le format WebP ne permet pas plus de 16383 pixels
// de côté (image de 20000 x 300 pixels)".
class EOutputTooLarge : public Exception {
public:
    EOutputTooLarge(std::string_view format, int maxSide, long long width, long long height);
};

// The process a photo was converted in (WorkerProcess.h) ended before it handed the photo back: by
// a signal (a crash, an abort, a kill, the sandbox's refusal), or by exiting. Worded by how.
class EWorkerEnded : public Exception {
public:
    // `signalName` as the system names the signal ("SIGSEGV").
    EWorkerEnded(bool exited, int code, int signal, std::string_view signalName);
};

// A condition the program's own code should never meet (a bug): "erreur interne (<what>)".
class EInternalError : public Exception {
public:
    explicit EInternalError(std::string_view what);
};

// A file that could not be read or written. Besides the framework's own text, it may know the file
// and the system's reason (errno, 0 when unknown), for a caller that can say more than the text.
class EStreamError : public Exception {
public:
    using Exception::Exception;
    EStreamError(std::string message, std::string_view path, int systemError)
        : Exception(std::move(message)), path_(path), systemError_(systemError) {}
    const std::string& Path() const noexcept { return path_; }
    int SystemError() const noexcept { return systemError_; }

private:
    std::string path_;
    int systemError_ = 0;
};

class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(std::string_view path, int systemError = 0);
    // A photo found by a walk whose folder was moved or replaced before the photo was opened.
    static EFOpenError FolderReplaced(std::string_view path);

private:
    struct WholeMessage {};
    EFOpenError(WholeMessage, std::string message);
};

class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(std::string_view path, int systemError = 0);
};

class EFolderCreateError : public EStreamError {
public:
    EFolderCreateError(std::string_view path, int systemError);
};

// A file whose dates could not be read, for a copy that keeps them.
class EFileDateError : public EStreamError {
public:
    EFileDateError(std::string_view path, int systemError);
};

// A file that was to be new finds its name taken.
class EFileExists : public EStreamError {
public:
    explicit EFileExists(std::string_view path);
};

class EReadError : public EStreamError {
public:
    EReadError();
};

class EWriteError : public EStreamError {
public:
    EWriteError();
    EWriteError(std::string_view path, int systemError);
};

class EJPEG : public Exception {
public:
    explicit EJPEG(int code);
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// A JPEG whose colour components cannot be turned into red, green and blue.
class EJPEGColorSpace : public EInvalidGraphic {
public:
    explicit EJPEGColorSpace(int components);
};

} // namespace varnelio
