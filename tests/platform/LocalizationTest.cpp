// Localization: the shipped tables, loading faults, lookups and the remembered choice.

#include "platform/Localization.h"
#include "platform/PreferencesStore.h"

#include <gtest/gtest.h>

#include "common/ScratchDir.h"
#include "common/TextFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

using testctx::lineCount;
using testctx::readText;
using testctx::writeText;

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// English stands first on purpose: the first entry is the language of a first run, and its file is
// the one the translation check compares the other against.
constexpr std::string_view kList = R"({"languages": [
    {"name": "English", "code": "en", "file": "en.json"},
    {"name": "Français", "code": "fr", "file": "fr.json"}]})";

// A small content folder of two languages, and a choice file beside it; removed afterwards.
class LocalizationTest : public ::testing::Test {
protected:
    // BadContentIsAnErrorNamingTheFileAndTheField also calls this by hand, to get valid files back
    // between its cases. The prefs folder is only named here, not made, so the first save has to
    // make it.
    void SetUp() override {
        root = testctx::freshTestFolder("loc-");
        fs::create_directories(strings());
        writeText(strings() / "languages.json", kList);
        writeText(strings() / "en.json", R"({"play": "Play", "battle_title": "Battle {0}", "vs": "{0} against {1}"})");
        writeText(strings() / "fr.json", R"({"play": "Jouer", "battle_title": "Bataille {0}", "vs": "{0} contre {1}"})");
        choice = root / "prefs" / "language.json";
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path strings() const { return root / "content" / "strings"; }
    // Each call stands for a new run of the program: the tables and the choice file are read
    // again. The warnings of successive calls pile up in one stream, so a test that counts them
    // clears it first.
    Localization make() { return Localization::load(root / "content", choice, warnings); }
    // The loader's error message, or "" when it loads.
    std::string loadError() {
        // Only a std::runtime_error becomes text. An exception of another type leaves this helper
        // and fails the test.
        try {
            loadLanguageTables(root / "content");
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }

    fs::path root, choice;
    std::ostringstream warnings;
};

TEST(ShippedStrings, EveryLanguageHasEveryTextWithTheSamePlaceholders) {
    LanguageTables tables = loadLanguageTables(SL_CONTENT_DIR);
    ASSERT_GE(tables.languages.size(), 2u);
    // The whole list is compared with an empty one, and joined() prints the problems one per line,
    // so a failure shows each text that needs work at once.
    EXPECT_EQ(translationProblems(tables), std::vector<std::string>{}) << joined(translationProblems(tables));

    std::ostringstream warnings;
    // The choice path is empty here, so there is no file to remember a language in. The switch to
    // French below must still work and, as the last check shows, must not warn about a choice it
    // could not keep.
    Localization loc(tables, {}, warnings);
    EXPECT_EQ(loc.languageCode(), "en");
    for (const char* key : {"play", "campaign", "random", "studio", "tutorial", "win", "lose", "retry",
                            "privacy_policy", "accept", "withdraw", "language", "watch_solution"})
        EXPECT_TRUE(loc.has(key)) << key;
    EXPECT_EQ(loc.format("battle_title", {"7"}), "Battle 7");
    // Both steps are assertions because the next check means nothing unless French is really in
    // use.
    ASSERT_EQ(loc.codeOf("Français"), "fr");
    ASSERT_TRUE(loc.setLanguage("Français"));
    EXPECT_EQ(loc.format("battle_title", {"7"}), "Bataille 7");
    EXPECT_EQ(warnings.str(), "");
}

TEST(ShippedStrings, NumbersAreWrittenWithEachLanguagesDecimalSeparator) {
    std::ostringstream warnings;
    Localization loc(loadLanguageTables(SL_CONTENT_DIR), {}, warnings);
    struct Case {
        const char* language;
        double value;
        int places;
        const char* text;
    };
    // The cases fix more than the separator. 12.04 to one place keeps its zero ("12,0"), 12.6 to
    // none is rounded and drops the separator ("13"), and -0.5 keeps both its sign and its leading
    // zero.
    for (const Case& c : {Case{"en", 1.5, 1, "1.5"}, Case{"de", 1.5, 1, "1,5"}, Case{"fr", 0.25, 2, "0,25"},
                          Case{"es", 12.04, 1, "12,0"}, Case{"de", 12.6, 0, "13"}, Case{"de", -0.5, 1, "-0,5"}}) {
        // Without the assertion an unknown code would leave the previous case's language in use,
        // and the number would be checked against the wrong separator.
        ASSERT_TRUE(loc.setLanguage(c.language));
        EXPECT_EQ(loc.decimal(c.value, c.places), c.text) << c.language << " " << c.value;
    }
    // A table that names no separator writes a point, quietly.
    Localization bare(LanguageTables{{{"Test", "xx", "xx.json"}}, {{{"play", "Play"}}}}, {}, warnings);
    EXPECT_EQ(bare.decimal(2.75, 2), "2.75");
    // Both localizations write to this one stream, so the check covers the shipped tables and the
    // bare one.
    EXPECT_EQ(warnings.str(), "");
}

// The new French table has two faults and one harmless change. fr_only is missing from en.json,
// and battle_title uses {1} instead of {0}. The text for vs has its placeholders in another order,
// which a translation may need, so it must not be reported.
TEST_F(LocalizationTest, TranslationCheckCatchesAKeyInOneFileOnlyAndAWrongPlaceholder) {
    EXPECT_EQ(translationProblems(loadLanguageTables(root / "content")), std::vector<std::string>{});
    writeText(strings() / "fr.json",
              R"({"play": "Jouer", "battle_title": "Bataille {1}", "vs": "{1} contre {0}", "fr_only": "x"})");
    EXPECT_EQ(translationProblems(loadLanguageTables(root / "content")),
              (std::vector<std::string>{"en.json lacks \"fr_only\"",
                                        "fr.json: \"battle_title\" uses {1} where en.json uses {0}"}));
}

TEST_F(LocalizationTest, LanguagesAreFoundByNameOrCode) {
    Localization loc = make();
    EXPECT_EQ(loc.languageName(), "English");  // first run: the first listed
    EXPECT_EQ(loc.codeOf("English"), "en");
    EXPECT_EQ(loc.codeOf("Français"), "fr");
    EXPECT_EQ(loc.codeOf("fr"), std::nullopt);  // a code is not a name
    EXPECT_EQ(loc.codeOf("français"), std::nullopt);

    struct Case { const char* asked; bool known; const char* name; const char* play; };
    // The cases run in order on one object, so a refused request is checked against the language
    // set before it. "de", the empty string and "FR" all come after "Français" and must leave
    // French in use. "FR" also shows that codes are compared with their case.
    for (Case c : {Case{"fr", true, "Français", "Jouer"}, Case{"English", true, "English", "Play"},
                   Case{"Français", true, "Français", "Jouer"}, Case{"de", false, "Français", "Jouer"},
                   Case{"", false, "Français", "Jouer"}, Case{"FR", false, "Français", "Jouer"}}) {
        EXPECT_EQ(loc.setLanguage(c.asked), c.known) << c.asked;
        EXPECT_EQ(loc.languageName(), c.name) << c.asked;
        EXPECT_EQ(loc.get("play"), c.play) << c.asked;
    }
    // A refused language is told by the return value alone. The switches that worked saved their
    // choice, also without a warning.
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(LocalizationTest, ChoiceIsRememberedAcrossRunsAndNotRewrittenWhenUnchanged) {
    {
        // The inner scope ends the first object before the second is made, so the file is all that
        // carries the choice over.
        Localization first = make();
        ASSERT_TRUE(first.setLanguage("Français"));
    }
    // The code is stored even though the language was picked by its name.
    EXPECT_EQ(readText(choice), "{\"language\":\"fr\"}\n");
    // The file is written under a temporary name and then renamed, so a finished save leaves no
    // temporary file behind.
    EXPECT_FALSE(fs::exists(temporaryPathFor(choice)));

    Localization second = make();
    EXPECT_EQ(second.languageName(), "Français");
    EXPECT_EQ(second.get("play"), "Jouer");

    // Any write now fails (a folder cannot be renamed over), which shows whether one is attempted.
    fs::remove(choice);
    fs::create_directory(choice);
    EXPECT_TRUE(second.setLanguage("fr"));
    EXPECT_EQ(warnings.str(), "");
    // The result says whether the language was switched, not whether the choice was saved, so it
    // stays true when the write fails.
    EXPECT_TRUE(second.setLanguage("en"));  // switches for this run, says the choice is not kept
    EXPECT_EQ(second.languageName(), "English");
    EXPECT_EQ(lineCount(warnings), 1u);
    EXPECT_TRUE(contains(warnings.str(), "could not remember")) << warnings.str();
}

TEST_F(LocalizationTest, PickingTheDefaultOnAFreshInstallIsRemembered) {
    Localization loc = make();
    // Loading alone must not write a choice. Otherwise the check after the pick would pass without
    // setLanguage doing anything.
    ASSERT_FALSE(fs::exists(choice));
    // English is already in use, yet it has to be written, because no choice has been stored. A
    // write may be skipped only when that same choice was loaded or saved before, not merely
    // because the language on screen stays the same.
    ASSERT_TRUE(loc.setLanguage("English"));
    EXPECT_EQ(readText(choice), "{\"language\":\"en\"}\n");
}

TEST_F(LocalizationTest, DamagedOrUnknownChoiceFallsBackToTheDefaultWithOneWarning) {
    fs::create_directories(choice.parent_path());
    // In order: JSON cut off, an empty file, an array, a number as the language, no language at
    // all, an unknown code, and a name in place of a code. The last is refused although
    // setLanguage takes names, since the file holds codes only.
    for (const char* content : {"{\"language\": \"fr\"", "", "[\"fr\"]", "{\"language\": 5}", "{}",
                                "{\"language\": \"xx\"}", "{\"language\": \"Français\"}"}) {
        writeText(choice, content);
        // Cleared in each round, so that the count below is one warning per load and not a running
        // total.
        warnings.str("");
        Localization loc = make();
        EXPECT_EQ(loc.languageCode(), "en") << content;
        EXPECT_EQ(lineCount(warnings), 1u) << content;
        EXPECT_TRUE(contains(warnings.str(), choice.string())) << warnings.str();
        // The next choice replaces the damaged file.
        ASSERT_TRUE(loc.setLanguage("en"));
        // The fallback already put "en" in use, but a damaged file does not count as a remembered
        // "en", so the pick is still written.
        EXPECT_EQ(readText(choice), "{\"language\":\"en\"}\n") << content;
    }
}

TEST_F(LocalizationTest, BadContentIsAnErrorNamingTheFileAndTheField) {
    struct Case {
        const char* file;       // rewritten under strings/ ("" removes en.json)
        const char* content;
        std::vector<const char*> expected;  // parts of the message
    };
    // The case table keeps a pointer into this string, so it has to be built first and stay
    // unchanged while the cases run. Its 100000 nested arrays go far past the 64 levels named in
    // the expected message.
    const std::string deep = R"({"play": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Each message must name the file, and for a fault in the list also the entry, counted from 0.
    // In the first case the second language points at de.json, which SetUp never writes, so the
    // message has to say languages[1].file.
    const std::vector<Case> cases = {
        {"languages.json", R"({"languages": [{"name": "English", "code": "en", "file": "en.json"},
                                             {"name": "Deutsch", "code": "de", "file": "de.json"}]})",
         {"languages.json", "languages[1].file", "de.json", "does not exist"}},
        {"fr.json", R"({"play": "Jouer",})", {"fr.json", "not valid JSON"}},
        {"fr.json", R"({"play": 3})", {"fr.json", "\"play\"", "not a string"}},
        {"fr.json", R"(["Jouer"])", {"fr.json", "JSON object"}},
        {"languages.json", R"({"languages": [{"name": "English", "file": "en.json"}]})",
         {"languages.json", "languages[0].code", "missing"}},
        {"languages.json", R"({"languages": [{"name": "English", "code": "en", "file": "../en.json"}]})",
         {"languages.json", "languages[0].file", "plain file name"}},
        {"languages.json", R"({"languages": [{"name": "English", "code": "en", "file": "en.json"},
                                             {"name": "Anglais", "code": "en", "file": "fr.json"}]})",
         {"languages.json", "languages[1]", "\"en\""}},
        {"languages.json", R"({"languages": []})", {"languages.json", "languages"}},
        {"languages.json", R"({"langs": []})", {"languages.json", "languages is missing"}},
        {"", "", {"languages.json", "languages[0].file", "en.json", "does not exist"}},
        // Hostile tables: nesting that once overflowed the stack, a number beyond a double.
        {"fr.json", deep.c_str(), {"fr.json", "deeper than 64 levels"}},
        {"fr.json", R"({"play": 1e400})", {"fr.json", "not valid JSON", "number overflow"}},
        {"languages.json", R"({"languages": [{"name": 1e400}]})", {"languages.json", "not valid JSON", "1e400"}},
    };
    for (const Case& c : cases) {
        // Puts the valid files back, so that each case has just its own fault and not those of the
        // cases before it.
        SetUp();
        // An empty file name stands for a removal: en.json goes while languages.json still lists
        // it.
        if (*c.file) writeText(strings() / c.file, c.content);
        else fs::remove(strings() / "en.json");
        const std::string message = loadError();
        for (const char* part : c.expected) EXPECT_TRUE(contains(message, part)) << c.content << "\n -> " << message;
        // The same fault must also come out of Localization::load. Bad content stops the load,
        // unlike a damaged choice file, which costs only a warning.
        EXPECT_THROW(make(), std::runtime_error);
    }
    // With the folder gone there is no field to blame, so the message must give the full path of
    // the list it could not read.
    fs::remove_all(root / "content");
    EXPECT_TRUE(contains(loadError(), (strings() / "languages.json").string())) << loadError();
}

TEST_F(LocalizationTest, AChoiceFileOrTableThatIsNotARegularFileIsNeverOpened) {
    // A FIFO with no writer would block a plain open for ever.
    fs::create_directories(choice.parent_path());
    ASSERT_EQ(::mkfifo(choice.c_str(), 0600), 0);
    {
        Localization loc = make();
        EXPECT_EQ(loc.languageCode(), "en");
        EXPECT_TRUE(contains(warnings.str(), "is a FIFO")) << warnings.str();
        // Cleared so that the next check sees only what the save has to say.
        warnings.str("");
        EXPECT_TRUE(loc.setLanguage("fr")) << "the switch holds for this run";
        EXPECT_TRUE(contains(warnings.str(), "could not remember")) << warnings.str();
        // A rename would put a regular file in the FIFO's place without any error, so the save has
        // to look at what stands there before it writes.
        EXPECT_TRUE(fs::is_fifo(choice)) << "and the FIFO is not replaced";
    }
    // mkfifo fails on a path that exists, so the real table is removed first.
    fs::remove(strings() / "fr.json");
    ASSERT_EQ(::mkfifo((strings() / "fr.json").c_str(), 0600), 0);
    // The same kind of file is an error here, because a table is content the program needs, while
    // a choice can be done without.
    EXPECT_TRUE(contains(loadError(), "fr.json: is a FIFO, not a regular file")) << loadError();
}

TEST_F(LocalizationTest, MissingTextShowsItsIdAndFormatFillsPlaceholders) {
    Localization loc = make();
    EXPECT_FALSE(loc.has("nope"));
    // The reference is held across the language switch below. The text for a missing id must
    // therefore live outside the tables of a language and must not move when the language changes.
    const std::string& shown = loc.get("nope");
    EXPECT_EQ(shown, "nope");
    loc.setLanguage("fr");
    EXPECT_EQ(&loc.get("nope"), &shown);  // the same text, still valid after a switch
    EXPECT_EQ(shown, "nope");
    // has() and two get() calls asked for this id, the second get() in another language, and
    // together they give one line.
    EXPECT_EQ(lineCount(warnings), 1u);  // once per id
    EXPECT_TRUE(contains(warnings.str(), "\"nope\"")) << warnings.str();

    EXPECT_EQ(loc.format("vs", {"Rouge", "Bleu"}), "Rouge contre Bleu");
    EXPECT_EQ(loc.format("vs", {"{1}", "Bleu"}), "{1} contre Bleu");  // arguments are not expanded again
    EXPECT_EQ(loc.format("vs", {"Rouge"}), "Rouge contre {1}");        // a missing argument stays visible
    EXPECT_EQ(loc.format("battle_title", {}), "Bataille {0}");
    EXPECT_EQ(loc.format("absent {0}", {"x"}), "absent x");  // a missing id is still formatted
    // No table has this id, so it serves as its own pattern. {0} is filled both times it appears.
    // {x} is no number, the long index is too large for any integer type in common use, and the
    // last brace is never closed, so these three are copied as they stand.
    EXPECT_EQ(loc.format("{0}{0} {x} {99999999999999999999} {", {"a"}), "aa {x} {99999999999999999999} {");
}

TEST(LocalizationService, ShowsIdsUntilALocalizationIsInstalled) {
    World world;
    LocalizationService& service = world.service<LocalizationService>();
    // Before anything is installed the service already gives a usable localization with no
    // languages. Texts show as their ids, the language name is empty and a switch is refused, so
    // callers need no check of their own.
    EXPECT_EQ(service.localization().get("play"), "play");
    EXPECT_EQ(service.localization().languageName(), "");
    EXPECT_FALSE(service.localization().setLanguage("en"));

    std::ostringstream warnings;
    service.install(Localization::load(SL_CONTENT_DIR, {}, warnings));
    // The service is fetched from the world again, to show that the installed tables reach whoever
    // asks for it later.
    EXPECT_EQ(world.service<LocalizationService>().localization().get("play"), "Play");
}

}  // namespace
}  // namespace engine
