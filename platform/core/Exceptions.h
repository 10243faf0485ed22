#pragma once
// The exception classes the pipeline raises. Each carries its exact French message; the window shows
// the message as is (the handler guard adds the final "." when needed), the batch tool prints it.
//
//   throw EFOpenError(path);        // "Impossible d'ouvrir le fichier <path>"
//   catch (const Exception& e) { show(e.Message()); }

#include <exception>
#include <string>
#include <string_view>

namespace varnelio {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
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
