// Reading and writing the save text. Both directions walk each record's Fields list, so the
// keys and their order cannot differ between what is written and what is read back. The text
// is written straight from the records and read through RapidJSON; the general JSON tree
// remains for the tree form of a record and as the reader of last resort.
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

#include "game/save/save_tree.h"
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

// ---- writing the text straight from the records ----
//
// The same text the tree gives when dumped with an indent of 4: members and elements one per
// line, "key": value, empty containers as {} and [], floats in the tree's own shortest form.
// Field names are plain identifiers, so they are written without escapes.

class TextOut {
 public:
  explicit TextOut(std::string& out) : out_(out) {}
  void Indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 4, ' '); }
  void Raw(std::string_view s) { out_.append(s); }
  void Char(char c) { out_.push_back(c); }
  void Integer(std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
  }
  void Real(double d) {
    if (!std::isfinite(d)) {
      out_.append("null");
      return;
    }
    char buf[64];
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
    out_.append(buf, end);
  }

 private:
  std::string& out_;
};

void WriteText(TextOut& out, int, int v) { out.Integer(v); }
void WriteText(TextOut& out, int, bool v) { out.Raw(v ? "true" : "false"); }
void WriteText(TextOut& out, int, float v) { out.Real(ShortFloat(v)); }
template <class E>
  requires std::is_enum_v<E>
void WriteText(TextOut& out, int, E e) {
  out.Integer(static_cast<int>(e));
}
template <class T>
void WriteText(TextOut& out, int depth, const std::vector<T>& items);
template <Record R>
void WriteText(TextOut& out, int depth, const R& record);

// Writes the members of a record at `depth`, opening the brace with the first one.
class TextWriter {
 public:
  TextWriter(TextOut& out, int depth) : out_(out), depth_(depth) {}
  template <class T>
  void Plain(const char* name, const T& member) {
    Key(name, {});
    WriteText(out_, depth_, member);
  }
  template <class T>
  void Backed(const char* name, const T& member) {
    Key("<", name);
    WriteText(out_, depth_, member);
  }
  int Members() const { return members_; }

 private:
  void Key(std::string_view a, std::string_view b) {
    out_.Raw(members_++ == 0 ? "{\n" : ",\n");
    out_.Indent(depth_);
    out_.Char('"');
    out_.Raw(a);
    out_.Raw(b);
    if (a == "<") out_.Raw(">k__BackingField");
    out_.Raw("\": ");
  }

  TextOut& out_;
  int depth_;
  int members_ = 0;
};

template <class T>
void WriteText(TextOut& out, int depth, const std::vector<T>& items) {
  if (items.empty()) {
    out.Raw("[]");
    return;
  }
  bool first = true;
  for (const auto& item : items) {
    out.Raw(first ? "[\n" : ",\n");
    first = false;
    out.Indent(depth + 1);
    WriteText(out, depth + 1, static_cast<const T&>(item));
  }
  out.Char('\n');
  out.Indent(depth);
  out.Char(']');
}

template <Record R>
void WriteText(TextOut& out, int depth, const R& record) {
  TextWriter writer(out, depth + 1);
  R::Fields(record, writer);
  if (writer.Members() == 0) {
    out.Raw("{}");
    return;
  }
  out.Char('\n');
  out.Indent(depth);
  out.Char('}');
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

template <class View>
std::string Expected(const char* what, const View& j) {
  return std::string("expected ") + what + ", found " + KindName(j.Kind());
}

bool IsInteger(JsonKind k) { return k == JsonKind::Int || k == JsonKind::Uint; }
bool IsNumber(JsonKind k) { return IsInteger(k) || k == JsonKind::Float; }

// Each ReadValue changes `out` only on success; on failure it reports through the context and
// leaves the freshly-constructed value in place. `View` is a TreeValue or a GeneralValue.
template <class View>
bool ReadValue(const View& j, int& out, ReadContext& ctx) {
  if (!IsInteger(j.Kind())) {
    ctx.Ignore(Expected("an integer", j));
    return false;
  }
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (j.Kind() == JsonKind::Uint) {
    const std::uint64_t u = j.Uint();
    if (u > static_cast<std::uint64_t>(kMax)) {
      ctx.Ignore(std::to_string(u) + " is out of the int range");
      return false;
    }
    out = static_cast<int>(u);
    return true;
  }
  const std::int64_t v = j.Int();
  if (v < kMin || v > kMax) {
    ctx.Ignore(std::to_string(v) + " is out of the int range");
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

template <class View>
bool ReadValue(const View& j, float& out, ReadContext& ctx) {
  if (!IsNumber(j.Kind())) {
    ctx.Ignore(Expected("a number", j));
    return false;
  }
  const double d = j.Real();
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
    ctx.Ignore(NumberText(j) + " is out of the float range");
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

template <class View>
bool ReadValue(const View& j, bool& out, ReadContext& ctx) {
  if (j.Kind() != JsonKind::Bool) {
    ctx.Ignore(Expected("a boolean", j));
    return false;
  }
  out = j.Bool();
  return true;
}

// Enumerations keep whatever number the save holds, known value or not.
template <class View, class E>
  requires std::is_enum_v<E>
bool ReadValue(const View& j, E& out, ReadContext& ctx) {
  int v = 0;
  if (!ReadValue(j, v, ctx)) return false;
  out = static_cast<E>(v);
  return true;
}

template <class View, class T>
bool ReadValue(const View& j, std::vector<T>& out, ReadContext& ctx);
template <class View, Record R>
bool ReadValue(const View& j, R& out, ReadContext& ctx);

template <class View>
class Reader {
 public:
  Reader(const View& obj, ReadContext& ctx) : obj_(obj), ctx_(ctx) {}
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
    const std::optional<View> found = obj_.Find(key);
    if (!found) return;  // absent: keeps its freshly-constructed value
    ctx_.PushKey(key);
    ReadValue(*found, member, ctx_);
    ctx_.Pop();
  }

  const View& obj_;
  ReadContext& ctx_;
};

// An element of the wrong type reads as a fresh element, so the others keep their places.
template <class View, class T>
bool ReadValue(const View& j, std::vector<T>& out, ReadContext& ctx) {
  if (j.Kind() != JsonKind::Array) {
    ctx.Ignore(Expected("an array", j));
    return false;
  }
  out.assign(j.Size(), T{});
  std::size_t i = 0;
  j.ForEach([&](const View& item) {
    ctx.PushIndex(i);
    if constexpr (std::is_same_v<T, bool>) {
      bool v = false;
      if (ReadValue(item, v, ctx)) out[i] = v;
    } else {
      ReadValue(item, out[i], ctx);
    }
    ctx.Pop();
    ++i;
  });
  return true;
}

template <class View, Record R>
bool ReadValue(const View& j, R& out, ReadContext& ctx) {
  if (j.Kind() != JsonKind::Object) {
    ctx.Ignore(Expected("an object", j));
    return false;
  }
  Reader<View> reader(j, ctx);
  R::Fields(out, reader);
  return true;
}

// Calls f on the root of the text's tree: the save tree when RapidJSON takes the text, else the
// general tree, which then decides (it takes a few texts RapidJSON refuses, such as 0e400).
// `fast` false goes to the general tree straight away. False when the text is no JSON at all.
template <class F>
bool WithRoot(const std::string& text, bool fast, F&& f) {
  if (fast) {
    // The tree's buffers are kept from one read to the next: fresh ones of this size each time
    // cost more in page faults than the parse itself. Nothing here reads a text while another is being read.
    thread_local SaveTree tree;
    if (tree.Parse(text)) {
      f(TreeValue(tree, 0));
      return true;
    }
  }
  const Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return false;
  f(GeneralValue(j));
  return true;
}

// Compares the read tree with a new game's (see UnusualShapes); defined below.
template <class Text>
void CheckShapes(const Text& root, const DB& fresh, std::vector<std::string>& out);

DbParseResult Parse(const std::string& text, bool fast, const DB* fresh = nullptr,
                    std::vector<std::string>* unusual = nullptr) {
  DbParseResult result;
  try {
    const bool json = WithRoot(text, fast, [&](const auto& root) {
      if (root.Kind() != JsonKind::Object) {
        result.error = std::string("the save text holds ") + KindName(root.Kind()) + ", not an object";
        return;
      }
      ReadContext ctx;
      ReadValue(root, result.db, ctx);
      result.ignoredMembers = ctx.Ignored();
      result.ok = true;
      if (fresh != nullptr && unusual != nullptr) CheckShapes(root, *fresh, *unusual);
    });
    if (!json) result.error = "the save text is not valid JSON";
  } catch (const std::exception& e) {
    result = DbParseResult{};
    result.error = std::string("the save text could not be read: ") + e.what();
  }
  return result;
}

}  // namespace

nlohmann::ordered_json DbToJson(const DB& db) { return ToJson(db); }

std::string DbToJsonText(const DB& db) {
  std::string text;
  text.reserve(32 * 1024);
  TextOut out(text);
  WriteText(out, 0, db);
  return text;
}

int DbFromJson(const nlohmann::ordered_json& tree, DB& db) {
  ReadContext ctx;
  ReadValue(GeneralValue(tree), db, ctx);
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

// An integer read as signed is below 0 (an unsigned one past the signed range too, as the
// general tree reads it).
template <class View>
bool IsNegativeCount(const View& v) {
  return IsInteger(v.Kind()) && v.Int() < 0;
}

template <class Text, class Want>
void CompareShapes(const Text& text, const Want& fresh, const std::string& path, std::string_view record,
                   std::vector<std::string>& out) {
  fresh.ForEachMember([&](std::string_view key, const Want& want) {
    const std::optional<Text> found = text.Find(key);
    if (!found) return;
    const std::string at = path.empty() ? std::string(key) : path + "." + std::string(key);
    const std::string_view inRecord = path.empty() ? key : record;
    const Text& have = *found;
    if (want.Kind() == JsonKind::Object && have.Kind() == JsonKind::Object) {
      CompareShapes(have, want, at, inRecord, out);
    } else if (want.Kind() == JsonKind::Array && have.Kind() == JsonKind::Array) {
      if (want.Size() != 0 && have.Size() != want.Size())
        out.push_back(at + " has " + std::to_string(have.Size()) + " entries, a game has " + std::to_string(want.Size()));
      const bool counts = IsFlooredCount(record, key);
      std::vector<Want> wanted;
      want.ForEach([&](const Want& w) { wanted.push_back(w); });
      std::size_t i = 0;
      have.ForEach([&](const Text& h) {
        if (i < wanted.size()) {
          if (wanted[i].Kind() == JsonKind::Object && h.Kind() == JsonKind::Object)
            CompareShapes(h, wanted[i], at + "[" + std::to_string(i) + "]", inRecord, out);
          else if (counts && IsNegativeCount(h))
            out.push_back(at + "[" + std::to_string(i) + "] is a negative count");
        }
        ++i;
      });
    } else if (IsFlooredCount(record, key) && have.Kind() == JsonKind::Int && have.Int() < 0) {
      out.push_back(at + " is a negative count");
    }
  });
}

}  // namespace

namespace {

template <class Text>
void CheckShapes(const Text& root, const DB& fresh, std::vector<std::string>& out) {
  if (root.Kind() != JsonKind::Object) return;
  // A new game's record is the same from one load to the next: its tree is read once and kept
  // while its text stays the same (writing the text is far cheaper than reading it).
  struct FreshShape {
    std::string text;
    SaveTree tree;
    bool ok = false;
  };
  thread_local FreshShape shape;
  std::string text = DbToJsonText(fresh);
  if (text != shape.text || !shape.ok) {
    shape.text = std::move(text);
    shape.ok = shape.tree.Parse(shape.text);
  }
  if (shape.ok) {
    CompareShapes(root, TreeValue(shape.tree, 0), "", "", out);
  } else {
    const Json freshTree = DbToJson(fresh);
    CompareShapes(root, GeneralValue(freshTree), "", "", out);
  }
}

}  // namespace

std::vector<std::string> UnusualShapes(const std::string& text, const DB& fresh) {
  std::vector<std::string> out;
  WithRoot(text, true, [&](const auto& root) { CheckShapes(root, fresh, out); });
  return out;
}

DbParseResult ParseDbJson(const std::string& text) { return Parse(text, true); }

DbParseResult ParseDbJson(const std::string& text, const DB& fresh, std::vector<std::string>& unusual) {
  return Parse(text, true, &fresh, &unusual);
}

DbParseResult ParseDbJsonWithTree(const std::string& text) { return Parse(text, false); }

}  // namespace dd::game
