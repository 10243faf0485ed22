/*
 * Holds the help text, the man page and the README to the tables the program is built from, so
 * that an option, kernel, format or exit status cannot be added to a table and forgotten in the
 * texts. ManPageOptions and Matches read the documents line by line with regular expressions, and
 * the tests compare what they find with the rows. The paths of the documents are macros that must
 * be defined when this is compiled. The patterns follow the documents' present layout, so changing
 * a roff macro or a table's form there can break a test although the words are right.
 */
#include "cli/BatchHelp.h"
#include "cli/BatchOptions.h"
#include "cli/ExitStatus.h"
#include "encoders/BatchOutputFormats.h"
#include "formats/BatchPhotoFormats.h"
#include "resample/Kernels.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace varnelio {
namespace {

// The man page's text without roff's escapes for hyphens and fonts.
std::string PlainManLine(std::string line) {
    // For example "\fB\-\-json\fR" becomes "--json", so the patterns and searches need not know
    // about roff's escapes.
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    return line;
}

// What the man page says of one option; the map that holds it is keyed by the long name without
// its dashes.
struct ManOption {
    std::string shortForm; // "-s", or empty
    std::string line;
};

// The options the man page describes: the first line of each tagged paragraph (".TP") of its
// OPTIONS section.
std::map<std::string, ManOption> ManPageOptions(std::string& wholeText) {
    // A file that cannot be opened is reported as a failure and gives an empty map. The text of
    // all sections is added to wholeText, not just that of OPTIONS, because callers search it for
    // kernels and formats too.
    std::ifstream file(VARNELIO_BATCH_MAN);
    EXPECT_TRUE(file) << VARNELIO_BATCH_MAN;
    std::map<std::string, ManOption> options;
    std::string line;
    bool tag = false;
    bool inOptions = false;
    // The lazy ".*?" stops at the first "--" of the line, so a later mention of another option is
    // not taken for the name.
    const std::regex longForm(R"(^\.B[IR]? .*?--([a-z0-9-]+))");
    // A single letter or digit must follow the dash, so a line that has just a long form, such as
    // ".B --json", does not match and shortForm stays empty.
    const std::regex shortForm(R"(^\.B[IR]? "?(-[A-Za-z0-9])\b)");
    while (std::getline(file, line)) {
        line = PlainManLine(line);
        wholeText += line + "\n";
        std::smatch match;
        if (line.starts_with(".SH ")) {
            inOptions = line == ".SH OPTIONS";
        }
        // Here tag still speaks of the previous line, so only the line right after ".TP" can name
        // an option.
        if (inOptions && tag && std::regex_search(line, match, longForm)) {
            // The name is taken from match before the search for the short form overwrites it.
            ManOption& option = options[match[1]];
            option.line = line;
            if (std::regex_search(line, match, shortForm)) {
                option.shortForm = match[1];
            }
        }
        // Set last, for the next round of the loop.
        tag = line == ".TP";
    }
    return options;
}

// Compares both ways: each row of the table is looked up and then erased from the map, so what is
// left at the end is described in the man page but absent from the table.
TEST(BatchHelp, ManPageDescribesExactlyTheOptionsOfTheTable) {
    std::string manText;
    std::map<std::string, ManOption> man = ManPageOptions(manText);
    for (const OptionRow& row : BatchOptionRows()) {
        const auto it = man.find(row.name);
        if (it == man.end()) {
            ADD_FAILURE() << "--" << row.name << " is not in the man page";
            continue;
        }
        // A key below 128 is the short option's own character, so 's' gives "-s"; larger keys mark
        // options that have a long form alone.
        const std::string shortForm = row.key < 128 ? std::string("-") + static_cast<char>(row.key) : "";
        EXPECT_EQ(it->second.shortForm, shortForm) << it->second.line;
        if (row.valueName != nullptr) {
            EXPECT_NE(it->second.line.find(row.valueName), std::string::npos) << it->second.line;
        }
        man.erase(it);
    }
    for (const auto& [name, option] : man) {
        ADD_FAILURE() << "the man page describes --" << name << ", which the table lacks: " << option.line;
    }
    for (const TKernelEntry& kernel : KernelTable) {
        EXPECT_NE(manText.find(kernel.Name), std::string::npos) << kernel.Name;
    }
}

TEST(BatchHelp, HelpAndManPageNameEveryPhotoAndOutputFormatWithItsExtensions) {
    std::string manText;
    // Called for the text it collects; the options it returns are not needed here.
    ManPageOptions(manText);
    std::string help = BatchHelpText();
    std::replace(help.begin(), help.end(), '\n', ' '); // a name may end a line of the list
    for (const PhotoFormat* format : BatchPhotoFormats()) {
        EXPECT_NE(help.find(std::string(format->name) + " ("), std::string::npos) << format->name;
        // In the man page the name ends its line and the extensions follow in a ".RI (" macro on
        // the next, hence the newline in the search.
        EXPECT_NE(manText.find(std::string(format->name) + "\n.RI ("), std::string::npos) << format->name;
        for (const std::string_view extension : format->extensions) {
            EXPECT_NE(help.find(extension), std::string::npos) << extension;
            // The leading space keeps an extension from being found inside a longer word.
            EXPECT_NE(manText.find(std::string(" ") + std::string(extension)), std::string::npos)
                << extension;
        }
    }
    // And each output format, by the name --format takes and the extension its files get.
    for (const OutputFormat* format : BatchOutputFormats()) {
        EXPECT_NE(help.find(std::string(format->name)), std::string::npos) << format->name;
        EXPECT_NE(manText.find(".B " + std::string(format->name)), std::string::npos) << format->name;
        EXPECT_NE(manText.find(std::string(format->extension)), std::string::npos) << format->extension;
    }
}

TEST(BatchHelp, ListsEveryOptionOnceWithinItsWidth) {
    const std::string help = BatchHelpText();
    for (const OptionRow& row : BatchOptionRows()) {
        // The two layouts of an option's line: "  -x, --name" with a short form, and six spaces
        // before "--name" without one, so that the long names line up.
        const std::string start = row.key < 128
                                      ? std::string("\n  -") + static_cast<char>(row.key) + ", --" + row.name
                                      : std::string("\n      --") + row.name;
        const std::size_t at = help.find(start + (row.valueName != nullptr ? " " : ""));
        EXPECT_NE(at, std::string::npos) << row.name;
        EXPECT_EQ(help.find(start + " ", at + 1), std::string::npos) << row.name << " listed twice";
    }
    // Counts characters, not bytes, by leaving out UTF-8 continuation bytes: "é" is C3 A9, and A9
    // & C0 is 80, so it counts once. The French text would otherwise seem wider than it is.
    const auto columns = [](std::string_view text) {
        return std::count_if(text.begin(), text.end(),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    };
    const std::string descriptionIndent(24, ' ');
    std::istringstream lines(help);
    std::string line;
    std::string previous;
    while (std::getline(lines, line)) {
        EXPECT_LE(columns(line), 97) << line;
        // A description's line breaks only where its next word would not fit: no stray short lines.
        const bool continues = line.starts_with(descriptionIndent) && line.size() > descriptionIndent.size();
        // Requires a space just before the description column and text after it, so the line above
        // is one whose description this line can continue.
        const bool previousHasText = previous.size() > 24 && previous[23] == ' ';
        if (continues && previousHasText) {
            // When the word is the last of its line, find returns npos and substr stops at the end
            // of the line.
            const std::string firstWord = line.substr(24, line.find(' ', 24) - 24);
            // If the previous line has 90 columns, a word of 5 would have fitted (90 + 1 + 5 = 96)
            // and fails here, while one of 7 makes 98 and had to go to the next line.
            EXPECT_GT(columns(previous) + 1 + columns(firstWord), 97) << previous << "\n" << line;
        }
        previous = line;
    }
    EXPECT_NE(help.find("Box, Triangle, Hermite, Bell, B-Spline,\n"
                        "                        Lanczos3 ou Mitchell (Mitchell par défaut)"),
              std::string::npos)
        << help;
}

// The lines of a file that match `pattern`, by their first group, within the lines from `from` to `to`.
std::vector<std::string> Matches(const char* path, const std::string& from, const std::string& to,
                                 const std::regex& pattern) {
    std::ifstream file(path);
    EXPECT_TRUE(file) << path;
    std::vector<std::string> found;
    std::string line;
    bool inside = false;
    std::smatch match;
    while (std::getline(file, line)) {
        // Tested before `to`, because the heading that opens the section may itself start with
        // `to`: ".SH" also begins the man page's heading for exit statuses.
        if (line.starts_with(from)) {
            inside = true;
        } else if (inside && line.starts_with(to)) {
            break;
        } else if (inside && std::regex_search(line, match, pattern)) {
            // Kept in the file's order and with duplicates, so a caller comparing the list with a
            // table checks order and count as well.
            found.push_back(match[1]);
        }
    }
    return found;
}

TEST(BatchHelp, ExitStatusesAreTheSameInTheManPageAndTheReadme) {
    std::vector<std::string> codes;
    for (const ExitStatusRow& row : kExitStatusRows) {
        // A row's text may group several codes, which is why the patterns below accept commas and
        // spaces among the digits.
        codes.emplace_back(row.codes);
        EXPECT_NE(BatchHelpText().find("\n  " + codes.back()), std::string::npos) << codes.back();
    }
    EXPECT_EQ(Matches(VARNELIO_BATCH_MAN, ".SH \"CODE DE RETOUR\"", ".SH", std::regex(R"(^\.B ([0-9, ]+)$)")),
              codes);
    EXPECT_EQ(Matches(VARNELIO_README, "## varnelio-batch", "## ", std::regex(R"(^\| ([0-9, ]+) \|)")),
              codes);
}

} // namespace
} // namespace varnelio
