/*
 * Cuts a template once into parts, literals and fields, then uses them both ways: Expand writes a
 * name from them, and Match reads a name back against them. The constructor also sets one bit per
 * field used, from which Uses tells whether a photo must be read before it is named and whether a
 * name can be tied to a photo. Match tries the lengths a part may take and hands the rest of the
 * name to the next part, coming back for another length when that fails.
 */
#include "jobs/NameTemplate.h"

#include <algorithm>
#include <utility>

namespace varnelio {

namespace {

// Searched by text in the constructor and by field in Expand, which uses the row found unchecked:
// a field it writes back in braces must have its row.
constexpr std::pair<std::string_view, NameField> kFields[] = {
    {"nom", NameField::Nom},       {"largeur", NameField::Largeur}, {"hauteur", NameField::Hauteur},
    {"taille", NameField::Taille}, {"qualite", NameField::Qualite}, {"format", NameField::Format},
    {"date", NameField::Date},
};

// Kept by hand beside kFields: a new field has to be added here for the error message to offer it.
constexpr std::string_view kFieldList =
    "{nom}, {largeur}, {hauteur}, {taille}, {qualite}, {format} ou {date}";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// How many digits the text starts with.
std::size_t DigitsAt(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() && IsDigit(text[count])) {
        ++count;
    }
    return count;
}

// "640" or "1200x630".
bool IsSizeText(std::string_view text) {
    const std::size_t cross = text.find('x');
    const auto digits = [](std::string_view part) { return !part.empty() && DigitsAt(part) == part.size(); };
    // Cut at the first "x", with digits needed on both sides: "1200x" and "1x2x3" are no sizes.
    return cross == std::string_view::npos ? digits(text)
                                           : digits(text.substr(0, cross)) && digits(text.substr(cross + 1));
}

// "AAAA-MM-JJ".
bool IsDayText(std::string_view text) {
    if (text.size() != 10) {
        return false;
    }
    for (std::size_t i = 0; i < 10; ++i) {
        // Only the shape is checked: "2021-99-99" passes.
        if ((i == 4 || i == 7) ? text[i] != '-' : !IsDigit(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

NameTemplate::NameTemplate(std::string_view text) : text_(text) {
    if (text.empty()) {
        throw NameTemplateError("attend un modèle non vide, comme {nom}_web");
    }
    for (const std::string_view forbidden : {"/", "\\", ".."}) {
        if (text.find(forbidden) != std::string_view::npos) {
            throw NameTemplateError("ne peut pas contenir « " + std::string(forbidden) +
                                    " » : la version web irait hors de son dossier");
        }
    }
    std::string literal;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Doubled braces come before fields: "{{a}}" gives the literal "{a}". The i++ here skips
        // the first brace and the loop's own step the second.
        if ((text[i] == '{' || text[i] == '}') && i + 1 < text.size() && text[i + 1] == text[i]) {
            literal += text[i++];
            continue;
        }
        if (text[i] == '}') {
            throw NameTemplateError("a une accolade « } » sans « { » (« }} » pour une accolade seule)");
        }
        if (text[i] != '{') {
            literal += text[i];
            continue;
        }
        // The nearest "}" closes the field, so "{nom}}}" is the field followed by a literal "}".
        const std::size_t close = text.find('}', i);
        if (close == std::string_view::npos) {
            throw NameTemplateError("a une accolade « { » non fermée (« {{ » pour une accolade seule)");
        }
        const std::string_view name = text.substr(i + 1, close - i - 1);
        const auto known = std::find_if(std::begin(kFields), std::end(kFields),
                                        [&](const auto& field) { return field.first == name; });
        if (known == std::end(kFields)) {
            throw NameTemplateError("a un champ inconnu « {" + std::string(name) +
                                    "} » ; champs possibles : " + std::string(kFieldList));
        }
        if (!literal.empty()) {
            // The literal read so far goes in before the field, to keep the order of the text;
            // clear() then gives the moved-from string a known state.
            parts_.push_back({std::nullopt, std::move(literal)});
            literal.clear();
        }
        parts_.push_back({known->second, {}});
        i = close;
    }
    if (!literal.empty()) {
        parts_.push_back({std::nullopt, std::move(literal)});
    }
    for (const Part& part : parts_) {
        // Has to come before the check below, which asks Uses. "{nom}-{largeur}" sets bits 0 and
        // 1, so uses_ is 3.
        uses_ |= part.field ? 1u << static_cast<unsigned>(*part.field) : 0u;
    }
    if (!Uses(NameField::Nom) && !Uses(NameField::Date)) {
        throw NameTemplateError(
            "doit contenir {nom} ou {date} : sans l'un d'eux, toutes les photos auraient le "
            "même nom");
    }
}

NameTemplate NameTemplate::WithSuffix(std::string_view suffix) {
    std::string text = "{nom}";
    for (const char c : suffix) {
        text += c;
        if (c == '{' || c == '}') {
            text += c;
        }
    }
    // The suffix "_{a}" arrives as "{nom}_{{a}}" and is read back as the literal "_{a}". The
    // constructor's refusals still hold: a suffix with "/" throws.
    return NameTemplate(text);
}

bool NameTemplate::Uses(NameField field) const {
    return (uses_ & 1u << static_cast<unsigned>(field)) != 0;
}

bool NameTemplate::NeedsPhoto() const {
    return Uses(NameField::Largeur) || Uses(NameField::Hauteur) || Uses(NameField::Date);
}

std::string NameTemplate::Expand(const NameFields& fields) const {
    // One allocation for most names: a list of a million photos names each of them.
    std::string name;
    // The 16 is room for the numbers, format and date; a longer name merely allocates again.
    name.reserve(text_.size() + fields.nom.size() + fields.taille.size() + 16);
    for (const Part& part : parts_) {
        if (!part.field) {
            name += part.literal;
            continue;
        }
        // With no size or date to write, the field goes back in its braces: "{nom}-{largeur}"
        // gives "plage-{largeur}" for an unread plage.jpg.
        if (!fields.photoRead && (part.field == NameField::Largeur || part.field == NameField::Hauteur ||
                                  part.field == NameField::Date)) {
            name += "{" +
                    std::string(std::find_if(std::begin(kFields), std::end(kFields),
                                             [&](const auto& field) { return field.second == *part.field; })
                                    ->first) +
                    "}";
            continue;
        }
        switch (*part.field) {
        case NameField::Nom:
            name += fields.nom;
            break;
        case NameField::Largeur:
            name += std::to_string(fields.size.Width);
            break;
        case NameField::Hauteur:
            name += std::to_string(fields.size.Height);
            break;
        case NameField::Taille:
            name += fields.taille;
            break;
        case NameField::Qualite:
            name += std::to_string(fields.qualite);
            break;
        case NameField::Format:
            name += fields.format;
            break;
        case NameField::Date:
            name += fields.date;
            break;
        }
    }
    return name;
}

bool NameTemplate::MayName(std::string_view name, const std::function<bool(std::string_view)>& isStem,
                           std::span<const std::string_view> formats) const {
    if (!Uses(NameField::Nom)) {
        return false;
    }
    std::optional<std::string_view> nom;
    // The whole name is tried first, since its end may belong to the template. For "{nom}_web",
    // "plage_web-600" fails here, then passes below as "plage_web" once "-600" is off, if isStem
    // accepts "plage".
    if (Match(name, 0, 0, nom, isStem, formats)) {
        return true;
    }
    // One of several sizes: "-<size>" after the name.
    const std::size_t dash = name.find_last_of('-');
    nom.reset();
    return dash != std::string_view::npos && IsSizeText(name.substr(dash + 1)) &&
           Match(name.substr(0, dash), 0, 0, nom, isStem, formats);
}

// Whether the parts from `part` on can cover the name from `at` to its end. `nom` is shared by the
// whole search: the first {nom} sets it and later ones must repeat it.
bool NameTemplate::Match(std::string_view name, std::size_t part, std::size_t at,
                         std::optional<std::string_view>& nom,
                         const std::function<bool(std::string_view)>& isStem,
                         std::span<const std::string_view> formats) const {
    // Leftover characters are a failure, which sends the callers back to try other lengths.
    if (part == parts_.size()) {
        return at == name.size();
    }
    const std::string_view rest = name.substr(at);
    const auto next = [&](std::size_t length) {
        return Match(name, part + 1, at + length, nom, isStem, formats);
    };
    const Part& p = parts_[part];
    if (!p.field) {
        return rest.starts_with(p.literal) && next(p.literal.size());
    }
    switch (*p.field) {
    case NameField::Nom:
        // "{nom}_{nom}" takes "a_a" but not "a_b".
        if (nom) {
            return rest.starts_with(*nom) && next(nom->size());
        }
        // Longest first, down to one character: an empty {nom} is never accepted. `nom` is set
        // before going on, for the later parts to compare with.
        for (std::size_t length = rest.size(); length > 0; --length) {
            nom = rest.substr(0, length);
            if (isStem(*nom) && next(length)) {
                return true;
            }
        }
        // An earlier part may come back with another length, and must not find the stem of a
        // failed try. With "{largeur}{nom}" and "12a", {nom} is tried on "a", then afresh on "2a"
        // and "2".
        nom.reset();
        return false;
    case NameField::Largeur:
    case NameField::Hauteur:
    case NameField::Qualite:
        // Shorter runs count too, as the next part may need digits: "{largeur}{qualite}" takes
        // "60025" as 6002 and 5, once all five digits have left nothing for {qualite}.
        for (std::size_t length = DigitsAt(rest); length > 0; --length) {
            if (next(length)) {
                return true;
            }
        }
        return false;
    case NameField::Taille:
        // A length that fails does not end the search: "1200x" is no size, but "1200x6" and "1200"
        // are.
        for (std::size_t length = rest.size(); length > 0; --length) {
            if (IsSizeText(rest.substr(0, length)) && next(length)) {
                return true;
            }
        }
        return false;
    case NameField::Format:
        return std::any_of(formats.begin(), formats.end(), [&](std::string_view format) {
            return rest.starts_with(format) && next(format.size());
        });
    case NameField::Date:
        // substr stops at the end of the name, so a shorter rest fails on its length and next(10)
        // never runs past it.
        return IsDayText(rest.substr(0, 10)) && next(10);
    }
    return false;
}

} // namespace varnelio
