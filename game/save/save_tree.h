// A read-only JSON tree of a save text, built in one pass by RapidJSON's validating reader, and
// a uniform view over it and over the general JSON tree, so one set of record readers serves both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace dd::game {

enum class JsonKind : std::uint8_t {
  Null = 0,
  Bool = 1,
  Int = 2,    // a negative integer that fits 64 bits
  Uint = 3,   // a non-negative integer that fits 64 bits
  Float = 4,  // written with a fraction or an exponent, or an integer beyond 64 bits
  String = 5,
  Array = 6,
  Object = 7,
};

// The nodes in document order: a container is followed by its children, each child by its own
// subtree. Numbers are classified as the general tree classifies them, so both trees read alike.
class SaveTree {
 public:
  struct Node {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    std::uint32_t keyAt = 0;   // a member's key in text_
    std::uint32_t keyLength = 0;
    std::uint32_t count = 0;   // elements or members of a container
    std::uint32_t next = 0;    // the index after this node's subtree
    union {
      std::int64_t integer = 0;  // Int; Uint keeps its bits
      double real;               // Float
    };
  };

  // Builds the tree. False when RapidJSON refuses the text or it holds something this tree does
  // not take the way the general tree does (a raw NUL, a lone low surrogate escape, a number
  // beyond the double range): the general tree then has the last word on the text.
  bool Parse(std::string_view text);

  const Node& At(std::uint32_t i) const { return nodes_[i]; }
  std::string_view KeyOf(std::uint32_t i) const {
    return std::string_view(text_).substr(nodes_[i].keyAt, nodes_[i].keyLength);
  }

 private:
  friend class SaveTreeBuilder;
  std::vector<Node> nodes_;
  // The text, its strings decoded in place (the keys are read from here).
  std::string text_;
};

// A value of the save tree.
class TreeValue {
 public:
  TreeValue(const SaveTree& tree, std::uint32_t index) : tree_(&tree), index_(index) {}

  JsonKind Kind() const { return Node().kind; }
  bool Bool() const { return Node().boolean; }
  std::int64_t Int() const { return Node().integer; }
  std::uint64_t Uint() const { return static_cast<std::uint64_t>(Node().integer); }
  double Real() const;
  std::size_t Size() const { return Node().count; }
  // Calls f(TreeValue) for each element or member value, in order.
  template <class F>
  void ForEach(F&& f) const {
    for (std::uint32_t c = index_ + 1, end = Node().next; c < end; c = tree_->At(c).next) f(TreeValue(*tree_, c));
  }
  // Calls f(key, TreeValue) for each member, in order.
  template <class F>
  void ForEachMember(F&& f) const {
    for (std::uint32_t c = index_ + 1, end = Node().next; c < end; c = tree_->At(c).next)
      f(tree_->KeyOf(c), TreeValue(*tree_, c));
  }
  // The member under `key`; of members with the same key the last one, as the general tree keeps.
  std::optional<TreeValue> Find(std::string_view key) const;

 private:
  const SaveTree::Node& Node() const { return tree_->At(index_); }
  const SaveTree* tree_;
  std::uint32_t index_;
};

// The same view over the general JSON tree.
class GeneralValue {
 public:
  using Json = nlohmann::ordered_json;
  explicit GeneralValue(const Json& j) : j_(&j) {}

  JsonKind Kind() const;
  bool Bool() const { return j_->get<bool>(); }
  std::int64_t Int() const { return j_->get<std::int64_t>(); }
  std::uint64_t Uint() const { return j_->get<std::uint64_t>(); }
  double Real() const { return j_->get<double>(); }
  std::size_t Size() const { return j_->size(); }
  template <class F>
  void ForEach(F&& f) const {
    for (const Json& item : *j_) f(GeneralValue(item));
  }
  template <class F>
  void ForEachMember(F&& f) const {
    for (auto it = j_->begin(); it != j_->end(); ++it) f(std::string_view(it.key()), GeneralValue(it.value()));
  }
  std::optional<GeneralValue> Find(std::string_view key) const {
    const auto it = j_->find(key);
    if (it == j_->end()) return std::nullopt;
    return GeneralValue(*it);
  }

 private:
  const Json* j_;
};

// The general tree's name of a kind ("number" for every number), for warnings.
const char* KindName(JsonKind kind);

// A number as the general tree writes it (an integer in digits, a fraction in its shortest form).
template <class View>
std::string NumberText(const View& v) {
  switch (v.Kind()) {
    case JsonKind::Int: return std::to_string(v.Int());
    case JsonKind::Uint: return std::to_string(v.Uint());
    default: return nlohmann::json(v.Real()).dump();
  }
}

}  // namespace dd::game
