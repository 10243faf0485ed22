/*
 * Fixes what the varnelio-batch command line accepts and what it answers when it refuses. Most
 * tests pass arguments through Parse, which adds the program name and calls ParseBatchOptions,
 * then look at the resulting BatchOptions or at the text of the UsageError. The remaining ones
 * call the helpers for byte sizes, the version text and output paths directly. Nothing here opens
 * a photo, so names such as a.jpg need not exist.
 */
#include "cli/BatchOptions.h"
#include "jobs/BatchPlan.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace varnelio {
namespace {

// Puts the program name in front, as argv has it, and works on its own copy so the caller's list
// stays unchanged. The array has no null pointer after the last argument, so the parser must go by
// the count alone.
BatchOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "varnelio-batch");
    return ParseBatchOptions(static_cast<int>(args.size()), args.data());
}

TEST(BatchOptions, DefaultsAndEveryOptionForm) {
    const BatchOptions defaults = Parse({"a.jpg"});
    // The braces make a list holding one size, 600, not a list of 600 sizes.
    EXPECT_EQ(defaults.sizes, std::vector<WebSize>{600});
    EXPECT_EQ(defaults.quality, 25);
    EXPECT_STREQ(defaults.kernel->Name, "Mitchell");
    EXPECT_FALSE(defaults.overwrite);
    // 0 stands for "not given": --jobs itself accepts only 1 to 256, so a user cannot ask for this
    // value.
    EXPECT_EQ(defaults.jobs, 0);
    EXPECT_EQ(defaults.name.Text(), "{nom}_web");

    // Options may follow a photo, and a value may start with a dash, as -petit does. After the
    // lone -- everything is a photo, even -b.bmp and --size, which would otherwise be read as
    // options.
    const BatchOptions o =
        Parse({"-s", "50", "--quality=0", "--filter", "B-Spline", "-o", "out", "--overwrite", "-j", "3",
               "a.jpg", "--suffix", "-petit", "--", "-b.bmp", "--size"});
    EXPECT_EQ(o.sizes, std::vector<WebSize>{50});
    EXPECT_EQ(o.quality, 0);
    EXPECT_STREQ(o.kernel->Name, "B-Spline");
    EXPECT_EQ(o.outputDir, "out");
    EXPECT_TRUE(o.overwrite);
    EXPECT_EQ(o.jobs, 3);
    // --suffix is kept as a name template, {nom} followed by the text, so there is a single naming
    // rule to apply later on.
    EXPECT_EQ(o.name.Text(), "{nom}-petit");
    EXPECT_EQ(o.photos, (std::vector<std::string>{"a.jpg", "-b.bmp", "--size"}));
    // A short option may carry its value without a space: -s700 means the same as -s 700.
    const BatchOptions attached = Parse({"-j2", "-s700", "-q9", "-oout", "x"});
    EXPECT_EQ(attached.jobs, 2);
    EXPECT_EQ(attached.sizes, std::vector<WebSize>{700});
    EXPECT_EQ(attached.quality, 9);
    EXPECT_EQ(attached.outputDir, "out");
    // --help and --version are accepted without a photo, while an empty command line is an error.
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"--vers"}).version);
}

TEST(BatchOptions, LongNamesMayBeShortenedWhileUnambiguous) {
    // A long name may be cut as long as one option alone starts with what is left, and its value
    // may still follow either = or a space. --filt is enough for --filter, for instance, while
    // --fil would also fit --files-from and --fill.
    const BatchOptions o =
        Parse({"--si=1", "--qual", "7", "--filt", "Box", "--out", "d", "--ov", "--jo=4", "--suf=_s", "x"});
    EXPECT_EQ(o.sizes, std::vector<WebSize>{1});
    EXPECT_EQ(o.quality, 7);
    EXPECT_STREQ(o.kernel->Name, "Box");
    EXPECT_EQ(o.outputDir, "d");
    EXPECT_TRUE(o.overwrite);
    EXPECT_EQ(o.jobs, 4);
    EXPECT_EQ(o.name.Text(), "{nom}_s");
    // 16384 is the largest size allowed, and the limit itself is included.
    EXPECT_EQ(Parse({"--size", "16384", "x"}).sizes, std::vector<WebSize>{16384});
    // Sizes keep the order in which they were typed; they are not sorted.
    EXPECT_EQ(Parse({"-s", "1280,320,640", "--srcset", "x"}).sizes, (std::vector<WebSize>{1280, 320, 640}));
    // Lengths and boxes can share one list, and x, X and × all separate a box's width from its
    // height.
    const BatchOptions boxes =
        Parse({"-s", "600,1200x630,16X9,5×4", "--fill", "--gravity", "attention", "x"});
    EXPECT_EQ(boxes.sizes,
              (std::vector<WebSize>{600, WebSize::Box(1200, 630), WebSize::Box(16, 9), WebSize::Box(5, 4)}));
    EXPECT_EQ(boxes.boxFit, BoxFit::Fill);
    EXPECT_EQ(boxes.gravity, Gravity::Attention);
    // A box given without --fit or --fill is fitted, so the photo is not cropped unless the user
    // asks for it.
    EXPECT_EQ(Parse({"-s", "1x1", "x"}).boxFit, BoxFit::Fit);
    EXPECT_EQ(Parse({"--name", "{date}_{nom}-{largeur}", "x"}).name.Text(), "{date}_{nom}-{largeur}");
    // Braces in a suffix are plain text, so they are doubled when it becomes a template; otherwise
    // {x} would be taken for a field and refused as unknown.
    EXPECT_EQ(Parse({"--suffix", "{x}", "x"}).name.Text(), "{nom}{{x}}");
    EXPECT_EQ(Parse({"-s", "1x1", "--fill", "x"}).gravity, Gravity::Centre);
    EXPECT_TRUE(Parse({"--srcs", "x"}).srcset);
}

TEST(BatchOptions, UsageErrorsSayWhatIsWrongInFrench) {
    struct Case {
        std::vector<const char*> args;
        // Only a part of the expected text. The check looks for it anywhere in the error, so a row
        // can pin the telling words and leave out the rest.
        const char* message;
    };
    // Each row breaks one rule. Numbers are quoted as typed, even one too large for an int.
    // Repeated sizes are compared by meaning, so 1200x630 and 1200X630 count as the same box. The
    // WebP limit of 16383 also holds for either side of a box and for every size in a list. An
    // ambiguous short form names all its candidates in alphabetical order, and an unknown option
    // is quoted without its value. Options that contradict each other, or that do not apply to the
    // chosen format or size, are refused rather than ignored.
    const std::vector<Case> cases = {
        {{}, "aucune photo indiquée"},
        {{"-s", "0", "a.jpg"}, "--size doit être entre 1 et 16384, pas 0"},
        {{"--size", "16385", "a.jpg"}, "--size doit être entre 1 et 16384, pas 16385"},
        {{"--size", "99999999999", "a.jpg"}, "--size doit être entre 1 et 16384, pas 99999999999"},
        {{"-q", "-1", "a.jpg"}, "--quality doit être entre 0 et 100, pas -1"},
        {{"--quality=101", "a.jpg"}, "--quality doit être entre 0 et 100, pas 101"},
        {{"-s", "6x", "a.jpg"},
         "--size attend une longueur (600) ou une boîte LARGEURxHAUTEUR (1200x630), pas « 6x »"},
        {{"-s", "x630", "a.jpg"},
         "--size attend une longueur (600) ou une boîte LARGEURxHAUTEUR (1200x630), pas « x630 »"},
        {{"-s", "2x3x4", "a.jpg"},
         "--size attend une longueur (600) ou une boîte LARGEURxHAUTEUR (1200x630), pas « 2x3x4 »"},
        {{"-s", "6.5", "a.jpg"}, "--size attend un nombre entier, pas « 6.5 »"},
        {{"-s", "1200x0", "a.jpg"}, "--size doit être entre 1 et 16384, pas 0"},
        {{"-s", "16385x10", "a.jpg"}, "--size doit être entre 1 et 16384, pas 16385"},
        {{"-s", "0,640", "a.jpg"}, "--size doit être entre 1 et 16384, pas 0"},
        {{"-s", "640,", "a.jpg"}, "--size attend des tailles séparées par des virgules, pas « 640, »"},
        {{"-s", ",640", "a.jpg"}, "--size attend des tailles séparées par des virgules, pas « ,640 »"},
        {{"-s", "640,640", "a.jpg"}, "--size donne deux fois la longueur 640"},
        {{"-s", "1200x630,1200X630", "a.jpg"}, "--size donne deux fois la boîte 1200x630"},
        {{"-s", "a,b", "a.jpg"}, "--size attend un nombre entier, pas « a »"},
        {{"-s", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", "a.jpg"},
         "--size accepte au plus 16 tailles, pas 17"},
        {{"--format", "webp", "-s", "600,16384x100", "a.jpg"},
         "--size ne peut pas dépasser 16383 avec le format webp"},
        {{"--fill", "a.jpg"}, "--fill ne va qu'avec une boîte : -s LARGEURxHAUTEUR (1200x630)"},
        {{"--fit", "-s", "600", "a.jpg"}, "--fit ne va qu'avec une boîte"},
        {{"--gravity", "top", "a.jpg"}, "--gravity ne va qu'avec une boîte"},
        {{"-s", "9x9", "--fit", "--fill", "a.jpg"}, "--fit et --fill ne vont pas ensemble"},
        {{"-s", "9x9", "--gravity", "top", "a.jpg"},
         "--gravity ne va qu'avec --fill : une boîte qui contient la photo ne la recadre pas"},
        {{"-s", "9x9", "--fill", "--gravity", "north", "a.jpg"},
         "--gravity inconnue « north » ; possibles : centre, top, bottom, left, right ou attention"},
        {{"--format", "webp", "-s", "320,16384", "a.jpg"},
         "--size ne peut pas dépasser 16383 avec le format webp"},
        {{"--jobs", "0", "a.jpg"}, "--jobs doit être entre 1 et 256, pas 0"},
        {{"--bogus", "a.jpg"}, "option inconnue : --bogus"},
        {{"--bogus=3", "a.jpg"}, "option inconnue : --bogus"},
        {{"-x", "a.jpg"}, "option inconnue : -x"},
        {{"--o", "d", "a.jpg"}, "option ambiguë : --o (--optimize, --output-dir, --overwrite)"},
        {{"--keep", "a.jpg"},
         "option ambiguë : --keep (--keep-colours, --keep-dates, --keep-exif, --keep-orientation)"},
        {{"--fil", "Box", "a.jpg"}, "option ambiguë : --fil (--files-from, --fill, --filter)"},
        {{"--j=4", "a.jpg"}, "option ambiguë : --j (--jobs, --json)"},
        {{"--srgb=1", "a.jpg"}, "--srgb ne prend pas de valeur"},
        {{"a.jpg", "--max-size"}, "--max-size attend une valeur"},
        {{"--max-size", "40x", "a.jpg"}, "--max-size attend une taille comme 40k ou 1M, pas « 40x »"},
        {{"--max-size", "k", "a.jpg"}, "--max-size attend une taille comme 40k ou 1M, pas « k »"},
        {{"--max-size", "-3k", "a.jpg"}, "--max-size attend une taille comme 40k ou 1M, pas « -3k »"},
        {{"--max-size", "0", "a.jpg"}, "--max-size doit être d'au moins un octet, pas « 0 »"},
        {{"--max-size", "99999999999999999999999", "a.jpg"},
         "--max-size doit être d'au plus 1 To (1099511627776 octets), pas « 99999999999999999999999 »"},
        {{"--overwrite=yes", "a.jpg"}, "--overwrite ne prend pas de valeur"},
        {{"--help=1"}, "--help ne prend pas de valeur"},
        {{"a.jpg", "-s"}, "--size attend une valeur"},
        {{"a.jpg", "--filter"}, "--filter attend une valeur"},
        {{"--filter", "mitchell", "a.jpg"}, "filtre inconnu « mitchell »"},
        {{"--filter", "Gauss", "a.jpg"},
         "filtres possibles : Box, Triangle, Hermite, Bell, B-Spline, Lanczos3, Mitchell"},
        {{"--suffix=", "a.jpg"}, "--suffix attend un texte non vide"},
        {{"--suffix", "a/b", "a.jpg"}, "--suffix ne peut pas contenir « / »"},
        {{"--suffix", "a\\b", "a.jpg"}, "--suffix ne peut pas contenir « \\ »"},
        {{"--name", "../{nom}", "a.jpg"},
         "--name ne peut pas contenir « / » : la version web irait hors de son dossier"},
        {{"--name", "{nom}..", "a.jpg"}, "--name ne peut pas contenir « .. »"},
        {{"--name=", "a.jpg"}, "--name attend un modèle non vide"},
        {{"--name", "web", "a.jpg"}, "--name doit contenir {nom} ou {date}"},
        {{"--name", "{nom}_{width}", "a.jpg"}, "--name a un champ inconnu « {width} »"},
        {{"--name", "{date", "a.jpg"}, "--name a une accolade « { » non fermée"},
        {{"--name", "{nom}", "--suffix", "_x", "a.jpg"},
         "--name et --suffix ne vont pas ensemble : --suffix TEXTE est --name {nom}TEXTE"},
        {{"-o", "", "a.jpg"}, "--output-dir attend un dossier"},
        {{"--format", "png", "a.jpg"}, "format inconnu « png » ; formats possibles : jpeg"},
        {{"--format=WebP", "a.jpg"}, "format inconnu « WebP »"},
        {{"--lossless", "a.jpg"}, "--lossless n'existe pas avec le format jpeg"},
        {{"--format", "avif", "--lossless", "a.jpg"}, "--lossless n'existe pas avec le format avif"},
        {{"--target-quality", "0", "a.jpg"}, "--target-quality doit être entre 0,1 et 10, pas 0"},
        {{"--target-quality", "10.5", "a.jpg"}, "--target-quality doit être entre 0,1 et 10, pas 10.5"},
        {{"--target-quality", "nan", "a.jpg"}, "--target-quality doit être entre 0,1 et 10, pas nan"},
        {{"--target-quality", "1,5x", "a.jpg"},
         "--target-quality attend une distance comme 1,5, pas « 1,5x »"},
        {{"--format", "webp", "--lossless", "--target-quality", "1", "a.jpg"},
         "--lossless et --target-quality ne vont pas ensemble"},
        {{"--format", "avif", "--optimize", "a.jpg"}, "--optimize ne s'applique qu'au format jpeg"},
        {{"--format", "webp", "-s", "16384", "a.jpg"},
         "--size ne peut pas dépasser 16383 avec le format webp"},
        {{"--format", "webp", "--optimize", "a.jpg"}, "--optimize ne s'applique qu'au format jpeg"},
        {{"--format", "webp", "--progressive", "a.jpg"}, "--progressive ne s'applique qu'au format jpeg"},
        {{"--format", "webp", "--lossless", "--max-size", "4k", "a.jpg"},
         "--lossless et --max-size ne vont pas ensemble"},
    };
    for (const Case& c : cases) {
        // The first argument identifies the row in a failure message; the row without arguments
        // has no element 0 to read.
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        try {
            Parse(c.args);
            // Reached only when Parse throws nothing. ADD_FAILURE records the problem without
            // leaving the loop, so the later rows are still tried.
            ADD_FAILURE() << label << " accepted";
        } catch (const UsageError& e) {
            // Prints the whole message on a mismatch, since the search itself only says that the
            // part was not found.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << label << ": " << e.what();
        }
    }
}

TEST(BatchOptions, PhotosStandUprightInSrgbAndOtherPhotoOptionsAreOffUntilNamed) {
    const BatchOptions defaults = Parse({"a.jpg"});
    EXPECT_TRUE(defaults.photo.autoOrient && defaults.photo.srgb);
    EXPECT_FALSE(defaults.photo.keepExif || defaults.photo.optimize || defaults.photo.progressive ||
                 defaults.photo.fast || defaults.keepDates || defaults.shrinkOnly);
    // 0 means no limit on the size of the output. It cannot be confused with a request, because
    // --max-size 0 is refused.
    EXPECT_EQ(defaults.photo.maxBytes, 0u);
    // --keep-d is long enough to tell --keep-dates from the other --keep options, whereas plain
    // --keep is ambiguous.
    const BatchOptions all = Parse(
        {"--keep-exif", "--keep-d", "--max-size=40k", "--optimize", "--prog", "--fast", "--shrink", "a.jpg"});
    EXPECT_TRUE(all.photo.keepExif && all.photo.optimize && all.photo.progressive && all.photo.fast &&
                all.keepDates && all.shrinkOnly);
    // k counts 1024 bytes, so 40k is 40960.
    EXPECT_EQ(all.photo.maxBytes, 40u * 1024);

    // These two switch off what is on by default, leaving the photo turned and coloured as it was
    // stored.
    const BatchOptions asStored = Parse({"--keep-orientation", "--keep-colours", "a.jpg"});
    EXPECT_FALSE(asStored.photo.autoOrient || asStored.photo.srgb);
    // The former names say the default again, and the last word counts.
    const BatchOptions again =
        Parse({"--keep-orientation", "--auto-orient", "--keep-colours", "--srgb", "a.jpg"});
    EXPECT_TRUE(again.photo.autoOrient && again.photo.srgb);
}

TEST(BatchOptions, TargetQualityTakesADistanceWithACommaOrADot) {
    // The comma is a decimal mark here, unlike in --size, where it separates the entries of a
    // list. The values are compared exactly, and 0.1 is also the lowest distance accepted.
    EXPECT_EQ(Parse({"--target-quality", "1,5", "a.jpg"}).photo.maxDistance, 1.5);
    EXPECT_EQ(Parse({"--target-q=0.1", "a.jpg"}).photo.maxDistance, 0.1);
    // 25 is the default quality too, so the number alone cannot show whether the user chose it;
    // qualityGiven keeps the two cases apart.
    EXPECT_FALSE(Parse({"a.jpg"}).qualityGiven);
    EXPECT_TRUE(Parse({"-q", "25", "a.jpg"}).qualityGiven);
}

TEST(BatchOptions, OutputFormatsByName) {
    // Compares addresses: a format is identified by its one shared object, so callers can test for
    // JPEG by pointer.
    EXPECT_EQ(Parse({"a.jpg"}).format, &JpegOutputFormat());
    // 16383 is the longest side WebP allows, one less than the general limit. JPEG and AVIF,
    // checked below, take the full 16384.
    const BatchOptions webp = Parse({"--format", "webp", "--lossless", "-s", "16383", "a.jpg"});
    EXPECT_EQ(webp.format->name, "webp");
    EXPECT_TRUE(webp.lossless);
    EXPECT_EQ(Parse({"--format=jpeg", "-s", "16384", "--optimize", "a.jpg"}).format, &JpegOutputFormat());
    EXPECT_EQ(Parse({"--format=avif", "-s", "16384", "a.jpg"}).format->extension, ".avif");
}

// Units are powers of 1024 however they are written: k, K, Ko and kB all give 40 x 1024 = 40960. A
// number without a unit, or with o, is in bytes. A space before the unit is allowed, and the
// decimal mark may be a comma or a dot, so 1,5 Mo and 1.5M both give 1.5 x 1048576 = 1572864.
TEST(BatchOptions, ByteSizesWithTheReportsUnits) {
    const struct {
        const char* text;
        std::uint64_t bytes;
    } cases[] = {
        {"40000", 40000},  {"40k", 40960},  {"40K", 40960},      {"40 Ko", 40960},
        {"40kB", 40960},   {"1M", 1048576}, {"1,5 Mo", 1572864}, {"1.5M", 1572864},
        {"2MiB", 2097152}, {"700o", 700},   {"0.5k", 512},       {"1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseByteSize(c.text), c.bytes) << c.text;
    }
}

TEST(BatchOptions, VersionIsTheNameAndANumberOfThreeParts) {
    // regex_match must cover the whole text, so the final newline is required and nothing may come
    // after it.
    EXPECT_TRUE(std::regex_match(BatchVersionText(), std::regex("varnelio-batch [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << BatchVersionText();
}

TEST(WebOutputPath, ReplacesTheExtensionAndHonoursTheOutputFolder) {
    // Builds the default name, the photo's stem plus _web, so that the cases below differ only in
    // photo, folder and extension.
    const auto web = [](std::string_view photo, const std::string& folder,
                        std::string_view extension = ".jpg") {
        return WebOutputPath(photo, folder, std::string(PhotoStem(photo)) + "_web", extension);
    };
    EXPECT_EQ(web("/photos/plage.JPG", ""), "/photos/plage_web.jpg");
    // The dot in vacances.2004 belongs to a folder. Taking it for the start of an extension would
    // cut the path in the wrong place.
    EXPECT_EQ(web("/vacances.2004/plage", ""), "/vacances.2004/plage_web.jpg");
    // Only the last extension is dropped, so a.b.jpeg keeps its a.b, and the output folder
    // replaces the photo's own.
    EXPECT_EQ(web("/photos/a.b.jpeg", "/out"), "/out/a.b_web.jpg");
    EXPECT_EQ(web("rel/x.bmp", "o"), "o/x_web.jpg");
    // A bare name gains no folder and no leading slash, while a photo directly under the root, on
    // the next line, keeps its slash.
    EXPECT_EQ(web("x.bmp", ""), "x_web.jpg");
    EXPECT_EQ(web("/x.bmp", ""), "/x_web.jpg");
    // A slash at the end of the output folder is not doubled.
    EXPECT_EQ(web("/photos/plage.JPG", "/out/", ".webp"), "/out/plage_web.webp");
    // The name is used as given, without adding _web. The extension is left out here and falls
    // back to .jpg.
    EXPECT_EQ(WebOutputPath("/photos/plage.JPG", "", "2021-06-05_plage-600"),
              "/photos/2021-06-05_plage-600.jpg");
}

} // namespace
} // namespace varnelio
