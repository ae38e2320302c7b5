// Builds the save tree from RapidJSON's events. Numbers arrive as their text and are classified
// as the general tree does: an integer without a sign that fits 64 bits is unsigned, one with a
// sign that fits is signed, anything else is read as a double, and a double beyond its range
// makes the text no JSON.
#include "game/save/save_tree.h"

#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace dd::game {

class SaveTreeBuilder {
 public:
  using Ch = char;
  explicit SaveTreeBuilder(SaveTree& tree) : tree_(tree) {}

  bool Null() { return Add(JsonKind::Null) != nullptr; }
  bool Bool(bool b) {
    SaveTree::Node* n = Add(JsonKind::Bool);
    n->boolean = b;
    return true;
  }
  // Only reached without the numbers-as-text flag; the parse below always sets it.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }

  // In place, the number's text is not ended by a NUL: it is copied for strtod.
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view s(text, length);
    const bool integral = s.find_first_of(".eE") == std::string_view::npos;
    if (integral && s.front() != '-') {
      std::uint64_t u = 0;
      if (std::from_chars(s.data(), s.data() + s.size(), u).ec == std::errc{}) {
        Add(JsonKind::Uint)->integer = static_cast<std::int64_t>(u);
        return true;
      }
    } else if (integral) {
      std::int64_t i = 0;
      if (std::from_chars(s.data(), s.data() + s.size(), i).ec == std::errc{}) {
        Add(JsonKind::Int)->integer = i;
        return true;
      }
    }
    // strtod, not from_chars: a number below the double range reads as 0 or a denormal, as it
    // does for the general tree.
    const std::string ended(s);
    const double d = std::strtod(ended.c_str(), nullptr);
    if (!std::isfinite(d)) return false;
    Add(JsonKind::Float)->real = d;
    return true;
  }

  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (HasLoneSurrogate(text, length)) return false;
    return Add(JsonKind::String) != nullptr;
  }

  // Keys are decoded in place, in the tree's copy of the text.
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (HasLoneSurrogate(text, length)) return false;
    pendingKeyAt_ = static_cast<std::uint32_t>(text - tree_.text_.data());
    pendingKeyLength_ = length;
    return true;
  }

  bool StartObject() { return Open(JsonKind::Object); }
  bool EndObject(rapidjson::SizeType members) { return Close(members); }
  bool StartArray() { return Open(JsonKind::Array); }
  bool EndArray(rapidjson::SizeType elements) { return Close(elements); }

  // RapidJSON parses nested values by recursion: deeper texts are left to the general tree,
  // whose parser keeps its own stack.
  static constexpr std::size_t kMaxDepth = 200;

 private:
  // A value: a node that ends with itself until a container closes it.
  SaveTree::Node* Add(JsonKind kind) {
    SaveTree::Node& n = tree_.nodes_.emplace_back();
    n.kind = kind;
    n.keyAt = pendingKeyAt_;
    n.keyLength = pendingKeyLength_;
    pendingKeyAt_ = pendingKeyLength_ = 0;
    n.next = static_cast<std::uint32_t>(tree_.nodes_.size());
    return &n;
  }
  bool Open(JsonKind kind) {
    if (open_.size() >= kMaxDepth) return false;
    Add(kind);
    open_.push_back(static_cast<std::uint32_t>(tree_.nodes_.size() - 1));
    return true;
  }
  bool Close(rapidjson::SizeType count) {
    SaveTree::Node& n = tree_.nodes_[open_.back()];
    open_.pop_back();
    n.count = count;
    n.next = static_cast<std::uint32_t>(tree_.nodes_.size());
    return true;
  }
  // RapidJSON takes "\udc00" on its own (a low surrogate with no high one before it) and writes
  // it as the bytes ED B0 80; such bytes cannot come from the validated text itself. The general
  // tree refuses that escape.
  static bool HasLoneSurrogate(const char* text, std::size_t length) {
    for (std::size_t i = 0; i + 1 < length; ++i)
      if (static_cast<unsigned char>(text[i]) == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0) return true;
    return false;
  }

  SaveTree& tree_;
  std::vector<std::uint32_t> open_;
  std::uint32_t pendingKeyAt_ = 0;
  std::uint32_t pendingKeyLength_ = 0;
};

bool SaveTree::Parse(std::string_view text) {
  nodes_.clear();
  text_.clear();
  // A UTF-8 byte order mark is skipped, as the general tree skips it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The text is read up to a NUL; the general tree refuses one anywhere in the text.
  if (text.empty() || text.find('\0') != std::string_view::npos) return false;
  text_.assign(text);
  // About one value per line of an indented save; kept below the size that malloc hands out
  // as fresh pages, which cost more to fault in than the parse itself.
  nodes_.reserve(text.size() / 16);
  rapidjson::InsituStringStream stream(text_.data());
  rapidjson::Reader reader;
  SaveTreeBuilder builder(*this);
  // In place: strings and numbers are decoded where they stand, and the reader's own stack is
  // never used (RapidJSON 1.1 does arithmetic on its null pointer when it first grows it).
  // Validated: bad UTF-8 is refused. Numbers as text: classified above, as the general tree does.
  constexpr unsigned kFlags =
      rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
  if (reader.Parse<kFlags>(stream, builder).IsError() || nodes_.empty()) {
    nodes_.clear();
    text_.clear();
    return false;
  }
  return true;
}

double TreeValue::Real() const {
  switch (Kind()) {
    case JsonKind::Int: return static_cast<double>(Int());
    case JsonKind::Uint: return static_cast<double>(Uint());
    default: return Node().real;
  }
}

std::optional<TreeValue> TreeValue::Find(std::string_view key) const {
  std::optional<TreeValue> found;
  for (std::uint32_t c = index_ + 1, end = Node().next; c < end; c = tree_->At(c).next)
    if (tree_->KeyOf(c) == key) found = TreeValue(*tree_, c);
  return found;
}

JsonKind GeneralValue::Kind() const {
  using T = Json::value_t;
  switch (j_->type()) {
    case T::boolean: return JsonKind::Bool;
    case T::number_integer: return JsonKind::Int;
    case T::number_unsigned: return JsonKind::Uint;
    case T::number_float: return JsonKind::Float;
    case T::string: return JsonKind::String;
    case T::array: return JsonKind::Array;
    case T::object: return JsonKind::Object;
    default: return JsonKind::Null;
  }
}

const char* KindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::Null: return "null";
    case JsonKind::Bool: return "boolean";
    case JsonKind::Int:
    case JsonKind::Uint:
    case JsonKind::Float: return "number";
    case JsonKind::String: return "string";
    case JsonKind::Array: return "array";
    case JsonKind::Object: return "object";
  }
  return "null";
}

}  // namespace dd::game
