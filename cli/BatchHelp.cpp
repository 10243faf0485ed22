/*
 * Builds the batch tool's French help as one string, from fixed paragraphs and from the tables
 * that define options, formats and exit statuses, so a new table row shows up without editing the
 * text. BatchHelpText sets the order of the sections; option rows pass through placeholder
 * expansion, then share with the exit statuses a two-column layout that wraps descriptions. Widths
 * are counted in characters rather than bytes, because accented letters take two bytes in UTF-8.
 */
#include "cli/BatchHelp.h"

#include "cli/BatchOptions.h"
#include "cli/BuildLimits.h"
#include "cli/ExitStatus.h"
#include "encoders/BatchOutputFormats.h"
#include "formats/BatchPhotoFormats.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace varnelio {

namespace {

// Where the descriptions of options and of exit statuses start, and the last column of the help.
constexpr std::size_t kOptionColumn = 24;
constexpr std::size_t kStatusColumn = 8;
// Descriptions get what is left of this width: 97 - 24 = 73 columns for options, 97 - 8 = 89 for
// exit statuses.
constexpr std::size_t kLastColumn = 97;

// Printed as it stands, never wrapped, so its line breaks must be kept within kTextWidth by hand.
constexpr const char* kIntroduction = R"(Utilisation : varnelio-batch [options] PHOTO|DOSSIER...
              varnelio-batch [options] --files-from LISTE [PHOTO|DOSSIER...]

Transforme chaque photo en une petite photo JPEG pour le web : la photo est rééchantillonnée pour
que son plus grand côté ait la longueur choisie (ou pour tenir dans une boîte, ou la couvrir),
encodée à la qualité choisie et enregistrée sous son chemin sans extension suivi de « _web.jpg »
(voir --name). Une photo JPEG ou BMP donne exactement le fichier que la fenêtre de Varnelio
enregistre.
)";

// BatchHelpText fills this marker with the formats that can be read; in an option's help, Expanded
// fills the same marker with the output formats.
constexpr const char* kFormats = "Formats lus : {formats}.";

// The line break right after the opening parenthesis is part of the text and makes the blank line
// before the paragraph; kClosing does the same.
constexpr const char* kFolders = R"(
Un dossier donne les photos de ces formats qu'il contient, dans l'ordre de leurs noms ; les
fichiers et dossiers cachés, les autres fichiers, le dossier de sortie et les versions web déjà
faites (marquées comme telles, ou nommées comme --name les nomme, suivi de « .jpg », « .webp »,
« .avif » ou « .jxl », à côté de la photo dont elles viennent) sont passés sous silence, et les
liens vers des dossiers ne sont pas suivis.
)";

// The width of the introduction's lines.
constexpr std::size_t kTextWidth = 96;

struct GroupHeading {
    OptionGroup group;
    const char* heading;
};

// The order here is the order of the groups in the help. An option whose group has no entry would
// not be printed.
constexpr GroupHeading kGroupHeadings[] = {
    {OptionGroup::Conversion, "Options :"},
    {OptionGroup::Photo,
     "Options pour les photos d'appareils et de téléphones (sans elles, les octets sont ceux de la\n"
     "fenêtre) :"},
    {OptionGroup::Scale, "Options pour les grands volumes et pour les programmes :"},
    {OptionGroup::Other, "Autres options :"},
};

constexpr const char* kClosing = R"(
Une option longue peut être abrégée tant qu'elle reste sans ambiguïté (--qual 40).

Pour chaque photo, une ligne donne la largeur, la hauteur et le poids avant et après, suivie du
rapport de taille (temps de transfert à 56,6 Kbps). Une photo en échec affiche son erreur et les
autres continuent ; une photo dont la version web existe déjà est ignorée (ainsi, relancer la
commande ne convertit que les nouvelles photos) ; aucune photo n'est jamais écrasée. Quand deux
photos donnent le même nom de version web, la première convertie le prend. Sur un terminal, une
ligne de progression donne le nombre de photos par seconde et le temps restant. La dernière ligne
compte les photos : « N converties, N ignorées, N en échec ».
)";

// Characters as a terminal counts them: UTF-8 continuation bytes take no column.
std::size_t Columns(std::string_view text) {
    std::size_t columns = 0;
    for (const char c : text) {
        // Continuation bytes have the form 10xxxxxx. "é" is C3 A9: C3 masks to C0 and counts, A9
        // masks to 80 and doesn't, so the letter takes one column.
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return columns;
}

// Puts the current filter and output format names into an option's help. Only the first occurrence
// of each marker is replaced, and text without markers comes back unchanged.
std::string Expanded(std::string_view help) {
    std::string text(help);
    const std::pair<std::string_view, std::string> placeholders[] = {
        {"{filtres}", FilterNamesText()},
        {"{formats}", BatchOutputFormatNames()},
    };
    for (const auto& [placeholder, names] : placeholders) {
        if (const std::size_t at = text.find(placeholder); at != std::string::npos) {
            text.replace(at, placeholder.size(), names);
        }
    }
    return text;
}

// The lines of a description: its own line breaks, and a break before any word that would pass
// the width.
std::vector<std::string> Wrapped(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With <=, an empty text still gives one empty line, and a text ending in a line break gives a
    // last empty one; Entry relies on having a line to end the term's row.
    while (start <= text.size()) {
        // find returns npos when no break is left, and min turns that into the end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        std::size_t wordStart = start;
        while (wordStart < end) {
            const std::size_t wordEnd = std::min(text.find(' ', wordStart), end);
            const std::string_view word = text.substr(wordStart, wordEnd - wordStart);
            // The 1 is the joining space: at width 10, a line of 5 columns takes a word of 4 but
            // not one of 5. A word wider than the limit is not split; it stands on a line of its
            // own.
            if (!line.empty() && Columns(line) + 1 + Columns(word) > width) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + std::string(word);
            wordStart = wordEnd + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// `term` at the left, then its description from `column` on: on the same line when there is room.
std::string Entry(const std::string& term, std::string_view description, std::size_t column) {
    const std::string indent(column, ' ');
    const std::size_t width = Columns(term);
    // The strict comparison keeps at least one space between term and description: with column 24,
    // a term of 23 columns shares the line, and one of 24 gets its own, with the description
    // starting below.
    std::string text = width < column ? term + std::string(column - width, ' ') : term + "\n" + indent;
    const std::vector<std::string> lines = Wrapped(description, kLastColumn - column);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first line needs no indent, as the padding or indent above already brought the text
        // to the column.
        text += (i == 0 ? "" : indent) + lines[i] + "\n";
    }
    return text;
}

std::string OptionText(const OptionRow& row) {
    // Keys below 128 are characters that serve as the short option; larger ones mark options with
    // a long form only. Both prefixes are 8 columns wide, so the long names line up.
    std::string term = row.key < 128 ? std::string("  -") + static_cast<char>(row.key) + ", --" : "      --";
    term += row.name;
    if (row.valueName != nullptr) {
        term += std::string(" ") + row.valueName;
    }
    return Entry(term, Expanded(row.help), kOptionColumn);
}

} // namespace

std::string BatchHelpText() {
    std::string text = kIntroduction + std::string("\n");
    std::string formats = kFormats;
    // 9 is the length of "{formats}". The marker must stay in kFormats: without it find gives npos
    // and replace throws.
    formats.replace(formats.find("{formats}"), 9, BatchPhotoFormatNames());
    for (const std::string& line : Wrapped(formats, kTextWidth)) {
        text += line + "\n";
    }
    // The paragraph and its blank line are added together, so a build with no limits to state
    // leaves no gap.
    if (!BuildLimits().empty()) {
        text += "\n";
        for (const std::string& line : Wrapped(std::string(BuildLimits()), kTextWidth)) {
            text += line + "\n";
        }
    }
    text += kFolders;
    for (const GroupHeading& group : kGroupHeadings) {
        text += std::string("\n") + group.heading + "\n";
        // The whole table is scanned once per group, so rows of a group needn't be neighbours;
        // within a group they keep the table's order.
        for (const OptionRow& row : BatchOptionRows()) {
            if (row.group == group.group) {
                text += OptionText(row);
            }
        }
    }
    text += kClosing;
    text += "\nCode de retour :\n";
    for (const ExitStatusRow& row : kExitStatusRows) {
        // The two leading spaces count towards the 8 columns, so codes of up to 5 characters share
        // a line with their meaning.
        text += Entry("  " + std::string(row.codes), row.meaning, kStatusColumn);
    }
    return text;
}

} // namespace varnelio
