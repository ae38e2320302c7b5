// Reading and writing the save text. Both directions walk each record's Fields list, so the
// keys and their order cannot differ between what is written and what is read back.
#include "game/save/db_json.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <set>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/log.h"

namespace dd::game {

namespace {

using Json = nlohmann::ordered_json;

// Key of a member stored with the wrapped property form.
std::string BackedKey(std::string_view name) {
  std::string key;
  key.reserve(name.size() + 18);
  key += '<';
  key += name;
  key += ">k__BackingField";
  return key;
}

// Only used to recognise records: any type with a static Fields(self, visitor).
struct FieldProbe {
  template <class T>
  void Plain(const char*, T&);
  template <class T>
  void Backed(const char*, T&);
};

template <class T>
concept Record = requires(T& t, FieldProbe& p) { T::Fields(t, p); };

// ---- writing ----

// The double closest to the shortest decimal that reads back as `f`, so the text stays short
// (0.05f becomes 0.05, not 0.05000000074505806). Falls back to the exact value of `f` should
// that double not narrow back to `f`.
double ShortFloat(float f) {
  if (!std::isfinite(f)) return f;
  char buf[32];
  const auto written = std::to_chars(buf, buf + sizeof buf, f);
  if (written.ec != std::errc{}) return f;
  double d = 0.0;
  const auto read = std::from_chars(buf, written.ptr, d);
  if (read.ec != std::errc{} || static_cast<float>(d) != f) return f;
  return d;
}

Json ToJson(int v) { return v; }
Json ToJson(bool v) { return v; }
Json ToJson(float v) { return ShortFloat(v); }

template <class E>
  requires std::is_enum_v<E>
Json ToJson(E e) {
  return static_cast<int>(e);
}

template <class T>
Json ToJson(const std::vector<T>& items);
template <Record R>
Json ToJson(const R& record);

class Writer {
 public:
  explicit Writer(Json& obj) : obj_(obj) {}
  template <class T>
  void Plain(const char* name, const T& member) {
    obj_.emplace(name, ToJson(member));
  }
  template <class T>
  void Backed(const char* name, const T& member) {
    obj_.emplace(BackedKey(name), ToJson(member));
  }

 private:
  Json& obj_;
};

template <class T>
Json ToJson(const std::vector<T>& items) {
  Json arr = Json::array();
  for (const T& item : items) arr.push_back(ToJson(item));
  return arr;
}

template <Record R>
Json ToJson(const R& record) {
  Json obj = Json::object();
  Writer writer(obj);
  R::Fields(record, writer);
  return obj;
}

// ---- reading ----

// Where the reader is in the tree, for warnings, and how many members it skipped. The path is
// only spelled out when a warning needs it.
class ReadContext {
 public:
  // `key` must outlive the matching Pop (the readers push keys they hold for that long).
  void PushKey(std::string_view key) { segments_.push_back({key, 0}); }
  void PushIndex(std::size_t index) { segments_.push_back({{}, index}); }
  void Pop() { segments_.pop_back(); }

  void Ignore(const std::string& why) {
    ++ignored_;
    std::string message = "ignored member ";
    for (std::size_t i = 0; i < segments_.size(); ++i) {
      const Segment& seg = segments_[i];
      if (seg.key.empty()) {
        message.append(1, '[').append(std::to_string(seg.index)).append(1, ']');
      } else {
        if (i > 0) message.append(1, '.');
        message.append(seg.key);
      }
    }
    message.append(": ").append(why);
    platform::Logger::Get().Warning("save", message);
  }
  int Ignored() const { return ignored_; }

 private:
  struct Segment {
    std::string_view key;  // empty for an array element
    std::size_t index;
  };
  std::vector<Segment> segments_;
  int ignored_ = 0;
};

std::string Expected(const char* what, const Json& j) {
  return std::string("expected ") + what + ", found " + j.type_name();
}

// Each ReadValue changes `out` only on success; on failure it reports through the context and
// leaves the freshly-constructed value in place.
bool ReadValue(const Json& j, int& out, ReadContext& ctx) {
  if (!j.is_number_integer()) {
    ctx.Ignore(Expected("an integer", j));
    return false;
  }
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(kMax)) {
      ctx.Ignore(std::to_string(u) + " is out of the int range");
      return false;
    }
    out = static_cast<int>(u);
    return true;
  }
  const auto v = j.get<std::int64_t>();
  if (v < kMin || v > kMax) {
    ctx.Ignore(std::to_string(v) + " is out of the int range");
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

bool ReadValue(const Json& j, float& out, ReadContext& ctx) {
  if (!j.is_number()) {
    ctx.Ignore(Expected("a number", j));
    return false;
  }
  const auto d = j.get<double>();
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
    ctx.Ignore(j.dump() + " is out of the float range");
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool ReadValue(const Json& j, bool& out, ReadContext& ctx) {
  if (!j.is_boolean()) {
    ctx.Ignore(Expected("a boolean", j));
    return false;
  }
  out = j.get<bool>();
  return true;
}

// Enumerations keep whatever number the save holds, known value or not.
template <class E>
  requires std::is_enum_v<E>
bool ReadValue(const Json& j, E& out, ReadContext& ctx) {
  int v = 0;
  if (!ReadValue(j, v, ctx)) return false;
  out = static_cast<E>(v);
  return true;
}

template <class T>
bool ReadValue(const Json& j, std::vector<T>& out, ReadContext& ctx);
template <Record R>
bool ReadValue(const Json& j, R& out, ReadContext& ctx);

class Reader {
 public:
  Reader(const Json& obj, ReadContext& ctx) : obj_(obj), ctx_(ctx) {}
  template <class T>
  void Plain(const char* name, T& member) {
    Member(name, member);
  }
  template <class T>
  void Backed(const char* name, T& member) {
    Member(BackedKey(name), member);
  }

 private:
  template <class T>
  void Member(std::string_view key, T& member) {
    const auto it = obj_.find(key);
    if (it == obj_.end()) return;  // absent: keeps its freshly-constructed value
    ctx_.PushKey(key);
    ReadValue(*it, member, ctx_);
    ctx_.Pop();
  }

  const Json& obj_;
  ReadContext& ctx_;
};

// An element of the wrong type reads as a fresh element, so the others keep their places.
template <class T>
bool ReadValue(const Json& j, std::vector<T>& out, ReadContext& ctx) {
  if (!j.is_array()) {
    ctx.Ignore(Expected("an array", j));
    return false;
  }
  out.assign(j.size(), T{});
  for (std::size_t i = 0; i < j.size(); ++i) {
    ctx.PushIndex(i);
    if constexpr (std::is_same_v<T, bool>) {
      bool v = false;
      if (ReadValue(j[i], v, ctx)) out[i] = v;
    } else {
      ReadValue(j[i], out[i], ctx);
    }
    ctx.Pop();
  }
  return true;
}

template <Record R>
bool ReadValue(const Json& j, R& out, ReadContext& ctx) {
  if (!j.is_object()) {
    ctx.Ignore(Expected("an object", j));
    return false;
  }
  Reader reader(j, ctx);
  R::Fields(out, reader);
  return true;
}

}  // namespace

nlohmann::ordered_json DbToJson(const DB& db) { return ToJson(db); }

std::string DbToJsonText(const DB& db) { return DbToJson(db).dump(4); }

int DbFromJson(const nlohmann::ordered_json& tree, DB& db) {
  ReadContext ctx;
  ReadValue(tree, db, ctx);
  return ctx.Ignored();
}

namespace {

// The counts that the item operations keep at or above 0 (the skill potion, light stone and
// time potion path of the inventory setter is allowed below, and the fame level is stored as
// given, so those are not listed).
bool IsFlooredCount(std::string_view record, std::string_view member) {
  static const std::set<std::string_view> kCounts{"rscArr",    "matArr",      "msrArr",   "oreTicket", "redTicket",
                                                  "oreChest",  "treasureChest", "mushBox1", "mushBox2",  "mushBox3",
                                                  "goldCoin",  "fame",        "goldPoint"};
  return record == "statusDB" && kCounts.count(member) != 0;
}

void CompareShapes(const Json& text, const Json& fresh, const std::string& path, std::string_view record,
                   std::vector<std::string>& out) {
  for (auto it = fresh.begin(); it != fresh.end(); ++it) {
    const auto found = text.find(it.key());
    if (found == text.end()) continue;
    const std::string at = path.empty() ? it.key() : path + "." + it.key();
    const std::string_view inRecord = path.empty() ? std::string_view(it.key()) : record;
    const Json& want = it.value();
    const Json& have = *found;
    if (want.is_object() && have.is_object()) {
      CompareShapes(have, want, at, inRecord, out);
    } else if (want.is_array() && have.is_array()) {
      if (!want.empty() && have.size() != want.size())
        out.push_back(at + " has " + std::to_string(have.size()) + " entries, a game has " + std::to_string(want.size()));
      const bool counts = IsFlooredCount(record, it.key());
      for (std::size_t i = 0; i < have.size() && i < want.size(); ++i) {
        if (want[i].is_object() && have[i].is_object()) CompareShapes(have[i], want[i], at + "[" + std::to_string(i) + "]", inRecord, out);
        else if (counts && have[i].is_number_integer() && have[i].get<std::int64_t>() < 0)
          out.push_back(at + "[" + std::to_string(i) + "] is a negative count");
      }
    } else if (IsFlooredCount(record, it.key()) && have.is_number_integer() && !have.is_number_unsigned() &&
               have.get<std::int64_t>() < 0) {
      out.push_back(at + " is a negative count");
    }
  }
}

}  // namespace

std::vector<std::string> UnusualShapes(const std::string& text, const DB& fresh) {
  std::vector<std::string> out;
  const Json tree = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!tree.is_object()) return out;
  CompareShapes(tree, DbToJson(fresh), "", "", out);
  return out;
}

DbParseResult ParseDbJson(const std::string& text) {
  DbParseResult result;
  try {
    const Json tree = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (tree.is_discarded()) {
      result.error = "the save text is not valid JSON";
      return result;
    }
    if (!tree.is_object()) {
      result.error = std::string("the save text holds ") + tree.type_name() + ", not an object";
      return result;
    }
    result.ignoredMembers = DbFromJson(tree, result.db);
    result.ok = true;
  } catch (const std::exception& e) {
    result = DbParseResult{};
    result.error = std::string("the save text could not be read: ") + e.what();
  }
  return result;
}

}  // namespace dd::game
