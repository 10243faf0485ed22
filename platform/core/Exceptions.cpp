#include "platform/core/Exceptions.h"

#include "platform/core/PixelLimits.h"

namespace varnelio {

std::string FormatMessageText(std::string_view pattern, std::string_view argument) {
    std::string text(pattern);
    for (std::size_t at = text.find('%'); at != std::string::npos && at + 1 < text.size();
         at = text.find('%', at + 1)) {
        if (text[at + 1] == 's' || text[at + 1] == 'd') {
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

EImageTooLarge::EImageTooLarge(long long width, long long height)
    : EInvalidGraphic("Image trop grande (" + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels) : la limite est de " + std::to_string(kMaxPicturePixels / 1000000) +
                      " mégapixels") {}

EInvalidGraphic EInvalidGraphic::EmptyPicture() {
    return EInvalidGraphic("la photo est vide (0 x 0 pixels)");
}

EFOpenError::EFOpenError(std::string_view path, int systemError)
    : EStreamError(FormatMessageText("Impossible d'ouvrir le fichier %s", path), path, systemError) {}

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

EFileExists::EFileExists(std::string_view path)
    : EStreamError(FormatMessageText("Le fichier %s existe déjà", path)) {}

EReadError::EReadError() : EStreamError("Erreur de lecture du flux") {}

EWriteError::EWriteError() : EStreamError("Erreur d'écriture dans le flux") {}

EWriteError::EWriteError(std::string_view path, int systemError)
    : EStreamError("Erreur d'écriture dans le flux", path, systemError) {}

EJPEG::EJPEG(int code) : Exception(FormatMessageText("Erreur JPEG #%d", std::to_string(code))), code_(code) {}

EJPEGColorSpace::EJPEGColorSpace(int components)
    : EInvalidGraphic("Image JPEG non prise en charge : " + std::to_string(components) +
                      " composantes de couleur") {}

} // namespace varnelio
