/*
 * Turns the exception being handled into French text by throwing it again inside a nested try,
 * where the first handler that fits chooses the words. The error numbers it carries go through one
 * table of errno values, and the pair returned by CurrentFailure adds a library's reason to that
 * same text. With no exception in flight, the bare throw ends the program through std::terminate.
 */
#include "jobs/FailureText.h"

#include "platform/core/Exceptions.h"

#include <cerrno>
#include <filesystem>
#include <new>

namespace varnelio {

std::string SystemErrorText(std::error_code code) {
    // Numbers of another category are not errno values, so the switch would give them a wrong
    // meaning; such a code keeps its own message.
    if (code.category() != std::generic_category() && code.category() != std::system_category()) {
        return "erreur inattendue (" + code.message() + ")";
    }
    switch (code.value()) {
    case ENOENT:
        return "fichier ou dossier introuvable";
    case EACCES:
    case EPERM:
        return "permission refusée";
    case ELOOP:
        return "trop de niveaux de liens symboliques";
    case ENAMETOOLONG:
        return "nom de fichier trop long";
    case ENOTDIR:
        return "un élément du chemin n'est pas un dossier";
    case EISDIR:
        return "c'est un dossier";
    case EEXIST:
        return "le fichier existe déjà";
    case ENOSPC:
        return "plus de place sur le disque";
    case EDQUOT:
        return "quota de disque dépassé";
    case EROFS:
        return "système de fichiers en lecture seule";
    case EMFILE:
    case ENFILE:
        return "trop de fichiers ouverts";
    case EIO:
        return "erreur d'entrée-sortie";
    case EAGAIN:
        return "ressource temporairement indisponible";
    case EPIPE:
        return "tube fermé";
    case ENOMEM:
        return std::string(kOutOfMemoryText);
    case EXDEV:
        return "lien entre deux systèmes de fichiers impossible";
    case EBADF:
        return "descripteur de fichier fermé";
    case EFBIG:
        return "fichier trop grand";
    case EOVERFLOW:
        return "valeur trop grande pour ce système";
    case EINVAL:
        return "argument invalide";
    case EBUSY:
        return "ressource occupée";
    case ESTALE:
        return "fichier réseau périmé";
    default:
        return "erreur système n° " + std::to_string(code.value());
    }
}

FailureWords CurrentFailure() {
    try {
        throw;
    } catch (const Exception& e) {
        // The rethrown exception is still the current one in this handler, so the nested call
        // rethrows it again and both fields describe the same failure.
        return {CurrentFailureText(), e.LibraryReason()};
    } catch (...) {
        return {CurrentFailureText(), {}};
    }
}

std::string CurrentFailureText() {
    try {
        // The first matching handler wins, so a derived type must stand before its base:
        // filesystem_error before system_error, or the path would be lost, and both before
        // std::exception, or the error code would be.
        throw;
    } catch (const EWriteError& e) {
        // The framework's text names neither the file nor the reason.
        if (e.SystemError() == 0 || e.Path().empty()) {
            return e.Message();
        }
        return "Impossible d'écrire le fichier " + e.Path() + " : " +
               SystemErrorText(std::error_code(e.SystemError(), std::generic_category()));
    } catch (const EStreamError& e) {
        // Without an error number the message stands alone; 0 has no case in SystemErrorText and
        // would add "erreur système n° 0".
        if (e.SystemError() == 0) {
            return e.Message();
        }
        return e.Message() + " : " +
               SystemErrorText(std::error_code(e.SystemError(), std::generic_category()));
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return EOutOfMemory().Message();
    } catch (const std::filesystem::filesystem_error& e) {
        std::string text = "erreur du système de fichiers : " + SystemErrorText(e.code());
        if (!e.path1().empty()) {
            text += " (" + e.path1().string() + ")";
        }
        return text;
    } catch (const std::system_error& e) {
        return "erreur système : " + SystemErrorText(e.code());
    } catch (const std::exception& e) {
        return std::string("erreur inattendue (") + e.what() + ")";
    } catch (...) {
        return "erreur inattendue";
    }
}

} // namespace varnelio
