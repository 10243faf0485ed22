/*
 * Turns the words of the batch's command line into a checked BatchOptions, or throws a UsageError
 * with a French text for the user. The table kOptionRows ties an option's names, value and help to
 * its setter, and the tables getopt_long needs and the texts for refused words are built from it.
 * ParseBatchOptions runs the setters in the order of the words, each checking its own value. Rules
 * between options wait until all the words are read, because options may come in any order.
 */
#include "cli/BatchOptions.h"

#include "encoders/BatchOutputFormats.h"
#include "formats/BatchPhotoFormats.h"
#include "photo-options/PhotoOptions.h"
#include "platform/core/TemporaryFiles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <getopt.h>
#include <string_view>

namespace varnelio {

namespace {

// Reads the whole of `text` as a decimal integer from low to high, both included; `option` only
// names the option in the error. from_chars takes a minus sign but no plus sign and no leading
// space, so "-3" is refused for its range and "+3" as not being an integer.
int ParseInteger(std::string_view option, std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // On overflow from_chars leaves value untouched, so this case comes first and quotes the text:
    // 99999999999 is told to be out of range rather than shown as 0 or called no integer.
    if (error == std::errc::result_out_of_range) {
        throw UsageError(std::string(option) + " doit être entre " + std::to_string(low) + " et " +
                         std::to_string(high) + ", pas " + std::string(text));
    }
    // from_chars stops at the first character it can't use without calling that an error;
    // comparing end with the end of the text is what refuses "60px", read as 60 with "px" left
    // over. Empty text fails through error.
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageError(std::string(option) + " attend un nombre entier, pas « " + std::string(text) + " »");
    }
    if (value < low || value > high) {
        throw UsageError(std::string(option) + " doit être entre " + std::to_string(low) + " et " +
                         std::to_string(high) + ", pas " + std::to_string(value));
    }
    return value;
}

// "Box, Triangle, ..." with `last` before the last name.
std::string KernelList(std::string_view last) {
    std::string list;
    for (std::size_t i = 0; i < KernelTable.size(); ++i) {
        // The first name takes no separator, even when it is also the last. With " ou " as `last`,
        // three names A, B and C give "A, B ou C"; with ", " the list is plain.
        list += (i == 0 ? "" : i + 1 < KernelTable.size() ? ", " : std::string(last)) + KernelTable[i].Name;
    }
    return list;
}

// "600" or "1200x630" (or "1200X630", "1200×630"): a longer side or a box, each side within the
// batch's range.
WebSize ParseWebSize(std::string_view item) {
    std::size_t cross = item.find_first_of("xX");
    std::size_t crossLength = 1;
    // npos is the largest value, so `times < cross` also holds when there is no x or X. The sign ×
    // takes more than one byte in UTF-8, hence a length kept beside the position: for "1200×630"
    // cross is 4, and the height starts after the whole sign, at "630".
    if (const std::size_t times = item.find("×"); times != std::string_view::npos && times < cross) {
        cross = times;
        crossLength = std::string_view("×").size();
    }
    if (cross == std::string_view::npos) {
        // No separator means a longer side; the integer converts to a WebSize that is not a box.
        return ParseInteger("--size", item, kBatchMinLongSide, kBatchMaxLongSide);
    }
    const std::string_view width = item.substr(0, cross);
    const std::string_view height = item.substr(cross + crossLength);
    // Refuses "x630", "600x" and "1x2x3" with a message about the shape of the value. Without this
    // test ParseInteger would refuse them too, but would complain of an empty or odd number.
    if (width.empty() || height.empty() || height.find_first_of("xX") != std::string_view::npos) {
        throw UsageError("--size attend une longueur (600) ou une boîte LARGEURxHAUTEUR (1200x630), pas « " +
                         std::string(item) + " »");
    }
    return WebSize::Box(ParseInteger("--size", width, kBatchMinLongSide, kBatchMaxLongSide),
                        ParseInteger("--size", height, kBatchMinLongSide, kBatchMaxLongSide));
}

// "600", "320,640,1280" or "600,1200x630": distinct sizes.
void SetSizes(BatchOptions& options, std::string_view text) {
    // Sizes are gathered apart and moved into the options once all are valid. A second -s
    // therefore replaces the sizes of the first instead of adding to them.
    std::vector<WebSize> sizes;
    std::size_t start = 0;
    for (;;) {
        // After a comma at the very end, start equals the length of the text, which find and
        // substr both accept: "320," yields "320", then an empty item, which is refused. The same
        // test catches ",320" and an empty value.
        const std::size_t comma = text.find(',', start);
        const std::string_view item =
            text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (item.empty()) {
            throw UsageError("--size attend des tailles séparées par des virgules, pas « " +
                             std::string(text) + " »");
        }
        const WebSize size = ParseWebSize(item);
        // Compares parsed sizes, not their spelling, so "600,0600" is a duplicate. Versions of one
        // photo are told apart by their size in the file name, so two equal sizes would aim at the
        // same output.
        if (std::find(sizes.begin(), sizes.end(), size) != sizes.end()) {
            throw UsageError("--size donne deux fois " +
                             std::string(size.IsBox() ? "la boîte " : "la longueur ") + size.Text());
        }
        sizes.push_back(size);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // Counted after the loop so that the message can give the number of sizes asked for.
    if (sizes.size() > kBatchMaxSizes) {
        throw UsageError("--size accepte au plus " + std::to_string(kBatchMaxSizes) + " tailles, pas " +
                         std::to_string(sizes.size()));
    }
    options.sizes = std::move(sizes);
}

void SetGravity(BatchOptions& options, std::string_view name) {
    static constexpr std::pair<std::string_view, Gravity> kGravities[] = {
        {"centre", Gravity::Centre}, {"top", Gravity::Top},     {"bottom", Gravity::Bottom},
        {"left", Gravity::Left},     {"right", Gravity::Right}, {"attention", Gravity::Attention},
    };
    // Names must match exactly, case included. A new position needs its entry in this table and
    // its name in the error below and in the help of --gravity.
    for (const auto& [text, gravity] : kGravities) {
        if (name == text) {
            options.gravity = gravity;
            // Recorded apart from the value, so that --gravity centre, which asks for the default,
            // is still noticed by CheckOptionCombinations when there is no box to crop to.
            options.gravityGiven = true;
            return;
        }
    }
    throw UsageError("--gravity inconnue « " + std::string(name) +
                     " » ; possibles : centre, top, bottom, left, right ou attention");
}

void SetKernel(BatchOptions& options, std::string_view name) {
    // A failed search leaves a null kernel in the options, but the throw below abandons them:
    // ParseBatchOptions never returns options left by a setter that threw.
    options.kernel = FindKernel(name);
    if (options.kernel == nullptr) {
        throw UsageError("filtre inconnu « " + std::string(name) +
                         " » ; filtres possibles : " + KernelList(", "));
    }
}

void SetOutputDir(BatchOptions& options, std::string_view folder) {
    // An empty outputDir stands for no output folder, as the test on --base in ParseBatchOptions
    // shows, so an empty value given by the user, as in --output-dir=, would pass unnoticed.
    if (folder.empty()) {
        throw UsageError("--output-dir attend un dossier");
    }
    options.outputDir = folder;
}

// An empty suffix would make every JPEG of a folder look like an output of this tool, and a
// delimiter would send the output elsewhere than the name says (the template's own rule).
void SetSuffix(BatchOptions& options, std::string_view suffix) {
    if (suffix.empty()) {
        throw UsageError("--suffix attend un texte non vide");
    }
    // The suffix becomes a name template, so --suffix and --name end in the same member and the
    // rest of the program has one rule for names. The template's error is rethrown as a UsageError
    // behind the option's name, so its text has to read on from "--suffix ".
    try {
        options.name = NameTemplate::WithSuffix(suffix);
    } catch (const NameTemplateError& e) {
        throw UsageError(std::string("--suffix ") + e.what());
    }
    // With --name also given, the later of the two would win in options.name without a word; the
    // two flags let CheckOptionCombinations refuse the pair.
    options.suffixGiven = true;
}

void SetName(BatchOptions& options, std::string_view text) {
    // A template is checked as it is built, so a malformed one stops the parse here, before any
    // photo is looked at.
    try {
        options.name = NameTemplate(text);
    } catch (const NameTemplateError& e) {
        throw UsageError(std::string("--name ") + e.what());
    }
    options.nameGiven = true;
}

void SetFormat(BatchOptions& options, std::string_view name) {
    // FindBatchOutputFormat gives null for a name it does not know. The throw keeps that null from
    // reaching CheckOptionCombinations, which dereferences the format without a test.
    options.format = FindBatchOutputFormat(name);
    if (options.format == nullptr) {
        throw UsageError("format inconnu « " + std::string(name) +
                         " » ; formats possibles : " + BatchOutputFormatNames());
    }
}

// "-" may be named once: standard input can be read only once.
void AddFileList(BatchOptions& options, std::string_view path) {
    if (path.empty()) {
        throw UsageError("--files-from attend un fichier, ou « - » pour l'entrée standard");
    }
    if (path == "-" &&
        std::find(options.fileLists.begin(), options.fileLists.end(), "-") != options.fileLists.end()) {
        throw UsageError("--files-from - ne peut être donné qu'une fois");
    }
    // Lists add up in the order given, unlike the sizes of -s, and BatchInputs reads them in that
    // order.
    options.fileLists.emplace_back(path);
}

void SetBase(BatchOptions& options, std::string_view folder) {
    // An empty base means that none was given, here as for the output folder, so an empty value is
    // refused instead of being taken for its absence.
    if (folder.empty()) {
        throw UsageError("--base attend un dossier");
    }
    options.base = folder;
}

void SetShard(BatchOptions& options, std::string_view text) {
    // Returns the error rather than throwing it, so that each use reads as a throw and the whole
    // value is quoted whichever half is wrong.
    const auto refuse = [&] {
        return UsageError("--shard attend K/N, la part K de N parts avec 1 ≤ K ≤ N (2/5), pas « " +
                          std::string(text) + " »");
    };
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        throw refuse();
    }
    // Reads one half of K/N as a whole number of at least 1. Only the first slash splits the text,
    // so in "2/5/1" the second half is "5/1", where from_chars stops at the slash and the value is
    // refused. Zero, negative and overflowing numbers are refused as well.
    const auto number = [&](std::string_view digits) {
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value < 1) {
            throw refuse();
        }
        return value;
    };
    const int index = number(text.substr(0, slash));
    const int count = number(text.substr(slash + 1));
    // With both at least 1, this leaves 1 ≤ K ≤ N: "5/5" is the last share and "6/5" is refused.
    if (index > count) {
        throw refuse();
    }
    options.shard = {index, count};
}

// Butteraugli distances: 1 is about where a difference starts to be seen, 10 a picture ruined.
constexpr double kMinDistance = 0.1;
// Both limits are included. The error of SetTargetQuality and the help of --target-quality spell
// them out by hand, so a change here has to be made there too.
constexpr double kMaxDistance = 10;

void SetTargetQuality(BatchOptions& options, std::string_view text) {
    // from_chars knows only the point, whatever the locale, so a French "1,5" is rewritten as
    // "1.5" in a copy while the messages quote the text as typed. "1,2,3" becomes "1.2.3", where
    // reading stops at the second point, and is refused.
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
        throw UsageError("--target-quality attend une distance comme 1,5, pas « " + std::string(text) + " »");
    }
    // Written as a negated range because from_chars accepts "nan", for which every comparison is
    // false: `value < kMinDistance || value > kMaxDistance` would let it through.
    if (!(value >= kMinDistance && value <= kMaxDistance)) {
        throw UsageError("--target-quality doit être entre 0,1 et 10, pas " + std::string(text));
    }
    options.photo.maxDistance = value;
}

void SetMaxSize(BatchOptions& options, std::string_view text) {
    // A maxBytes of 0 means no limit to the code that tests it; ParseByteSize refuses anything
    // under one byte, so a limit the user gave is never mistaken for none.
    options.photo.maxBytes = ParseByteSize(text);
}

// The photo options that take no value: which member each one turns on or off.
template <bool PhotoOptions::*member> void TurnOn(BatchOptions& options, std::string_view) {
    options.photo.*member = true;
}
// Takes a value it ignores, so that it can stand in the table beside the setters that read theirs.
template <bool PhotoOptions::*member> void TurnOff(BatchOptions& options, std::string_view) {
    options.photo.*member = false;
}

// Keys of the options that have no one-letter form, past every character.
enum LongOnlyKey : int {
    // Has to stay the first and smallest of these keys: ShortOptionString takes any key below it
    // for a letter. New keys go after it, so that none can be equal to a character or to the ':'
    // and '?' getopt_long returns.
    kFilter = 256,
    kOverwrite,
    kSuffix,
    kVersion,
    kAutoOrient,
    kKeepOrientation,
    kSrgb,
    kKeepColours,
    kShrinkOnly,
    kKeepDates,
    kKeepExif,
    kMaxSize,
    kOptimize,
    kProgressive,
    kFast,
    kFormat,
    kLossless,
    kFilesFrom,
    kBase,
    kShard,
    kJson,
    kQuiet,
    kDryRun,
    kSrcset,
    kTargetQuality,
    kNoHdr,
    kFit,
    kFill,
    kGravity,
    kName,
};

// Each thread writes one file at a time through a temporary file, and temporary files in flight
// have a fixed number of slots.
constexpr int kMaxJobs = 256;

// Far beyond any file the batch writes (1 TiB), and exact in a double.
constexpr double kMaxByteSize = 1099511627776.0;
// Stops the build if the ceiling of --jobs is ever raised past the slots, which would otherwise
// show only in a run with that many threads.
static_assert(kMaxJobs <= kTemporaryFileSlots);

// One row per option: long name, key, name of the value, help group, help text and setter. The key
// is a letter when the option has a short form, else a LongOnlyKey. A null value name means that
// the option takes no value, and both getopt tables follow it. An option added here is parsed and
// named in errors with no other change than its key; keys must be distinct, since FindRow returns
// the first row that matches.
constexpr OptionRow kOptionRows[] = {
    {"size", 's', "TAILLE[,TAILLE...]", OptionGroup::Conversion,
     "longueur du plus grand côté en pixels, de 1 à 16384 (600 par défaut), ou boîte "
     "LARGEURxHAUTEUR (1200x630, chaque côté de 1 à 16384 ; voir --fit et --fill) ; plusieurs "
     "tailles séparées par des virgules (-s 320,640,1280 ou -s 600,1200x630) donnent une "
     "version par taille, d'un seul décodage, nommée <photo>_web-<TAILLE>.jpg",
     SetSizes},
    {"fit", kFit, nullptr, OptionGroup::Conversion,
     "une boîte contient toute la photo, comme par défaut : le côté qui la limite fait exactement "
     "celui de la boîte, l'autre est arrondi (1200x630 donne 840 x 630 d'une photo 4 x 3)",
     [](BatchOptions& o, std::string_view) {
         o.boxFit = BoxFit::Fit;
         // A --fill that follows overwrites boxFit, and the reverse; the two flags keep the trace
         // of both so that the pair can be refused whatever its order.
         o.fitGiven = true;
     }},
    {"fill", kFill, nullptr, OptionGroup::Conversion,
     "la photo couvre toute la boîte : elle est d'abord recadrée à la forme de la boîte (le "
     "recadrage placé par --gravity), puis rééchantillonnée à exactement LARGEUR x HAUTEUR",
     [](BatchOptions& o, std::string_view) {
         o.boxFit = BoxFit::Fill;
         o.fillGiven = true;
     }},
    {"gravity", kGravity, "POSITION", OptionGroup::Conversion,
     "avec --fill, la partie de la photo, vue à l'endroit, que garde le recadrage : centre (par "
     "défaut), top (le haut), bottom (le bas), left (la gauche), right (la droite) ou attention (la "
     "partie la plus détaillée : celle où les contours de la luminosité, mesurés par le laplacien, "
     "sont les plus forts) ; top et bottom ne jouent que sur une photo recadrée en hauteur, left et "
     "right en largeur, l'autre étant centrée",
     SetGravity},
    {"srcset", kSrcset, nullptr, OptionGroup::Conversion,
     "après chaque photo, affiche la valeur srcset de ses versions d'une longueur (pas de ses "
     "boîtes) pour une page web",
     [](BatchOptions& o, std::string_view) { o.srcset = true; }},
    {"shrink-only", kShrinkOnly, nullptr, OptionGroup::Conversion,
     "n'agrandit pas une photo dont le plus grand côté ne dépasse pas la longueur demandée, qui tient "
     "dans sa boîte, ou, avec --fill, dont le recadrage tient dans la boîte : sa version web garde la "
     "taille de la photo (du recadrage ; mêmes options), et sa ligne dit « non agrandie »",
     [](BatchOptions& o, std::string_view) { o.shrinkOnly = true; }},
    {"quality", 'q', "Q", OptionGroup::Conversion,
     "qualité, de 0 à 100 sur l'échelle de chaque format (25 par défaut)",
     [](BatchOptions& o, std::string_view v) {
         o.quality = ParseInteger("--quality", v, 0, 100);
         // Tells a -q that was typed from the default quality. BatchJobSettings needs the
         // difference: under --target-quality the search goes up to 100 unless -q was given, even
         // with the default's own value.
         o.qualityGiven = true;
     }},
    {"filter", kFilter, "NOM", OptionGroup::Conversion,
     "filtre de rééchantillonnage : {filtres} (Mitchell par défaut)", SetKernel},
    {"recursive", 'r', nullptr, OptionGroup::Conversion,
     "parcourt aussi les sous-dossiers des dossiers donnés",
     [](BatchOptions& o, std::string_view) { o.recursive = true; }},
    {"output-dir", 'o', "DOSSIER", OptionGroup::Conversion,
     "enregistre les versions web dans DOSSIER (créé au besoin) plutôt qu'à "
     "côté de chaque photo ; les photos trouvées dans un dossier y gardent "
     "leur place dans l'arborescence",
     SetOutputDir},
    {"format", kFormat, "NOM", OptionGroup::Conversion,
     "format des versions web : {formats} (jpeg par défaut, dont les octets "
     "sont ceux de la fenêtre) ; la version web prend l'extension du format "
     "(.jpg, .webp, .avif, .jxl) ; -q suit l'échelle de chaque format, faite pour "
     "donner à peu près le même aspect à qualité égale",
     SetFormat},
    {"lossless", kLossless, nullptr, OptionGroup::Conversion,
     "WebP ou JPEG XL sans perte : exactement les pixels rééchantillonnés ; en "
     "WebP, -q règle alors l'effort de compression (100 : le plus petit fichier, "
     "le plus lent)",
     [](BatchOptions& o, std::string_view) { o.lossless = true; }},
    {"name", kName, "MODÈLE", OptionGroup::Conversion,
     "nom des versions web, sans l'extension du format, qui est ajoutée ({nom}_web par défaut) : "
     "{nom} le nom de la photo sans son extension, {largeur} et {hauteur} la taille de la version "
     "vue à l'endroit, {taille} la taille demandée comme -s l'écrit (600, 1200x630), {qualite} la "
     "qualité demandée, {format} le format (jpeg...), {date} le jour de la prise de vue selon les "
     "données de l'appareil, sinon celui du fichier (AAAA-MM-JJ) ; {{ et }} pour une accolade ; "
     "avec plusieurs tailles, un modèle sans {taille} est suivi de -<TAILLE> ; un modèle qui "
     "contient « / », « \\ » ou « .. », ou ni {nom} ni {date}, est refusé",
     SetName},
    {"suffix", kSuffix, "TEXTE", OptionGroup::Conversion,
     "fin du nom des versions web, avant l'extension (« _web » par défaut) : --suffix TEXTE est "
     "--name {nom}TEXTE",
     SetSuffix},
    {"overwrite", kOverwrite, nullptr, OptionGroup::Conversion,
     "remplace les versions web qui existent déjà (sinon la photo est ignorée)",
     [](BatchOptions& o, std::string_view) { o.overwrite = true; }},

    {"keep-orientation", kKeepOrientation, nullptr, OptionGroup::Photo,
     "garde l'image comme elle est enregistrée, sans la tourner : par défaut, chaque photo est "
     "tournée à l'endroit comme l'indique son étiquette d'orientation (ou, en HEIF et AVIF, ses "
     "transformations), et sa version web n'a plus d'étiquette d'orientation",
     TurnOff<&PhotoOptions::autoOrient>},
    {"auto-orient", kAutoOrient, nullptr, OptionGroup::Photo,
     "tourne l'image à l'endroit, comme par défaut (annule --keep-orientation)",
     TurnOn<&PhotoOptions::autoOrient>},
    {"keep-colours", kKeepColours, nullptr, OptionGroup::Photo,
     "garde les couleurs comme elles sont enregistrées : par défaut, les couleurs d'une photo qui a "
     "un profil de couleurs autre que sRGB (Adobe RGB, Display P3...) sont converties en sRGB, les "
     "couleurs du web, et les photos sans profil ou en sRGB ne changent pas",
     TurnOff<&PhotoOptions::srgb>},
    {"srgb", kSrgb, nullptr, OptionGroup::Photo,
     "convertit les couleurs en sRGB, comme par défaut (annule --keep-colours)", TurnOn<&PhotoOptions::srgb>},
    {"keep-exif", kKeepExif, nullptr, OptionGroup::Photo,
     "copie les données de l'appareil (EXIF), sans la position GPS ni la "
     "vignette ; l'orientation y devient 1 quand l'image a été tournée à l'endroit "
     "(en WebP dans le bloc EXIF, en AVIF dans l'élément Exif, en JPEG XL dans "
     "la boîte Exif)",
     TurnOn<&PhotoOptions::keepExif>},
    {"keep-dates", kKeepDates, nullptr, OptionGroup::Photo,
     "la version web prend la date de modification de la photo",
     [](BatchOptions& o, std::string_view) { o.keepDates = true; }},
    {"no-hdr", kNoHdr, nullptr, OptionGroup::Photo,
     "n'écrit que l'image standard d'une photo HDR : sans cette option, la carte "
     "de gain d'un JPEG Ultra HDR, d'une photo HEIC d'iPhone ou d'un AVIF (ISO "
     "21496-1) est rééchantillonnée et tournée avec l'image et écrite avec elle "
     "(JPEG Ultra HDR) ; dans les autres formats de sortie, la ligne de la photo "
     "dit qu'elle n'est pas conservée",
     [](BatchOptions& o, std::string_view) { o.keepGainMap = false; }},
    {"max-size", kMaxSize, "TAILLE", OptionGroup::Photo,
     "la plus haute qualité, au plus celle de -q, dont le fichier tient en "
     "TAILLE octets (40k, 1M ; 1k = 1024 octets) ; la ligne de la photo donne "
     "la qualité choisie, et une photo qui ne tient pas même en qualité 0 est "
     "en échec sans rien écrire",
     SetMaxSize},
    {"target-quality", kTargetQuality, "D", OptionGroup::Photo,
     "la plus basse qualité dont la version web reste à une distance de "
     "Butteraugli d'au plus D de l'image rééchantillonnée (de 0,1 à 10 ; 1 : "
     "différence à peine visible, 1,5 : bon choix pour le web), cherchée de 0 "
     "à 100 ou jusqu'à -q quand il est donné ; avec --max-size, la plus stricte "
     "l'emporte ; la ligne de la photo donne la qualité et la distance",
     SetTargetQuality},
    {"optimize", kOptimize, nullptr, OptionGroup::Photo,
     "tables de Huffman optimales : fichier plus petit, mêmes pixels", TurnOn<&PhotoOptions::optimize>},
    {"progressive", kProgressive, nullptr, OptionGroup::Photo,
     "JPEG progressif : fichier plus petit, mêmes pixels", TurnOn<&PhotoOptions::progressive>},
    {"fast", kFast, nullptr, OptionGroup::Photo,
     "décode la photo JPEG ou WebP à échelle réduite avant de la "
     "rééchantillonner : plus rapide, visuellement identique (PSNR de 35 dB au "
     "moins) mais pas exact au bit près",
     TurnOn<&PhotoOptions::fast>},

    {"files-from", kFilesFrom, "LISTE", OptionGroup::Scale,
     "convertit aussi les photos dont les chemins sont dans le fichier LISTE, un par ligne (« - » pour "
     "l'entrée standard) ; les lignes vides sont passées, et un dossier de la liste n'est pas parcouru ; "
     "sous -o, un chemin relatif garde ses dossiers (voir --base pour un chemin absolu)",
     AddFileList},
    {"base", kBase, "DOSSIER", OptionGroup::Scale,
     "avec --files-from et -o : un chemin d'une liste sous DOSSIER garde ses dossiers à partir de "
     "DOSSIER sous le dossier de sortie (/data/photos/2019/a.jpg avec --base /data/photos : "
     "<sortie>/2019/a_web.jpg), un chemin hors de DOSSIER est en échec ; sans --base, un chemin "
     "relatif garde ses propres dossiers et un chemin absolu n'en garde aucun",
     SetBase},
    {"null", '0', nullptr, OptionGroup::Scale,
     "les chemins des listes finissent par un octet nul plutôt que par une fin de ligne (find -print0)",
     [](BatchOptions& o, std::string_view) { o.nullSeparated = true; }},
    {"shard", kShard, "K/N", OptionGroup::Scale,
     "ne convertit que la part K des N parts des photos prévues : la part d'une photo ne dépend que de "
     "son chemin sous le dossier donné (de son nom pour une photo donnée elle-même), et les N parts "
     "lancées ensemble, sur une machine ou plusieurs, convertissent chaque photo une fois",
     SetShard},
    {"json", kJson, nullptr, OptionGroup::Scale,
     "écrit un objet JSON par photo sur la sortie standard, puis un bilan ; les lignes en français "
     "passent sur la sortie d'erreur",
     [](BatchOptions& o, std::string_view) { o.json = true; }},
    {"quiet", kQuiet, nullptr, OptionGroup::Scale,
     "n'écrit de ligne en français que pour les photos en échec, et aucune avec --json",
     [](BatchOptions& o, std::string_view) { o.quiet = true; }},
    {"dry-run", kDryRun, nullptr, OptionGroup::Scale,
     "parcourt et prévoit sans rien écrire : dit quelles photos seraient converties, lesquelles "
     "seraient ignorées et pourquoi",
     [](BatchOptions& o, std::string_view) { o.dryRun = true; }},

    {"jobs", 'j', "N", OptionGroup::Other,
     "utilise N fils d'exécution en tout (par défaut, un par processeur que le "
     "processus peut utiliser : ceux de son masque d'affinité, au plus le quota "
     "de son groupe de contrôle arrondi au-dessus) : les photos sont converties côte à côte, et une photo "
     "qui "
     "dispose d'un fil de plus décode sur l'un et rééchantillonne sur l'autre ; "
     "les octets produits n'en dépendent jamais",
     [](BatchOptions& o, std::string_view v) { o.jobs = ParseInteger("--jobs", v, 1, kMaxJobs); }},
    {"help", 'h', nullptr, OptionGroup::Other, "affiche cette aide",
     [](BatchOptions& o, std::string_view) { o.help = true; }},
    {"version", kVersion, nullptr, OptionGroup::Other, "affiche la version",
     [](BatchOptions& o, std::string_view) { o.version = true; }},
};

// Returns null for a key without a row, which happens for the '?' and ':' of getopt_long and for
// an unknown letter in optopt; callers test for it.
const OptionRow* FindRow(int key) {
    for (const OptionRow& row : kOptionRows) {
        if (row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

// Names an option in errors by its long form even when it was typed short: a missing value after
// -s is told of --size. A key without a row is shown as the letter it is.
std::string LongName(int key) {
    const OptionRow* row = FindRow(key);
    return row != nullptr ? std::string("--") + row->name : std::string("-") + static_cast<char>(key);
}

std::vector<option> LongOptionTable() {
    std::vector<option> table;
    for (const OptionRow& row : kOptionRows) {
        // The flag pointer is null so that getopt_long returns the row's key instead of storing
        // it. The names are not copied: the entries point into kOptionRows, which lasts as long as
        // the program.
        table.push_back(
            {row.name, row.valueName != nullptr ? required_argument : no_argument, nullptr, row.key});
    }
    // getopt_long is given no count and finds the end of the table by this entry of zeros.
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

// Leading ":" so that a missing value is told apart from an unknown option.
std::string ShortOptionString() {
    // A colon after a letter means that it takes a value. The rows as they stand give
    // ":s:q:ro:0j:h", so -r, -0 and -h take none.
    std::string letters = ":";
    for (const OptionRow& row : kOptionRows) {
        if (row.key < kFilter) {
            letters += static_cast<char>(row.key);
            if (row.valueName != nullptr) {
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
        // A known key here means a value given to an option that takes none, as in --json=1; a
        // letter without a row was never an option.
        return FindRow(key) != nullptr ? LongName(key) + " ne prend pas de valeur"
                                       : "option inconnue : -" + std::string(1, static_cast<char>(key));
    }
    // Gets back the bare name from the word: "--keep=1" becomes "keep". getopt_long accepts an
    // abbreviation that fits a single option, so the rows are searched by prefix to tell an
    // ambiguous word from an unknown one.
    std::string_view name = word.substr(word.starts_with("--") ? 2 : 0);
    name = name.substr(0, name.find('='));
    std::vector<std::string_view> matches;
    for (const OptionRow& row : kOptionRows) {
        if (std::string_view(row.name).starts_with(name)) {
            matches.push_back(row.name);
        }
    }
    // Sorted, so that the message does not depend on the order of the table: --keep lists
    // --keep-colours, --keep-dates, --keep-exif and --keep-orientation.
    if (matches.size() > 1) {
        std::sort(matches.begin(), matches.end());
        std::string list;
        for (const std::string_view match : matches) {
            list += (list.empty() ? "--" : ", --") + std::string(match);
        }
        return "option ambiguë : --" + std::string(name) + " (" + list + ")";
    }
    return "option inconnue : --" + std::string(name);
}

} // namespace

// Sets the tables and the finishing before any option is read. The finishing is held by address,
// so the object PhotoOptionsFinishing refers to must outlive the options and their copies.
BatchOptions::BatchOptions() {
    formats = BatchPhotoFormats();
    outputFormats = BatchOutputFormats();
    finishing = &PhotoOptionsFinishing();
}

// Reads the words in one pass, running the setter of each option as it comes, then takes what
// remains as photos and checks what only the whole line can tell. An option given twice runs its
// setter twice, so the last value wins except for --files-from, which adds. getopt_long keeps its
// place in global variables, so only one parse may run at a time.
BatchOptions ParseBatchOptions(int argc, const char* const* argv) {
    BatchOptions options;
    const std::vector<option> longOptions = LongOptionTable();
    const std::string shortOptions = ShortOptionString();
    // getopt_long reorders the words (options first) but never writes into them.
    std::vector<char*> words;
    for (int i = 0; i < argc; ++i) {
        words.push_back(const_cast<char*>(argv[i]));
    }
    // The words are a copy of the pointers, so the reordering stays out of the caller's argv; the
    // null at the end is the one an argv has.
    words.push_back(nullptr);
    // Keeps getopt_long from printing its own messages; errors leave only as UsageError.
    opterr = 0;
    optind = 0; // start afresh, whatever an earlier parse left
    for (;;) {
        const int key = getopt_long(argc, words.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (key == -1) {
            break;
        }
        // BSD's getopt_long (MinGW's) says ':' also for a value given to an option that takes none.
        if (key == ':' && (FindRow(optopt) == nullptr || FindRow(optopt)->valueName != nullptr)) {
            throw UsageError(LongName(optopt) + " attend une valeur");
        }
        // For '?' and ':' the row is null, since no option has those keys, and the refused option
        // is in optopt instead. optind is already past the refused word, hence the word before it.
        const OptionRow* row = FindRow(key);
        if (key == '?' || key == ':' || row == nullptr) {
            throw UsageError(RefusedOptionText(optopt, words[static_cast<std::size_t>(optind - 1)]));
        }
        // optarg is null for an option without a value, and its setter gets an empty view it
        // ignores. Setters that want a value see an empty one only when the user typed it, as in
        // --suffix=, and refuse it.
        row->apply(options, optarg != nullptr ? std::string_view(optarg) : std::string_view());
    }
    // The reordering has moved the options to the front, so the words from optind on are the
    // photos, wherever they stood on the line. They keep their order.
    for (int i = optind; i < argc; ++i) {
        options.photos.emplace_back(words[static_cast<std::size_t>(i)]);
    }
    // Before the checks below, so that -h or --version works without a photo and beside options
    // that don't go together. A bad value or an unknown option has already thrown in the loop.
    if (options.help || options.version) {
        return options;
    }
    if (options.photos.empty() && options.fileLists.empty()) {
        throw UsageError("aucune photo indiquée");
    }
    if (options.nullSeparated && options.fileLists.empty()) {
        throw UsageError("-0 ne va qu'avec --files-from");
    }
    if (!options.base.empty() && options.fileLists.empty()) {
        throw UsageError("--base ne va qu'avec --files-from");
    }
    if (!options.base.empty() && options.outputDir.empty()) {
        throw UsageError(
            "--base ne va qu'avec --output-dir : sans lui, chaque version web va à côté de sa photo");
    }
    CheckOptionCombinations(options);
    return options;
}

// Checks only what one option means for another, reading the options without changing them;
// options.format must not be null. The first conflict found is the one reported, so the order of
// the tests decides the message when there are several.
void CheckOptionCombinations(const BatchOptions& options) {
    const OutputFormat& format = *options.format;
    const std::string named = " avec le format " + std::string(format.name);
    if (options.lossless && !format.hasLossless) {
        throw UsageError("--lossless n'existe pas" + named);
    }
    // maxDistance, like maxBytes below, is 0 when not asked for, and the setters refuse a 0, so a
    // test above 0 tells whether the option was given.
    if (options.lossless && options.photo.maxDistance > 0) {
        throw UsageError("--lossless et --target-quality ne vont pas ensemble : un fichier sans perte est "
                         "toujours à la distance 0");
    }
    if (options.lossless && options.photo.maxBytes > 0) {
        throw UsageError("--lossless et --max-size ne vont pas ensemble : un fichier sans perte n'a pas de "
                         "qualité à baisser");
    }
    for (const WebSize& size : options.sizes) {
        // A maxSide of 0 means that the format sets no limit of its own, and the batch's range has
        // already been checked. All the sizes must fit, because each is written in the same
        // format.
        if (format.maxSide > 0 && size.LongestSide() > format.maxSide) {
            throw UsageError("--size ne peut pas dépasser " + std::to_string(format.maxSide) + named);
        }
    }
    if (options.nameGiven && options.suffixGiven) {
        throw UsageError("--name et --suffix ne vont pas ensemble : --suffix TEXTE est --name {nom}TEXTE");
    }
    if (options.fitGiven && options.fillGiven) {
        throw UsageError("--fit et --fill ne vont pas ensemble : une boîte contient la photo ou la photo "
                         "couvre la boîte");
    }
    // These three options only say how a photo meets a box, so one box among the sizes is enough:
    // with -s 600,1200x630 they are accepted and concern the second size. The message names a
    // single option, --fill before --fit before --gravity.
    if ((options.fitGiven || options.fillGiven || options.gravityGiven) && !options.HasBox()) {
        throw UsageError(std::string(options.fillGiven  ? "--fill"
                                     : options.fitGiven ? "--fit"
                                                        : "--gravity") +
                         " ne va qu'avec une boîte : -s LARGEURxHAUTEUR (1200x630)");
    }
    // Reached with --gravity only when there is a box. boxFit is tested rather than fillGiven, so
    // options whose boxFit was set to Fill without the command line pass too.
    if (options.gravityGiven && options.boxFit != BoxFit::Fill) {
        throw UsageError(
            "--gravity ne va qu'avec --fill : une boîte qui contient la photo ne la recadre pas");
    }
    // Compares addresses, not names: the format found by name has to be the very object
    // JpegOutputFormat returns, or --optimize and --progressive would be refused for jpeg as well.
    if (&format != &JpegOutputFormat()) {
        if (options.photo.optimize) {
            throw UsageError("--optimize ne s'applique qu'au format jpeg");
        }
        if (options.photo.progressive) {
            throw UsageError("--progressive ne s'applique qu'au format jpeg");
        }
    }
}

// Splits the text into a number, optional spaces and a unit, then multiplies. "1,5M" gives the
// number "1.5" and the unit "m", so 1.5 x 1048576 = 1572864 bytes. Units count in steps of 1024 in
// all their spellings, and case does not matter.
std::uint64_t ParseByteSize(std::string_view text) {
    const auto refuse = [&] {
        return UsageError("--max-size attend une taille comme 40k ou 1M, pas « " + std::string(text) + " »");
    };
    std::string number;
    std::size_t at = 0;
    // Only digits, points and commas enter the number, so from_chars never sees a sign, an
    // exponent, "inf" or "nan": "1e3" splits into "1" and the unit "e3", which is unknown.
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
    // Stays 0 for a unit that matches none of the spellings, which the test after the parse turns
    // into a refusal.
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
    // Refuses a missing number ("k"), one that is read only in part ("1.2.3") and an unknown unit
    // with the same message.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || multiplier == 0) {
        throw refuse();
    }
    // Rounds down, so the limit never exceeds what was asked: "0,5k" is 512 bytes, while "0,5"
    // falls to 0 and is refused.
    const double bytes = std::floor(value * multiplier);
    if (bytes < 1) {
        throw UsageError("--max-size doit être d'au moins un octet, pas « " + std::string(text) + " »");
    }
    // Tested on the double, before the cast, because converting a value too large for the integer
    // type is undefined. The limit itself is accepted: "1048576M" is exactly 1 TiB.
    if (bytes > kMaxByteSize) {
        throw UsageError("--max-size doit être d'au plus 1 To (1099511627776 octets), pas « " +
                         std::string(text) + " »");
    }
    return static_cast<std::uint64_t>(bytes);
}

// A view of the table itself, which lives as long as the program, so the span can be kept; its
// rows come in the order of the table.
std::span<const OptionRow> BatchOptionRows() {
    return kOptionRows;
}

std::string FilterNamesText() {
    // Puts " ou " before the last name, as a sentence needs, where the error of SetKernel uses
    // commas throughout; both read KernelTable, so a new kernel appears in the two.
    return KernelList(" ou ");
}

std::string BatchVersionText() {
    return std::string("varnelio-batch ") + VARNELIO_VERSION + "\n";
}

} // namespace varnelio
