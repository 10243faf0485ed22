#include "BatchOptions.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <getopt.h>
#include <string_view>

namespace varnelio {

namespace {

int ParseInteger(std::string_view option, std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        throw UsageError(std::string(option) + " doit être entre " + std::to_string(low) + " et " +
                         std::to_string(high) + ", pas " + std::string(text));
    }
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageError(std::string(option) + " attend un nombre entier, pas « " + std::string(text) + " »");
    }
    if (value < low || value > high) {
        throw UsageError(std::string(option) + " doit être entre " + std::to_string(low) + " et " +
                         std::to_string(high) + ", pas " + std::to_string(value));
    }
    return value;
}

void SetKernel(BatchOptions& options, std::string_view name) {
    options.kernel = FindKernel(name);
    if (options.kernel == nullptr) {
        throw UsageError("filtre inconnu « " + std::string(name) +
                         " » ; filtres possibles : " + KernelNames());
    }
}

void SetOutputDir(BatchOptions& options, std::string_view folder) {
    if (folder.empty()) {
        throw UsageError("--output-dir attend un dossier");
    }
    options.outputDir = folder;
}

// An empty suffix would make every JPEG of a folder look like an output of this tool, and a
// delimiter would send the output elsewhere than the name says.
void SetSuffix(BatchOptions& options, std::string_view suffix) {
    if (suffix.empty()) {
        throw UsageError("--suffix attend un texte non vide");
    }
    if (suffix.find('/') != std::string_view::npos) {
        throw UsageError("--suffix ne peut pas contenir « / »");
    }
    options.suffix = suffix;
}

void SetMaxSize(BatchOptions& options, std::string_view text) {
    options.photo.maxBytes = ParseByteSize(text);
}

// The photo options that take no value: which member each one turns on.
template <bool PhotoOptions::*member> void TurnOn(BatchOptions& options, std::string_view) {
    options.photo.*member = true;
}

// Keys of the options that have no one-letter form, past every character.
enum LongOnlyKey : int {
    kFilter = 256,
    kOverwrite,
    kSuffix,
    kVersion,
    kAutoOrient,
    kSrgb,
    kKeepDates,
    kKeepExif,
    kMaxSize,
    kOptimize,
    kProgressive,
    kFast,
};

// One row per option: its long name, its one-letter key (or a LongOnlyKey), whether it takes a
// value, and what it does.
struct OptionRow {
    const char* name;
    int key;
    bool takesValue;
    void (*apply)(BatchOptions& options, std::string_view value);
};

constexpr OptionRow kOptionRows[] = {
    {"size", 's', true,
     [](BatchOptions& o, std::string_view v) {
         o.longSide = ParseInteger("--size", v, kBatchMinLongSide, kBatchMaxLongSide);
     }},
    {"quality", 'q', true,
     [](BatchOptions& o, std::string_view v) { o.quality = ParseInteger("--quality", v, 0, 100); }},
    {"filter", kFilter, true, SetKernel},
    {"output-dir", 'o', true, SetOutputDir},
    {"suffix", kSuffix, true, SetSuffix},
    {"recursive", 'r', false, [](BatchOptions& o, std::string_view) { o.recursive = true; }},
    {"overwrite", kOverwrite, false, [](BatchOptions& o, std::string_view) { o.overwrite = true; }},
    {"auto-orient", kAutoOrient, false, TurnOn<&PhotoOptions::autoOrient>},
    {"srgb", kSrgb, false, TurnOn<&PhotoOptions::srgb>},
    {"keep-dates", kKeepDates, false, [](BatchOptions& o, std::string_view) { o.keepDates = true; }},
    {"keep-exif", kKeepExif, false, TurnOn<&PhotoOptions::keepExif>},
    {"max-size", kMaxSize, true, SetMaxSize},
    {"optimize", kOptimize, false, TurnOn<&PhotoOptions::optimize>},
    {"progressive", kProgressive, false, TurnOn<&PhotoOptions::progressive>},
    {"fast", kFast, false, TurnOn<&PhotoOptions::fast>},
    {"jobs", 'j', true,
     [](BatchOptions& o, std::string_view v) { o.jobs = ParseInteger("--jobs", v, 1, 256); }},
    {"help", 'h', false, [](BatchOptions& o, std::string_view) { o.help = true; }},
    {"version", kVersion, false, [](BatchOptions& o, std::string_view) { o.version = true; }},
};

const OptionRow* FindRow(int key) {
    for (const OptionRow& row : kOptionRows) {
        if (row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

std::string LongName(int key) {
    const OptionRow* row = FindRow(key);
    return row != nullptr ? std::string("--") + row->name : std::string("-") + static_cast<char>(key);
}

std::vector<option> LongOptionTable() {
    std::vector<option> table;
    for (const OptionRow& row : kOptionRows) {
        table.push_back({row.name, row.takesValue ? required_argument : no_argument, nullptr, row.key});
    }
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

// Leading ":" so that a missing value is told apart from an unknown option.
std::string ShortOptionString() {
    std::string letters = ":";
    for (const OptionRow& row : kOptionRows) {
        if (row.key < kFilter) {
            letters += static_cast<char>(row.key);
            if (row.takesValue) {
                letters += ':';
            }
        }
    }
    return letters;
}

// The text for what getopt_long refused, from its optopt: the option's key when it was given a
// value it does not take, the letter of an unknown short option, or 0 for an unknown or ambiguous
// long option, `word` being then the word it stopped on.
std::string RefusedOptionText(int key, std::string_view word) {
    if (key != 0) {
        return FindRow(key) != nullptr ? LongName(key) + " ne prend pas de valeur"
                                       : "option inconnue : -" + std::string(1, static_cast<char>(key));
    }
    std::string_view name = word.substr(word.starts_with("--") ? 2 : 0);
    name = name.substr(0, name.find('='));
    std::string matches;
    int count = 0;
    for (const OptionRow& row : kOptionRows) {
        if (std::string_view(row.name).starts_with(name)) {
            matches += std::string(count++ > 0 ? ", " : "") + "--" + row.name;
        }
    }
    if (count > 1) {
        return "option ambiguë : --" + std::string(name) + " (" + matches + ")";
    }
    return "option inconnue : --" + std::string(name);
}

} // namespace

BatchOptions ParseBatchOptions(int argc, const char* const* argv) {
    BatchOptions options;
    options.kernel = FindKernel("Mitchell");
    const std::vector<option> longOptions = LongOptionTable();
    const std::string shortOptions = ShortOptionString();
    // getopt_long reorders the words (options first) but never writes into them.
    std::vector<char*> words;
    for (int i = 0; i < argc; ++i) {
        words.push_back(const_cast<char*>(argv[i]));
    }
    words.push_back(nullptr);
    opterr = 0;
    optind = 0; // start afresh, whatever an earlier parse left
    for (;;) {
        const int key = getopt_long(argc, words.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (key == -1) {
            break;
        }
        if (key == ':') {
            throw UsageError(LongName(optopt) + " attend une valeur");
        }
        const OptionRow* row = FindRow(key);
        if (key == '?' || row == nullptr) {
            throw UsageError(RefusedOptionText(optopt, words[static_cast<std::size_t>(optind - 1)]));
        }
        row->apply(options, optarg != nullptr ? std::string_view(optarg) : std::string_view());
    }
    for (int i = optind; i < argc; ++i) {
        options.photos.emplace_back(words[static_cast<std::size_t>(i)]);
    }
    if (!options.help && !options.version && options.photos.empty()) {
        throw UsageError("aucune photo indiquée");
    }
    return options;
}

std::uint64_t ParseByteSize(std::string_view text) {
    const auto refuse = [&] {
        return UsageError("--max-size attend une taille comme 40k ou 1M, pas « " + std::string(text) + " »");
    };
    std::string number;
    std::size_t at = 0;
    while (at < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.' || text[at] == ',')) {
        number += text[at] == ',' ? '.' : text[at];
        ++at;
    }
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    std::string unit;
    for (; at < text.size(); ++at) {
        unit += static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
    }
    double multiplier = 0;
    if (unit.empty() || unit == "o" || unit == "b") {
        multiplier = 1;
    } else if (unit == "k" || unit == "ko" || unit == "kb" || unit == "kio" || unit == "kib") {
        multiplier = 1024;
    } else if (unit == "m" || unit == "mo" || unit == "mb" || unit == "mio" || unit == "mib") {
        multiplier = 1024.0 * 1024.0;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || multiplier == 0) {
        throw refuse();
    }
    const double bytes = std::floor(value * multiplier);
    if (bytes < 1 || bytes > 1e15) {
        throw UsageError("--max-size doit être d'au moins un octet, pas « " + std::string(text) + " »");
    }
    return static_cast<std::uint64_t>(bytes);
}

const char* BatchHelpText() {
    return R"(Utilisation : varnelio-batch [options] PHOTO|DOSSIER...

Transforme chaque photo (JPEG ou BMP) en une petite photo JPEG pour le web, exactement comme la
fenêtre de Varnelio l'enregistre : la photo est rééchantillonnée pour que son plus grand côté ait
la longueur choisie, encodée à la qualité choisie et enregistrée sous son chemin sans extension
suivi de « _web.jpg ».

Un dossier donne les photos JPEG et BMP qu'il contient, dans l'ordre de leurs noms ; les fichiers
et dossiers cachés, les autres fichiers et les versions web déjà faites (noms finissant par le
suffixe suivi de « .jpg ») sont passés sous silence, et les liens vers des dossiers ne sont pas
suivis.

Options :
  -s, --size N          longueur du plus grand côté en pixels, de 1 à 16384 (600 par défaut)
  -q, --quality Q       qualité JPEG, de 0 à 100 (25 par défaut)
      --filter NOM      filtre de rééchantillonnage : Box, Triangle, Hermite, Bell, B-Spline,
                        Lanczos3 ou Mitchell (Mitchell par défaut)
  -r, --recursive       parcourt aussi les sous-dossiers des dossiers donnés
  -o, --output-dir DOSSIER
                        enregistre les versions web dans DOSSIER (créé au besoin) plutôt qu'à
                        côté de chaque photo ; les photos trouvées dans un dossier y gardent
                        leur place dans l'arborescence
      --suffix TEXTE    fin du nom des versions web, avant « .jpg » (« _web » par défaut)
      --overwrite       remplace les versions web qui existent déjà (sinon la photo est ignorée)

Options pour les photos d'appareils et de téléphones (sans elles, les octets sont ceux de la
fenêtre) :
      --auto-orient     tourne l'image comme l'indique l'étiquette d'orientation de la photo ;
                        la version web n'a plus d'étiquette d'orientation
      --srgb            convertit en sRGB les couleurs d'une photo qui a un profil de couleurs
                        (Adobe RGB, Display P3...) ; les photos sans profil ne changent pas
      --keep-exif       copie les données de l'appareil (EXIF), sans la position GPS ni la
                        vignette ; l'orientation y devient 1 quand --auto-orient a tourné l'image
      --keep-dates      la version web prend la date de modification de la photo
      --max-size TAILLE la plus haute qualité, au plus celle de -q, dont le fichier tient en
                        TAILLE octets (40k, 1M ; 1k = 1024 octets) ; la ligne de la photo donne
                        la qualité choisie, et une photo qui ne tient pas même en qualité 0 est
                        en échec sans rien écrire
      --optimize        tables de Huffman optimales : fichier plus petit, mêmes pixels
      --progressive     JPEG progressif : fichier plus petit, mêmes pixels
      --fast            décode la photo JPEG à échelle réduite avant de la rééchantillonner :
                        plus rapide, visuellement identique (PSNR de 38 dB au moins) mais pas
                        exact au bit près
  -j, --jobs N          utilise N fils d'exécution en tout (par défaut, un par cœur du
                        processeur) : les photos sont converties côte à côte, et une photo qui
                        dispose d'un fil de plus décode sur l'un et rééchantillonne sur l'autre ;
                        les octets produits n'en dépendent jamais
  -h, --help            affiche cette aide
      --version         affiche la version

Une option longue peut être abrégée tant qu'elle reste sans ambiguïté (--qual 40).

Pour chaque photo, une ligne donne la largeur, la hauteur et le poids avant et après, suivie du
rapport de taille (temps de transfert à 56,6 Kbps). Une photo en échec affiche son erreur et les
autres continuent ; une photo dont la version web existe déjà est ignorée (ainsi, relancer la
commande ne convertit que les nouvelles photos) ; aucune photo n'est jamais écrasée. Quand deux
photos donnent le même nom de version web, la première convertie le prend. Sur un terminal, une
ligne de progression donne le nombre de photos par seconde et le temps restant. La dernière ligne
compte les photos : « N converties, N ignorées, N en échec ».

Code de retour : 0 si aucune photo n'a échoué, 1 si certaines ont échoué ou si les résultats
n'ont pas pu être écrits, 2 pour une erreur d'utilisation.
)";
}

std::string BatchVersionText() {
    return std::string("varnelio-batch ") + VARNELIO_VERSION + "\n";
}

} // namespace varnelio
