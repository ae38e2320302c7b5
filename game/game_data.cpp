// Reading and checking the run's tuning data.
#include "game/game_data.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/assets.h"

namespace dd::game {

namespace {

using nlohmann::json;

// The position of a name in these tables is its enum number, because Name returns the index and
// the callers cast it to GRADE or RSC: "RARE" at index 2 becomes GRADE::RARE. Their order must
// therefore follow the enums.
constexpr std::array<const char*, kGradeCnt> kGradeNames{"COMMON", "UNCOMMON", "RARE", "UNIQUE", "LEGEND", "MYTH"};
constexpr std::array<const char*, Enum::RSC_CNT> kRscNames{"ORE1", "ORE2", "ORE3", "ORE4", "ORE5",
                                                           "ORE6", "ORE7", "ORE8", "CRISTAL"};

// Where the parser is, in the path form of the errors (".stages[2].size"), so that a value the
// parser itself refuses can be named too.
class JsonPath {
 public:
  // Keeps one frame per open object or array: an object frame remembers its latest key, an array
  // frame how many elements are finished. That count is also the index of the element being read,
  // so a number refused after two finished entries is reported as [2].
  void Event(json::parse_event_t event, const json& parsed) {
    using E = json::parse_event_t;
    switch (event) {
      case E::object_start: frames_.push_back({false, {}, 0}); break;
      case E::array_start: frames_.push_back({true, {}, 0}); break;
      case E::key:
        if (!frames_.empty() && parsed.is_string()) frames_.back().key = parsed.get<std::string>();
        break;
      case E::object_end:
      case E::array_end:
        if (!frames_.empty()) frames_.pop_back();
        // Comes after the pop, so that a finished object or array counts as one element of the
        // array around it.
        Counted();
        break;
      case E::value: Counted(); break;
    }
  }
  std::string Text() const {
    std::string out;
    // Joins the frames from the outside in: key "stages", an array with 2 finished elements and
    // key "size" give ".stages[2].size".
    for (const Frame& f : frames_) out += f.array ? "[" + std::to_string(f.count) + "]" : "." + f.key;
    return out.empty() ? "(top level)" : out;
  }

 private:
  struct Frame {
    bool array;
    std::string key;
    std::size_t count;
  };
  void Counted() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
  }
  std::vector<Frame> frames_;
};

// Reads values out of one file's JSON, naming the file and the path of a bad value.
class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    throw GameDataError("game data " + source_ + ": " + path + " " + what);
  }

  json Parse(const std::string& text) const {
    // The first pass does not throw; bad text comes back as a discarded value, and only then is
    // the slower pass with path tracking run.
    json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_discarded()) {
      if (!j.is_object()) Fail("(top level)", "must be a JSON object");
      return j;
    }
    // Read again, following the path, to say what is wrong and where.
    JsonPath path;
    try {
      // Returning true keeps each value; the callback is there only to feed the path. Exceptions
      // are on in this call, so the same fault now throws while the path still points at it.
      j = json::parse(text, [&path](int, json::parse_event_t event, json& parsed) {
        path.Event(event, parsed);
        return true;
      });
    } catch (const json::out_of_range& e) {
      // A number the reader cannot hold (1e400, or an integer of hundreds of digits).
      Fail(path.Text(), std::string("is a number out of range (") + e.what() + ")");
    } catch (const json::exception& e) {
      // For a syntax error the parser's own message is passed on instead of the path. This handler
      // must stay below the out_of_range one, which is derived from json::exception and would
      // otherwise be caught here.
      throw GameDataError("game data " + source_ + ": not valid JSON (" + e.what() + ")");
    }
    throw GameDataError("game data " + source_ + ": not valid JSON");
  }

  // Returns a reference into `obj`, so the parsed document must outlive its use. The root is
  // passed as an empty path, which makes errors read ".miners".
  const json& Member(const json& obj, const std::string& path, const char* key) const {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(path + "." + key, "is missing");
    return *it;
  }

  int Int(const json& v, const std::string& path, long long min, long long max) const {
    if (!v.is_number_integer()) Fail(path, "must be a whole number");
    // Numbers above the signed range are caught while still unsigned: 18446744073709551615 would
    // turn into -1 in the conversion below. `max` must not be negative, or its cast would lift the
    // limit.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(max))
      Fail(path, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    long long n = v.get<long long>();
    if (n < min || n > max) Fail(path, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    // Loses nothing as long as callers pass bounds that fit an int.
    return static_cast<int>(n);
  }

  // The lower bound is excluded and the upper one included: with 0.0 and 100.0, 0 is refused and
  // 100 accepted.
  float Float(const json& v, const std::string& path, double minExclusive, double max) const {
    if (!v.is_number()) Fail(path, "must be a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || d <= minExclusive || d > max)
      Fail(path, "must be above " + std::to_string(minExclusive) + " and at most " + std::to_string(max));
    return static_cast<float>(d);
  }

  // For coordinates, which may be zero or negative; only the magnitude is limited.
  float AnyFloat(const json& v, const std::string& path) const {
    if (!v.is_number()) Fail(path, "must be a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(path, "must be a finite number of at most 1e6");
    return static_cast<float>(d);
  }

  std::string Text(const json& v, const std::string& path) const {
    // The type test has to come first, since get<std::string> throws the library's own error on a
    // value that is not a string.
    if (!v.is_string() || v.get<std::string>().empty()) Fail(path, "must be a non-empty text");
    return v.get<std::string>();
  }

  // Hands `v` back after the check, so a call can wrap Member and yield the checked array in one
  // expression.
  const json& Array(const json& v, const std::string& path, std::size_t minSize, std::size_t maxSize) const {
    if (!v.is_array()) Fail(path, "must be an array");
    if (v.size() < minSize || v.size() > maxSize)
      Fail(path, minSize == maxSize ? "must hold exactly " + std::to_string(minSize) + " entries"
                                    : "must hold " + std::to_string(minSize) + " to " + std::to_string(maxSize) +
                                          " entries");
    return v;
  }

  platform::Vec2 Point(const json& v, const std::string& path) const {
    Array(v, path, 2, 2);
    return {AnyFloat(v[0], path + "[0]"), AnyFloat(v[1], path + "[1]")};
  }

  // Matches exactly, including case, and returns the index in `names`. The list of allowed names
  // is built only for the error; Fail does not return, so no value is needed after it.
  template <std::size_t N>
  int Name(const json& v, const std::string& path, const std::array<const char*, N>& names) const {
    std::string s = Text(v, path);
    for (std::size_t i = 0; i < N; ++i)
      if (s == names[i]) return static_cast<int>(i);
    std::string all;
    for (const char* n : names) all += std::string(all.empty() ? "" : ", ") + n;
    Fail(path, "must be one of " + all + " (is \"" + s + "\")");
  }

 private:
  std::string source_;
};

// Appends the miners in file order and throws at the first bad value.
void ParseMiners(const Reader& r, const json& root, GameData& out) {
  const json& miners = r.Array(r.Member(root, "", "miners"), ".miners", 1, 64);
  for (std::size_t i = 0; i < miners.size(); ++i) {
    std::string p = ".miners[" + std::to_string(i) + "]";
    const json& m = miners[i];
    if (!m.is_object()) r.Fail(p, "must be an object");
    MinerTemplate t;
    t.kind = r.Int(r.Member(m, p, "kind"), p + ".kind", 0, 63);
    // With kind equal to position, a kind can be used directly as an index into `miners`, and the
    // bounds from KindRange are indices too.
    if (t.kind != static_cast<int>(i)) r.Fail(p + ".kind", "must equal its position " + std::to_string(i));
    t.nameKey = r.Text(r.Member(m, p, "nameKey"), p + ".nameKey");
    t.grade = static_cast<Enum::GRADE>(r.Name(r.Member(m, p, "grade"), p + ".grade", kGradeNames));
    t.attackVal = r.Int(r.Member(m, p, "attackVal"), p + ".attackVal", 1, 1'000'000);
    t.attackSpeed = r.Float(r.Member(m, p, "attackSpeed"), p + ".attackSpeed", 0.0, 100.0);
    t.moveSpeed = r.Float(r.Member(m, p, "moveSpeed"), p + ".moveSpeed", 0.0, 100.0);
    t.bagStorageSize = r.Int(r.Member(m, p, "bagStorageSize"), p + ".bagStorageSize", 1, 1'000'000);
    t.sprite = r.Text(r.Member(m, p, "sprite"), p + ".sprite");
    t.portrait = r.Text(r.Member(m, p, "portrait"), p + ".portrait");
    // Grades may repeat or rise but not fall: COMMON, RARE, UNCOMMON stops at the third entry,
    // because 1 is less than 2. KindRange depends on this to describe a grade by two numbers.
    if (!out.miners.empty() && ToInt(t.grade) < ToInt(out.miners.back().grade))
      r.Fail(p + ".grade", "must not be lower than the grade before it: the kinds of a grade are consecutive");
    out.miners.push_back(std::move(t));
  }
  // Needs the full list, so it runs after the loop. KindRange answers {0, 0} for an absent grade,
  // which makes first >= end. With six grades to fill, a valid file holds at least six miners,
  // although the array check alone would accept one.
  for (int g = 0; g < kGradeCnt; ++g) {
    auto [first, end] = out.KindRange(static_cast<Enum::GRADE>(g));
    if (first >= end) r.Fail(".miners", std::string("has no miner of grade ") + kGradeNames[g]);
  }

  const json& bgs = r.Array(r.Member(root, "", "cardGradeBgSprites"), ".cardGradeBgSprites", kGradeCnt, kGradeCnt);
  for (int g = 0; g < kGradeCnt; ++g)
    out.cardGradeBgSprites[g] = r.Text(bgs[g], ".cardGradeBgSprites[" + std::to_string(g) + "]");
}

// The size comes from the caller because the file gives one size for the ore blocks and another
// for the chest, not one per block.
OreTemplate ParseBlock(const Reader& r, const json& b, const std::string& p, platform::Vec2 size) {
  if (!b.is_object()) r.Fail(p, "must be an object");
  OreTemplate t;
  t.oreType = static_cast<Enum::RSC>(r.Name(r.Member(b, p, "oreType"), p + ".oreType", kRscNames));
  t.objectName = r.Text(r.Member(b, p, "objectName"), p + ".objectName");
  const json& sprs = r.Array(r.Member(b, p, "sprites"), p + ".sprites", 3, 3);
  for (int i = 0; i < 3; ++i) t.sprites[i] = r.Text(sprs[i], p + ".sprites[" + std::to_string(i) + "]");
  t.size = size;
  return t;
}

void ParseStages(const Reader& r, const json& root, StageData& s) {
  const json& prices = r.Array(r.Member(root, "", "unlockPrices"), ".unlockPrices", StageData::kMineCnt,
                               StageData::kMineCnt);
  for (int i = 0; i < StageData::kMineCnt; ++i)
    s.unlockPrices[i] = r.Int(prices[i], ".unlockPrices[" + std::to_string(i) + "]", 0, Enum::MAX_ITEM_CNT);
  s.treasureChestSpawnDefPer = r.Int(r.Member(root, "", "treasureChestSpawnDefPer"), ".treasureChestSpawnDefPer", 0, 1000);
  s.oreAreaInterval = r.Int(r.Member(root, "", "oreAreaInterval"), ".oreAreaInterval", 1, 100);

  const json& area = r.Member(root, "", "area");
  if (!area.is_object()) r.Fail(".area", "must be an object");
  s.outerTopLeft = r.Point(r.Member(area, ".area", "outerTopLeft"), ".area.outerTopLeft");
  s.outerBottomRight = r.Point(r.Member(area, ".area", "outerBottomRight"), ".area.outerBottomRight");
  s.innerTopLeft = r.Point(r.Member(area, ".area", "innerTopLeft"), ".area.innerTopLeft");
  s.innerBottomRight = r.Point(r.Member(area, ".area", "innerBottomRight"), ".area.innerBottomRight");
  // Y grows upwards here, so the top edge has the larger y: (-5, 4) to (5, -4) passes, (-5, -4) to
  // (5, 4) fails. Equal coordinates are accepted.
  if (s.outerTopLeft.x > s.outerBottomRight.x || s.outerTopLeft.y < s.outerBottomRight.y)
    r.Fail(".area", "outerTopLeft must lie left of and above outerBottomRight");
  if (s.innerTopLeft.x > s.innerBottomRight.x || s.innerTopLeft.y < s.innerBottomRight.y)
    r.Fail(".area", "innerTopLeft must lie left of and above innerBottomRight");

  platform::Vec2 home = r.Point(r.Member(root, "", "homePoint"), ".homePoint");
  s.homePoint = {home.x, home.y, 0.0f};
  platform::Vec2 blockSize = r.Point(r.Member(root, "", "blockSize"), ".blockSize");
  platform::Vec2 chestSize = r.Point(r.Member(root, "", "chestSize"), ".chestSize");
  // Point allows zero and negative values, so sizes need this extra check.
  if (blockSize.x <= 0 || blockSize.y <= 0) r.Fail(".blockSize", "must be above 0 in both directions");
  if (chestSize.x <= 0 || chestSize.y <= 0) r.Fail(".chestSize", "must be above 0 in both directions");

  const json& blocks = r.Array(r.Member(root, "", "oreBlocks"), ".oreBlocks", Enum::RSC_CNT, Enum::RSC_CNT);
  for (int i = 0; i < Enum::RSC_CNT; ++i) {
    std::string p = ".oreBlocks[" + std::to_string(i) + "]";
    OreTemplate t = ParseBlock(r, blocks[i], p, blockSize);
    // Ties each template to its ore number, so that oreBlocks can be indexed by RSC.
    if (ToInt(t.oreType) != i) r.Fail(p + ".oreType", std::string("must be ") + kRscNames[i] + " (blocks are listed by ore)");
    if (t.objectName == Enum::TRASURECHEST_OBJNAME) r.Fail(p + ".objectName", "is the treasure chest's name");
    s.oreBlocks.push_back(std::move(t));
  }
  // The chest goes through the same checks as a block, but its oreType may be any of the resource
  // names, since it has no position to agree with.
  s.treasureChest = ParseBlock(r, r.Member(root, "", "treasureChest"), ".treasureChest", chestSize);
  if (s.treasureChest.objectName != Enum::TRASURECHEST_OBJNAME)
    r.Fail(".treasureChest.objectName", std::string("must be \"") + Enum::TRASURECHEST_OBJNAME +
                                             "\": a block knows it is a chest by that name");

  const json& backdrops = r.Array(r.Member(root, "", "backdrops"), ".backdrops", Enum::RSC_CNT, Enum::RSC_CNT);
  for (int i = 0; i < Enum::RSC_CNT; ++i) s.backdrops[i] = r.Text(backdrops[i], ".backdrops[" + std::to_string(i) + "]");
}

}  // namespace

// Takes the first and last match, so the range is right only while the kinds of a grade are
// consecutive. With grades COMMON, COMMON, UNCOMMON, UNCOMMON, RARE, UNCOMMON gives {2, 4}.
std::pair<int, int> GameData::KindRange(Enum::GRADE grade) const {
  // The marker for "none found yet" is -1 because 0 is a valid kind.
  int first = -1, end = -1;
  for (const MinerTemplate& t : miners) {
    if (t.grade != grade) continue;
    if (first < 0) first = t.kind;
    end = t.kind + 1;
  }
  if (first < 0) return {0, 0};
  return {first, end};
}

GameData GameData::Parse(const std::string& minersText, const std::string& stagesText, const std::string& minersSource,
                         const std::string& stagesSource) {
  GameData d;
  Reader mr(minersSource);
  // The temporary document lives until the end of this statement, which keeps the references taken
  // inside ParseMiners valid. Names are copied into `d`, so nothing points into the document
  // afterwards.
  ParseMiners(mr, mr.Parse(minersText), d);
  Reader sr(stagesSource);
  ParseStages(sr, sr.Parse(stagesText), d.stage);
  return d;
}

GameData GameData::LoadFromDir(const std::filesystem::path& assetDir) {
  std::filesystem::path miners = assetDir / "data" / "miners.json";
  std::filesystem::path stages = assetDir / "data" / "stages.json";
  // Both files are read before either is parsed, so an unreadable stages file is reported ahead of
  // a bad value in the miners file.
  std::optional<std::string> mt = ReadTextFile(miners);
  if (!mt) throw GameDataError("game data: cannot read " + miners.string());
  std::optional<std::string> st = ReadTextFile(stages);
  if (!st) throw GameDataError("game data: cannot read " + stages.string());
  return Parse(*mt, *st, miners.string(), stages.string());
}

const GameData& GameData::Get() {
  static std::unique_ptr<GameData> loaded;
  // The pointer is set only once loading succeeds. If LoadFromDir throws, it stays null and the
  // next call tries again; after a success the object is not replaced, so references to it remain
  // good.
  if (!loaded) loaded = std::make_unique<GameData>(LoadFromDir(AssetDir()));
  return *loaded;
}

}  // namespace dd::game
