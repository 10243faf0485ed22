/*
 * Words each kind of failure in French and hands the text to the base class, with the library's
 * reason, or the path and system error, where there is one. Where a finished message could be
 * mistaken for another string argument, a private constructor with an extra marker parameter takes
 * it, and named functions lead there. The end of a worker process is worded separately, first by
 * whether it exited, then by the signal's name.
 */
#include "platform/core/Exceptions.h"

#include "platform/core/PixelLimits.h"

namespace varnelio {

// Stops after the first placeholder, so a "%s" inside the argument, as in a file named "50%s.jpg",
// is left as it is. A pattern without a placeholder comes back unchanged.
std::string FormatMessageText(std::string_view pattern, std::string_view argument) {
    std::string text(pattern);
    for (std::size_t at = text.find('%'); at != std::string::npos && at + 1 < text.size();
         at = text.find('%', at + 1)) {
        if (text[at + 1] == 's' || text[at + 1] == 'd') {
            // Both placeholders are two characters long and take text, so a number for "%d" must
            // be converted by the caller.
            text.replace(at, 2, argument);
            break;
        }
    }
    return text;
}

EInvalidGraphic EInvalidGraphic::UnknownExtension(std::string_view extension) {
    return EInvalidGraphic(FormatMessageText("Extension de fichier graphique inconnue (.%s)", extension));
}

EInvalidGraphic EInvalidGraphic::InvalidBitmap() {
    return EInvalidGraphic("Image bitmap incorrecte");
}

// The limit is shown in whole millions of pixels: the integer division drops any remainder.
EImageTooLarge::EImageTooLarge(long long width, long long height)
    : EInvalidGraphic("Image trop grande (" + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels) : la limite est de " + std::to_string(kMaxPicturePixels / 1000000) +
                      " mégapixels") {}

// The final 0 carries no information: it selects the private constructor that takes a finished
// message, which would otherwise differ from this one only in its string types.
EDamagedPicture::EDamagedPicture(std::string_view format, std::string libraryReason)
    : EDamagedPicture("Image " + std::string(format) + " incorrecte : données endommagées",
                      std::move(libraryReason), 0) {}

EDamagedPicture::EDamagedPicture(std::string message, std::string libraryReason, int)
    : EInvalidGraphic(std::move(message), std::move(libraryReason)) {}

// A named function, because a constructor taking a format and a detail would look like the one
// taking a format and the library's reason.
EDamagedPicture EDamagedPicture::Because(std::string_view format, std::string_view detail,
                                         std::string libraryReason) {
    return EDamagedPicture("Image " + std::string(format) + " incorrecte : " + std::string(detail),
                           std::move(libraryReason), 0);
}

// Not an EDamagedPicture: a handler for damaged data does not catch a truncated file.
ETruncatedPicture::ETruncatedPicture(std::string_view format, std::string libraryReason)
    : EInvalidGraphic("Image " + std::string(format) + " incorrecte : fichier tronqué",
                      std::move(libraryReason)) {}

EUnsupportedPicture::EUnsupportedPicture(std::string_view format, std::string_view what,
                                         std::string libraryReason)
    : EInvalidGraphic("Image " + std::string(format) + " non prise en charge : " + std::string(what),
                      std::move(libraryReason)) {}

ELibraryLimit::ELibraryLimit(std::string_view format, std::string libraryReason)
    : EInvalidGraphic("Image " + std::string(format) + " trop grande pour la bibliothèque qui la lit",
                      std::move(libraryReason)) {}

// Derives from Exception directly, so a handler for EInvalidGraphic does not take a memory
// shortage for a bad picture.
EOutOfMemory::EOutOfMemory(std::string libraryReason)
    : Exception(std::string(kOutOfMemoryText) + " pour cette photo", std::move(libraryReason)) {}

EEncodingError::EEncodingError(std::string_view format, std::string libraryReason)
    : Exception("Erreur " + std::string(format) + " : l'encodage a échoué", std::move(libraryReason)) {}

EOutputTooLarge::EOutputTooLarge(std::string_view format, int maxSide, long long width, long long height)
    : Exception("Le format " + std::string(format) + " ne permet pas plus de " + std::to_string(maxSide) +
                " pixels de côté (image de " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels)") {}

namespace {

// An exit uses only `code`, a signal only `signal` and `signalName`. An exit code of 0 is worded
// as a failure too, since the photo was not handed back.
std::string WorkerEndText(bool exited, int code, int signal, std::string_view signalName) {
    if (exited) {
        return "le processus de conversion s'est arrêté sans rendre la photo (code de sortie " +
               std::to_string(code) + ")";
    }
    // Starts with a space because it is appended to a phrase: 11 and "SIGSEGV" give " (signal 11,
    // SIGSEGV)".
    const std::string which = " (signal " + std::to_string(signal) + ", " + std::string(signalName) + ")";
    // Signals are compared by name because some numbers, such as that of SIGBUS, differ between
    // systems. SIGSYS reports a refused system call.
    if (signalName == "SIGSYS") {
        return "la conversion a été arrêtée" + which +
               " : elle a tenté ce qu'une lecture de photo n'a pas à faire, ouvrir un fichier, une connexion "
               "ou un programme";
    }
    if (signalName == "SIGSEGV" || signalName == "SIGBUS" || signalName == "SIGILL" ||
        signalName == "SIGFPE") {
        return "la bibliothèque qui lit ou écrit cette photo a planté" + which +
               " : la photo est sans doute endommagée";
    }
    // An abort is usually raised by the code itself, as on a failed assertion, so this text does
    // not blame the photo.
    if (signalName == "SIGABRT") {
        return "la bibliothèque qui lit ou écrit cette photo a interrompu la conversion" + which;
    }
    // SIGKILL gives no reason and cannot be caught; Linux also sends it when memory runs out,
    // hence the "peut-être".
    if (signalName == "SIGKILL") {
        return "la conversion a été tuée" + which + ", peut-être par le système faute de mémoire";
    }
    return "la conversion a été interrompue" + which;
}

} // namespace

EWorkerEnded::EWorkerEnded(bool exited, int code, int signal, std::string_view signalName)
    : Exception(WorkerEndText(exited, code, signal, signalName)) {}

EInternalError::EInternalError(std::string_view what)
    : Exception("erreur interne (" + std::string(what) + ")") {}

EInvalidGraphic EInvalidGraphic::EmptyPicture() {
    return EInvalidGraphic("la photo est vide (0 x 0 pixels)");
}

// The path is used twice: within the message, and apart for Path().
EFOpenError::EFOpenError(std::string_view path, int systemError)
    : EStreamError(FormatMessageText("Impossible d'ouvrir le fichier %s", path), path, systemError) {}

// The empty tag keeps a finished message from being taken for a path and wrapped again. Path()
// stays empty and SystemError() 0 on this route.
EFOpenError::EFOpenError(WholeMessage, std::string message) : EStreamError(std::move(message)) {}

EFOpenError EFOpenError::FolderReplaced(std::string_view path) {
    return EFOpenError(WholeMessage{}, FormatMessageText("Impossible d'ouvrir le fichier %s", path) +
                                           " : son dossier a été déplacé ou remplacé depuis le parcours");
}

EFolderCreateError::EFolderCreateError(std::string_view path, int systemError)
    : EStreamError(FormatMessageText("Impossible de créer le dossier %s", path), path, systemError) {}

EFileDateError::EFileDateError(std::string_view path, int systemError)
    : EStreamError(FormatMessageText("Impossible de lire la date de %s", path), path, systemError) {}

EFCreateError::EFCreateError(std::string_view path, int systemError)
    : EStreamError(FormatMessageText("Impossible de créer le fichier %s", path), path, systemError) {}

// The path is in the message only; Path() is empty here.
EFileExists::EFileExists(std::string_view path)
    : EStreamError(FormatMessageText("Le fichier %s existe déjà", path)) {}

EReadError::EReadError() : EStreamError("Erreur de lecture du flux") {}

EWriteError::EWriteError() : EStreamError("Erreur d'écriture dans le flux") {}

// The text is the same as without a path; the file and the system's reason are reached through
// Path() and SystemError().
EWriteError::EWriteError(std::string_view path, int systemError)
    : EStreamError("Erreur d'écriture dans le flux", path, systemError) {}

// The code is written into the text and also kept as a number, so callers can test Code() without
// parsing the message.
EJPEG::EJPEG(int code) : Exception(FormatMessageText("Erreur JPEG #%d", std::to_string(code))), code_(code) {}

EJPEGColorSpace::EJPEGColorSpace(int components)
    : EInvalidGraphic("Image JPEG non prise en charge : " + std::to_string(components) +
                      " composantes de couleur") {}

} // namespace varnelio
