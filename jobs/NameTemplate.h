#pragma once
// Output names from a template (--name): fields in braces are replaced for each photo and each of
// its versions, and the output format's extension is added. The default, "{nom}_web", names the
// version of plage.jpg plage_web.jpg.
//
//   NameTemplate name("{date}_{nom}-{largeur}");     // NameTemplateError, in French, when refused
//   name.Expand(fields);                              // "2021-06-05_plage-600"
//
// Fields: {nom} the photo's name without its extension; {largeur} and {hauteur} the version's
// width and height as it is seen upright; {taille} the size asked as -s writes it ("600",
// "1200x630"); {qualite} the quality asked (-q); {format} the output format's name ("jpeg");
// {date} the day the photo was taken by its camera data, else its file's day (local time),
// "AAAA-MM-JJ". "{{" and "}}" stand for braces. A template is refused when it could send a web
// version out of its folder ("/", "\" or "..") or would name every photo alike (neither {nom}
// nor {date}).

#include "platform/core/TSize.h"

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnelio {

enum class NameField { Nom, Largeur, Hauteur, Taille, Qualite, Format, Date };

// What one version's name is made of.
struct NameFields {
    std::string_view nom;
    TSize size; // {largeur}, {hauteur}
    std::string taille;
    int qualite = 0;
    std::string_view format;
    std::string date;
    // False when the photo could not be read: {largeur}, {hauteur} and {date} are written as they
    // stand in the template.
    bool photoRead = true;
};

// Why a template is refused, to follow the option's name: "ne peut pas contenir « / » : ...".
class NameTemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NameTemplate {
public:
    NameTemplate() : NameTemplate("{nom}_web") {}
    explicit NameTemplate(std::string_view text);
    // "{nom}" and the suffix as it is written, its braces included.
    static NameTemplate WithSuffix(std::string_view suffix);

    const std::string& Text() const { return text_; }
    bool Uses(NameField field) const;
    // Whether a photo must be read before it can be named: {largeur}, {hauteur}, {date}.
    bool NeedsPhoto() const;

    // The name without its extension.
    std::string Expand(const NameFields& fields) const;

    // Whether a file name (its extension taken off) may be this template's for a photo whose name
    // without its extension `isStem` accepts, possibly followed by "-<size>" as one of several
    // sizes; the numbers and days of the fields as any could be, {format} one of `formats`. A
    // template without {nom} ties a name to no photo: false.
    bool MayName(std::string_view name, const std::function<bool(std::string_view)>& isStem,
                 std::span<const std::string_view> formats) const;

private:
    struct Part {
        std::optional<NameField> field; // none: the literal
        std::string literal;
    };

    bool Match(std::string_view name, std::size_t part, std::size_t at, std::optional<std::string_view>& nom,
               const std::function<bool(std::string_view)>& isStem,
               std::span<const std::string_view> formats) const;

    std::string text_;
    std::vector<Part> parts_;
    unsigned uses_ = 0; // a bit per field
};

} // namespace varnelio
