/*
 * Maps the first argument to a text to print, and writes such a text out; std::nullopt tells
 * RunProgram to go on and start the window. RunProgram turns a false from PrintInfo into exit
 * status 1.
 */
#include "app/CommandLineInfo.h"

#include <cstdio>
#include <string_view>

namespace varnelio {

namespace {

const char* const HelpText =
    R"(Utilisation : varnelio [PHOTO]

Ouvre la fenêtre de Varnelio, qui enregistre en trois étapes une photo JPEG ou BMP en un petit
fichier JPEG pour le courriel ou le web : ouvrir la photo, régler au besoin la taille (plus grand
côté, de 50 à 800 pixels) et la qualité (de 0 à 100), puis enregistrer « <photo>_web.jpg ».
La version web est droite (tournée comme le dit l'étiquette d'orientation de la photo) et en
sRGB (couleurs d'un profil comme Adobe RGB ou Display P3 converties).

PHOTO (.jpg, .jpeg ou .bmp) est ouverte et prévisualisée dès le départ ; les arguments suivants
sont ignorés. Un autre fichier est refusé par un message et le programme se termine.

Les photos de tous les formats que lit varnelio-batch (PNG, HEIC, WebP...), plusieurs photos ou
des dossiers déposés sur la fenêtre sont chacun enregistrés à côté d'eux, sous
« <photo>_web.jpg », à la taille et à la qualité réglées ; une version web qui existe déjà n'est
jamais écrasée.

Options :
      --help     affiche cette aide et termine
      --version  affiche la version et termine

Code de retour : 0 quand la fenêtre a été fermée, 1 quand la photo donnée a été refusée ou
qu'aucun affichage graphique n'a pu être ouvert.
Pour convertir des photos sans fenêtre : varnelio-batch --help.
)";

} // namespace

std::optional<std::string> CommandLineInfo(int argc, const char* const* argv) {
    // argv[argc] is a null pointer, which a string_view cannot be built from, so a start without
    // arguments has to leave here.
    if (argc < 2) {
        return std::nullopt;
    }
    const std::string_view first = argv[1];
    // The whole argument must match: "--helpme", or "photo.jpg --help", falls through to nullopt.
    if (first == "--help") {
        return HelpText;
    }
    if (first == "--version") {
        return std::string("varnelio ") + VARNELIO_VERSION + "\n";
    }
    return std::nullopt;
}

bool PrintInfo(const std::string& text) {
    // fwrite may only fill stdout's buffer, so fflush is needed to learn of a failed write, such
    // as to a full disk.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

} // namespace varnelio
