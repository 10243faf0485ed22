#pragma once
// The batch's exit statuses, in one table: main returns them, the help lists them, and a test
// checks the man page and the README against it.
//
//   return counts.failed > 0 ? kExitSomeFailed : kExitSuccess;

#include <span>

namespace varnelio {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;

struct ExitStatusRow {
    const char* codes;   // "0", or "129, 130, 143" for the statuses a signal gives
    const char* meaning; // French, starting in lower case
};

inline constexpr ExitStatusRow kExitStatusRows[] = {
    {"0", "aucune photo n'a échoué"},
    {"1", "certaines photos ont échoué, ou les résultats n'ont pas pu être écrits"},
    {"2", "erreur d'utilisation (option, valeur ou liste incorrecte) : rien n'est écrit"},
    {"129, 130, 143", "arrêtée par SIGHUP, SIGINT (Ctrl+C) ou SIGTERM : le fichier en cours d'écriture est "
                      "supprimé, les versions web déjà faites restent, et relancer la même commande reprend "
                      "là où elle s'était arrêtée"},
};

} // namespace varnelio
