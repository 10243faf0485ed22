/*
 * Checks how a name template becomes a file name, which templates need the photo to be read first,
 * and which are refused. Fields supplies one set of values for the expansion cases. Refusal
 * happens in the constructor, so a NameTemplate that exists has already passed the checks on its
 * text.
 */
#include "jobs/NameTemplate.h"

#include <gtest/gtest.h>

#include <string>

namespace varnelio {
namespace {

// The size and taille differ on purpose: {largeur} and {hauteur} must give 600 and 450, and
// {taille} the text 1200x630, so a mix-up shows in the name.
NameFields Fields() {
    NameFields fields;
    fields.nom = "plage";
    fields.size = {600, 450};
    fields.taille = "1200x630";
    fields.qualite = 40;
    fields.format = "webp";
    fields.date = "2021-06-05";
    return fields;
}

TEST(NameTemplate, EveryFieldIsReplacedAndBracesDoubledStandAlone) {
    // In {{{nom}}} the first two braces give one literal brace, then comes the field, then the
    // last two give the closing one.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"{nom}_web", "plage_web"},
        {"{date}_{nom}-{largeur}x{hauteur}", "2021-06-05_plage-600x450"},
        {"{nom}_{taille}_q{qualite}.{format}", "plage_1200x630_q40.webp"},
        {"{{{nom}}}", "{plage}"},
        {"{date}", "2021-06-05"},
        {"{nom}{nom}", "plageplage"},
        {"été {nom}", "été plage"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameTemplate(c.text).Expand(Fields()), c.name) << c.text;
    }
    // A suffix is literal text: {x} survives as it stands, though the constructor refuses unknown
    // fields.
    EXPECT_EQ(NameTemplate::WithSuffix("-{x}").Expand(Fields()), "plage-{x}");
    EXPECT_EQ(NameTemplate().Text(), "{nom}_web");
    NameFields unread = Fields();
    // Without the photo read, its width, height and date stay as fields in the name, while nom and
    // taille are filled in.
    unread.photoRead = false;
    EXPECT_EQ(NameTemplate("{nom}_{largeur}x{hauteur}_{date}_{taille}").Expand(unread),
              "plage_{largeur}x{hauteur}_{date}_1200x630");
}

TEST(NameTemplate, OnlySizesAndTheDateNeedThePhotoRead) {
    EXPECT_FALSE(NameTemplate("{nom}_{taille}_{qualite}_{format}").NeedsPhoto());
    for (const char* text : {"{nom}{largeur}", "{nom}{hauteur}", "{date}"}) {
        EXPECT_TRUE(NameTemplate(text).NeedsPhoto()) << text;
    }
    EXPECT_TRUE(NameTemplate("{nom}-{taille}").Uses(NameField::Taille));
    // Doubled braces make taille plain text, which does not count as using the field.
    EXPECT_FALSE(NameTemplate("{nom}-{{taille}}").Uses(NameField::Taille));
}

// What could leave the output folder, name every photo alike or not be read is refused in French.
TEST(NameTemplate, RefusesWhatCouldLeaveTheFolderOrNameEveryPhotoAlike) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "attend un modèle non vide, comme {nom}_web"},
        {"../{nom}", "ne peut pas contenir « / » : la version web irait hors de son dossier"},
        {"web/{nom}", "ne peut pas contenir « / »"},
        {"web\\{nom}", "ne peut pas contenir « \\ »"},
        {"{nom}..", "ne peut pas contenir « .. »"},
        {"photo", "doit contenir {nom} ou {date} : sans l'un d'eux, toutes les photos auraient le même nom"},
        {"{largeur}x{hauteur}_{taille}", "doit contenir {nom} ou {date}"},
        {"{{nom}}", "doit contenir {nom} ou {date}"},
        {"{name}",
         "a un champ inconnu « {name} » ; champs possibles : {nom}, {largeur}, {hauteur}, {taille}, "
         "{qualite}, {format} ou {date}"},
        {"{NOM}", "a un champ inconnu « {NOM} »"},
        {"{nom", "a une accolade « { » non fermée"},
        {"{nom}}", "a une accolade « } » sans « { »"},
    };
    for (const auto& c : cases) {
        try {
            NameTemplate name(c.text);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << c.text << " accepted";
        } catch (const NameTemplateError& e) {
            // The cases hold fragments of the messages, so the text is searched rather than
            // compared whole.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << ": " << e.what();
        }
    }
}

} // namespace
} // namespace varnelio
