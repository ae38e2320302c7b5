// The English string table: the folder loader, the shipped texts, the keys the code uses, and
// the lookup through LM and the localise hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "game/assets.h"
#include "game/item_catalogue.h"
#include "game/localization.h"
#include "game/support/presentation_fixture.h"

using namespace dd;
using namespace dd::game;
namespace fs = std::filesystem;

namespace {

// A scratch folder that lives as long as the object: the constructor creates it on disk and the
// destructor removes it with its contents, so a test that leaves early through an ASSERT still
// cleans up.
struct TempDir {
  TempDir() {
    // The process id separates test processes running side by side, and the counter separates
    // folders within one process: process 4711 gets dd_strings_4711_0, then dd_strings_4711_1.
    path = fs::temp_directory_path() / ("dd_strings_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(path);
  }
  ~TempDir() {
    // The overload with an error code reports a failed removal instead of throwing; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file, so a loader called next reads the full text.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(path / name) << text; }
  fs::path path;
  static inline int counter = 0;
};

// Matches on a part of the message, so a test pins the wording it cares about and leaves the rest
// of the line free to change.
bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
  for (const auto& p : problems)
    if (p.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(StringTableTest, MergesTheFolderInNameOrderAndReportsProblems) {
  TempDir dir;
  // b_shop.json is written before a_common.json on purpose: if the loader followed creation order,
  // "Sure" would win over "Yes" below.
  dir.Write("b_shop.json", R"({"UI_Buy": "Buy", "UI_Yes": "Sure", "UI_Count": 3})");
  dir.Write("a_common.json", R"({"UI_Yes": "Yes", "UI_No": "No"})");
  dir.Write("c_broken.json", R"(["not", "an", "object"])");
  dir.Write("notes.txt", R"({"UI_Hidden": "not a table file"})");
  StringTable::LoadReport report;
  StringTable t = StringTable::LoadFolder(dir.path, &report);
  // The broken file still counts as a file that was read, while notes.txt is left out because of
  // its extension.
  EXPECT_EQ(report.files, (std::vector<std::string>{"a_common.json", "b_shop.json", "c_broken.json"}));
  // The keys come back sorted across files: UI_Buy from the second file stands before UI_No from
  // the first. UI_Count is absent since its value is a number.
  EXPECT_EQ(t.Keys(), (std::vector<std::string>{"UI_Buy", "UI_No", "UI_Yes"}));
  EXPECT_EQ(t.Get("UI_Yes"), "Yes") << "the first definition stays";
  EXPECT_EQ(t.SourceOf("UI_Yes"), "a_common.json");
  EXPECT_TRUE(Mentions(report.problems, "b_shop.json: \"UI_Yes\" is already defined in a_common.json"));
  EXPECT_TRUE(Mentions(report.problems, "\"UI_Count\" is not a text"));
  EXPECT_TRUE(Mentions(report.problems, "c_broken.json: not a JSON object"));
  // Get turns a missing key into an empty text, so a caller that must tell "missing" from "empty"
  // needs Find, which gives null.
  EXPECT_EQ(t.Get("UI_Missing"), "");
  EXPECT_EQ(t.Find("UI_Missing"), nullptr);

  StringTable::LoadReport none;
  // A folder that does not exist yields an empty table and exactly one reported problem, not an
  // exception.
  EXPECT_EQ(StringTable::LoadFolder(dir.path / "absent", &none).Size(), 0u);
  EXPECT_EQ(none.problems.size(), 1u);
}

TEST(StringTableTest, ShippedTableReadsCleanAndHoldsTheCatalogueAndTheConstants) {
  StringTable::LoadReport report;
  StringTable t = StringTable::LoadFolder(AssetPath(kEnglishStringsFolder), &report);
  // The streamed message is evaluated just when the check fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(report.problems.empty()) << report.problems.front();
  for (const std::string& k : t.Keys()) EXPECT_FALSE(t.Get(k).empty()) << k << " has an empty text";
  for (Enum::INV item : Enum::GetEnumINVArr()) {
    EXPECT_TRUE(t.Contains(std::string(InvNameKey(item)))) << InvNameKey(item);
    EXPECT_TRUE(t.Contains(std::string(InvDescriptionKey(item)))) << InvDescriptionKey(item);
  }
  // A reward whose key is empty has no entry to look for and is skipped; the others must be in the
  // table.
  for (Enum::RWD r : Enum::GetEnumRWDArr())
    if (std::string key(RewardNameKey(r)); !key.empty()) {
      EXPECT_TRUE(t.Contains(key)) << key;
    }
  for (std::string_view k : LM::kKeyConstants) EXPECT_TRUE(t.Contains(std::string(k))) << k;
}

namespace {

// A string literal of a source file, with whether code appends to it ("UI_ExtraOre" + n).
struct Literal {
  // The body without its quotes; in an ordinary literal an escape is reduced to the character
  // after the backslash.
  std::string text;
  // True when the next character after the literal, white space aside, is '+'.
  bool prefix;
  // Counted from 1, the line on which the literal begins.
  int line;
};

// The string literals of C++ source text, comments and character literals skipped.
std::vector<Literal> StringLiterals(const std::string& src) {
  std::vector<Literal> out;
  int line = 1;
  std::size_t i = 0;
  const std::size_t n = src.size();
  // Looks ahead without moving the scanner. Line breaks count as white space, so a '+' on the
  // following line still marks a prefix; the end of the text gives a NUL, which equals no
  // operator.
  auto nextCode = [&src, n](std::size_t j) {
    while (j < n && std::isspace(static_cast<unsigned char>(src[j]))) ++j;
    return j < n ? src[j] : '\0';
  };
  while (i < n) {
    // The order of the branches matters: comments are tested before quotes so that quoted words
    // inside them are skipped, and the raw form before the plain quote so that its delimiter is
    // not read as text.
    char c = src[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '/' && i + 1 < n && src[i + 1] == '/') {
      while (i < n && src[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
      std::size_t end = src.find("*/", i + 2);
      end = end == std::string::npos ? n : end + 2;
      // The jump to the end of the comment passes over its line breaks, so they are added here to
      // keep later line numbers right.
      line += static_cast<int>(std::count(src.begin() + static_cast<long>(i), src.begin() + static_cast<long>(end), '\n'));
      i = end;
    } else if (c == 'R' && i + 1 < n && src[i + 1] == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(src[i - 1])))) {
      std::size_t open = src.find('(', i + 2);
      // Builds the closing mark from the delimiter between the quote and the parenthesis: for
      // R"x(UI_Raw)x" the delimiter is x and the mark is )x followed by a quote.
      std::string delim = ")" + src.substr(i + 2, open - i - 2) + "\"";
      std::size_t close = src.find(delim, open);
      close = close == std::string::npos ? n : close;
      std::string body = src.substr(open + 1, close - open - 1);
      std::size_t after = std::min(n, close + delim.size());
      // Stored before the line breaks of the body are added, so a raw text of several lines is
      // reported where it starts.
      out.push_back({body, nextCode(after) == '+', line});
      line += static_cast<int>(std::count(body.begin(), body.end(), '\n'));
      i = after;
    } else if (c == '"') {
      std::string body;
      ++i;
      while (i < n && src[i] != '"' && src[i] != '\n') {
        if (src[i] == '\\' && i + 1 < n) {
          // Taking the character after the backslash as it is keeps an escaped quote from ending
          // the literal. \n becomes a plain n, not a line break.
          body += src[i + 1];
          i += 2;
        } else {
          body += src[i++];
        }
      }
      // Steps over the closing quote first, so that the look-ahead begins behind the literal.
      ++i;
      out.push_back({body, nextCode(i) == '+', line});
    } else if (c == '\'') {
      // A digit separator (1'000) is not a character literal.
      if (i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1]))) {
        ++i;
        continue;
      }
      // Skips the character literal, two characters at a time over a backslash. Otherwise the
      // quote in '"' would open a string and shift the pairing of the quotes after it.
      ++i;
      while (i < n && src[i] != '\'' && src[i] != '\n') i += src[i] == '\\' ? 2 : 1;
      ++i;
    } else {
      ++i;
    }
  }
  return out;
}

}  // namespace

TEST(StringTableTest, TheScannerFindsLiteralsOutsideComments) {
  const std::string src = "// \"UI_InComment\"\nint a = 1'000; char q = '\"';\n"
                          "auto s = L(\"UI_Real\"); /* \"UI_Block\" */ auto p = \"UI_Pre\" + n;\n"
                          "auto r = R\"x(UI_Raw)x\";\n";
  std::vector<Literal> lits = StringLiterals(src);
  ASSERT_EQ(lits.size(), 3u);
  EXPECT_EQ(lits[0].text, "UI_Real");
  EXPECT_FALSE(lits[0].prefix);
  EXPECT_EQ(lits[1].text, "UI_Pre");
  EXPECT_TRUE(lits[1].prefix);
  EXPECT_EQ(lits[2].text, "UI_Raw");
  EXPECT_EQ(lits[2].line, 4);
}

namespace {

// The cast is needed because isalnum is undefined for negative values, which a plain char can hold
// for bytes outside ASCII.
bool IsKeyChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The fixed parts of a key text around its placeholders: "UI_Stage{0}F" gives "UI_Stage", "F".
// Empty when the text does not read as a key: "UI_" or "Detail_" and then letters, digits, '_'
// and placeholders "{n}".
std::vector<std::string> KeyParts(const std::string& text) {
  if (text.rfind("UI_", 0) != 0 && text.rfind("Detail_", 0) != 0) return {};
  // Starting with one part means a text that reads as a key gives at least one, so callers can
  // take an empty result as "not a key".
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      std::size_t close = text.find('}', i);
      if (close == std::string::npos || close == i + 1) return {};
      for (std::size_t j = i + 1; j < close; ++j)
        if (!std::isdigit(static_cast<unsigned char>(text[j]))) return {};
      // Opens the next part even if nothing follows: "UI_MineStage{0}" gives "UI_MineStage" and
      // "". More than one part therefore means that there is a placeholder.
      parts.emplace_back();
      i = close;
    } else if (IsKeyChar(text[i])) {
      parts.back() += text[i];
    } else {
      return {};
    }
  }
  return parts;
}

// Whether `key` is the parts with a number in place of each placeholder (and, for a prefix,
// something more after them).
bool Fills(const std::string& key, const std::vector<std::string>& parts, bool prefix) {
  // How much of the key is matched so far. It grows by matched lengths alone, so it stays within
  // the key and compare() cannot throw.
  std::size_t pos = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (p > 0) {
      std::size_t digits = pos;
      while (digits < key.size() && std::isdigit(static_cast<unsigned char>(key[digits]))) ++digits;
      // A placeholder must stand for at least one digit, so "UI_MineStage" does not fill
      // "UI_MineStage{0}".
      if (digits == pos) return false;
      pos = digits;
    }
    if (key.compare(pos, parts[p].size(), parts[p]) != 0) return false;
    pos += parts[p].size();
  }
  // With "UI_ExtraOre" as a prefix, 11 characters are matched: "UI_ExtraOre1" has 12 and passes,
  // "UI_ExtraOre" itself has nothing left and fails. Without a prefix the key must end exactly
  // here, which rejects "UI_MineStage3X".
  return prefix ? pos < key.size() : pos == key.size();
}

}  // namespace

TEST(StringTableTest, KeyTemplatesMatchTheirFilledKeys) {
  struct Case {
    const char* literal;
    bool prefix;
    const char* key;
    bool fills;
  };
  for (Case c : {Case{"UI_MineStage{0}", false, "UI_MineStage8", true}, Case{"UI_MineStage{0}", false, "UI_MineStage", false},
                 Case{"UI_MineStage{0}", false, "UI_MineStage3X", false}, Case{"UI_ExtraOre", true, "UI_ExtraOre1", true},
                 Case{"UI_ExtraOre", true, "UI_ExtraOre", false}, Case{"UI_Yes", false, "UI_Yes", true}}) {
    std::vector<std::string> parts = KeyParts(c.literal);
    ASSERT_FALSE(parts.empty()) << c.literal;
    EXPECT_EQ(Fills(c.key, parts, c.prefix), c.fills) << c.literal << " / " << c.key;
  }
  // Rejected in turn for a wrong start, a placeholder that is not a number, the missing underscore
  // and the space.
  for (const char* notAKey : {"CoShowWarningMsg(msg= ", "UI_{x}", "UIManager", "UI_ 2"}) EXPECT_TRUE(KeyParts(notAKey).empty()) << notAKey;
}

// Every literal in the game's code that reads as a localisation key must be in the table. A key
// with a placeholder ("UI_MineStage{0}") needs at least one filled-in key, and a literal that
// code appends to ("UI_ExtraOre" + n) at least one key starting with it.
TEST(StringTableTest, EveryKeyTheCodeUsesHasAText) {
  const fs::path root = fs::path(DD_TEST_DATA_DIR).parent_path();
  const StringTable& table = EnglishTable();
  const std::vector<std::string> keys = table.Keys();
  // Lets a literal equal to a listed key constant be checked even when it lacks the shape KeyParts
  // looks for.
  std::set<std::string> constants;
  for (std::string_view k : LM::kKeyConstants) constants.insert(std::string(k));

  int scanned = 0;
  std::vector<std::string> missing;
  for (const char* folder : {"game", "progression", "framework", "account", "commerce"}) {
    // Absent folders are passed over, so the check on `scanned` after the loop is what keeps the
    // test from passing without having read a file.
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      ++scanned;
      std::optional<std::string> src = ReadTextFile(entry.path());
      ASSERT_TRUE(src) << entry.path();
      for (const Literal& lit : StringLiterals(*src)) {
        std::vector<std::string> parts = KeyParts(lit.text);
        if (parts.empty() && constants.count(lit.text) == 0) continue;
        bool found = false;
        // A template or prefix is no key in itself and is matched against the whole table; a plain
        // literal must be there exactly.
        if (parts.size() > 1 || lit.prefix) {
          for (const std::string& k : keys) found = found || Fills(k, parts, lit.prefix);
        } else {
          found = table.Contains(lit.text);
        }
        if (!found)
          missing.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(lit.line) + " \"" +
                            lit.text + "\"");
      }
    }
  }
  EXPECT_GT(scanned, 0);
  std::string list;
  // Gathers the misses of the whole scan, so one run shows the full list with file and line.
  for (const auto& m : missing) list += "\n  " + m;
  EXPECT_TRUE(missing.empty()) << "keys without an English text (add them to a file in assets/strings/en):" << list;
}

TEST(LocalizationTest, LookupThroughLMAndTheHook) {
  EXPECT_EQ(L("UI_Yes"), "") << "no LM: empty";
  {
    // The inner scope ends the world, and the LM with it, before the checks at the end of the
    // test.
    test::PresentationWorld g;
    g.Load();
    ASSERT_NE(LM::_, nullptr);
    EXPECT_EQ(LM::_->Localize("UI_Yes"), "Yes");
    EXPECT_EQ(LM::_->Localize("UI_NoSuchKey"), "") << "a missing key reads empty";
    EXPECT_EQ(L("ORE1"), EnglishTable().Get("ORE1"));
    EXPECT_EQ(Enum::GetRewardItemName(Enum::RWD::ORE1), EnglishTable().Get("ORE1")) << "through the hook";
    EXPECT_EQ(Enum::GetRewardItemName(Enum::RWD::REMOVE_ADS), "???");
    const auto& catalogue = LM::_->InvItemInfoArr();
    EXPECT_EQ(catalogue[ToInt(Enum::INV::GOLDCOIN)].name, EnglishTable().Get("GOLDCOIN"));
    // The description is expected under a key without the ore's number, unlike the name.
    EXPECT_EQ(catalogue[ToInt(Enum::INV::ORE2)].content, EnglishTable().Get("Detail_Ore"));

    // The language is reset at every start, and a second LM removes itself.
    DM::_->DB()->languageIdx = 3;
    g.world.LoadScene(kGameSceneName);
    g.Frames(1);
    EXPECT_EQ(DM::_->DB()->languageIdx, 0);
    // Taken after the reload, so it is the LM of the current scene that must survive the newcomer.
    LM* first = LM::_;
    g.world.CreateObject("LM").AddComponent<LM>();
    EXPECT_EQ(LM::_, first);
    EXPECT_EQ(Localize("UI_No"), "No");
  }
  EXPECT_EQ(LM::_, nullptr);
  // Without an LM the two lookups differ: Localize hands back the key, while L gives an empty
  // text, as the first line of the test shows.
  EXPECT_EQ(Localize("ORE1"), "ORE1") << "the hook is restored once the LM is gone";
}

TEST(AssetsTest, TheEnvironmentOverridesTheAssetFolder) {
  TempDir dir;
  ::setenv(kAssetDirEnvVar, dir.path.c_str(), 1);
  EXPECT_EQ(AssetDir(), dir.path);
  ::setenv(kAssetDirEnvVar, (dir.path / "absent").c_str(), 1);
  // The variable is changed between calls, so AssetDir has to read it anew and not keep its first
  // answer.
  EXPECT_NE(AssetDir(), dir.path / "absent") << "a folder that does not exist is passed over";
  ::unsetenv(kAssetDirEnvVar);
  // The variable is cleared first, so this checks the default folder and leaves no override for
  // later tests in the process.
  EXPECT_TRUE(fs::is_directory(AssetPath(kEnglishStringsFolder)));
}
