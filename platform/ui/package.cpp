// Reading layout files into node trees, and creating scene objects from them.
#include "platform/ui/package.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/ui/colors.h"
#include "platform/ui/controller.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"

namespace dd::platform::ui {

namespace {

using json = nlohmann::json;

// Bounds of the numbers a file may give: far above anything a screen needs, low enough that
// no setting can make the loader or the layout run out of time or memory.
constexpr double kMaxNumber = 1e6;
constexpr int kMaxSortingOrder = 1'000'000;
constexpr int kMaxColumns = 64;
constexpr int kMaxRows = 1000;
constexpr int kMaxTextLength = 100'000;
constexpr int kMaxListCount = 1000;
// The most nodes one component may expand to, its references and list items included.
constexpr std::uint64_t kMaxComponentNodes = 20'000;

// A malformed file; the message names the place in the file.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Doesn't return, so parsers can use it as their last statement without a value. LoadFromText
// catches the exception and turns it into lastError_.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw LoadError(where + ": " + what); }

// Style settings given in a file; unset ones keep the widget's own defaults.
struct StylePatch {
  // Empty means "not written in the file", which differs from a written zero or false: a class can
  // switch bold off again after a default switched it on.
  std::optional<Color> fill, gradient, border, shadow, textColor, accent, tint;
  std::optional<float> borderWidth, radius, fontSize;
  std::optional<bool> bold, wrap, clip, fit;
  std::optional<TextAlign> align, valign;
  std::optional<std::string> sprite;

  // Lays `o` over this patch: what `o` sets wins and the rest stays. A new field must be listed
  // here too, or classes and defaults that set it have no effect.
  void Merge(const StylePatch& o) {
    auto m = [](auto& a, const auto& b) {
      if (b) a = b;
    };
    m(fill, o.fill), m(gradient, o.gradient), m(border, o.border), m(shadow, o.shadow), m(textColor, o.textColor);
    m(accent, o.accent), m(tint, o.tint), m(borderWidth, o.borderWidth), m(radius, o.radius), m(fontSize, o.fontSize);
    m(bold, o.bold), m(wrap, o.wrap), m(clip, o.clip), m(fit, o.fit), m(align, o.align), m(valign, o.valign), m(sprite, o.sprite);
  }
  // Leaves out tint and sprite, which are not copied into Style here. MakeWidget reads them from
  // the patch for the widget types that use them.
  void ApplyTo(Style& s) const {
    if (fill) s.fill = *fill;
    if (gradient) s.gradient = *gradient;
    if (border) s.border = *border;
    if (shadow) s.shadow = *shadow;
    if (textColor) s.textColor = *textColor;
    if (accent) s.accent = *accent;
    if (borderWidth) s.borderWidth = *borderWidth;
    if (radius) s.radius = *radius;
    if (fontSize) s.fontSize = *fontSize;
    if (bold) s.bold = *bold;
    if (wrap) s.wrap = *wrap;
    if (fit) s.fit = *fit;
    if (clip) s.clip = *clip;
    if (align) s.align = *align;
    if (valign) s.valign = *valign;
  }
};

// A controller as written, with the file's page -> children turned round into child -> pages, the
// form in which Build hands it to Controller::Govern.
struct ControllerSpec {
  std::string name;
  std::vector<std::string> pages;
  std::string selected;
  // Child path -> the pages it shows on.
  std::vector<std::pair<std::string, std::vector<std::string>>> gears;
};

// One node of a file after checking, kept for as long as the package is loaded and read by each
// Build. The optional fields tell "not written" from any value, so a node that refers to a
// component overrides just the settings it names.
struct NodeSpec {
  std::string type;
  std::string name;
  std::string ref;  // "Resource" or "Package/Resource"
  bool named = false;  // the name was written in the file
  // The place in the file, kept for errors found after parsing: missing references, loops, and
  // controller children that Build can't find.
  std::string where;
  std::optional<Placement> rect;
  StylePatch style;
  std::optional<std::string> text, placeholder, sprite, direction, item;
  std::optional<bool> visible, interactable, touchable, opaque, modal, grayed, fillVertical, flipX, flipY, keepAspect, on,
      password, closes;
  std::optional<int> sortingOrder, columns, maxLength, rows, count, selected;
  std::optional<float> alpha, fillAmount, value, min, max, spacing, padding;
  std::optional<std::vector<std::string>> items;
  std::vector<NodeSpec> children;
  std::vector<ControllerSpec> controllers;
  std::vector<std::pair<std::string, std::vector<TweenSpec>>> transitions;
};

// The node types accepted in "type" and as keys of "defaults". A type added here also needs a
// branch in MakeWidget, which makes a panel of whatever it doesn't recognise.
const std::set<std::string, std::less<>> kTypes{"panel", "text", "image", "button", "slider", "toggle",
                                                "list", "input", "combo", "hook", "component"};

// Keys outside this set are refused, so a misspelt setting stops the load instead of being
// ignored. A new setting must be added here as well as read in FileParser::Node.
const std::set<std::string, std::less<>> kNodeKeys{
    "type", "name", "ref", "rect", "class", "style", "text", "placeholder", "sprite", "visible", "interactable",
    "touchable", "opaque", "modal", "grayed", "sortingOrder", "alpha", "fillAmount", "fillVertical", "flipX", "flipY",
    "keepAspect", "value", "min", "max", "on", "items", "selected", "item", "count", "direction", "columns",
    "spacing", "padding", "maxLength", "password", "rows", "closes", "children", "controllers", "transitions"};

// Keys starting with "//" are comments anywhere in a file.
bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

float Num(const json& j, const std::string& where) {
  if (!j.is_number()) Fail(where, "expected a number");
  const double d = j.get<double>();
  // Written as a negated <= so that NaN, for which each comparison is false, is refused as well.
  if (!(std::fabs(d) <= kMaxNumber)) Fail(where, "is out of range (at most 1000000 either way)");
  return static_cast<float>(d);
}

int Int(const json& j, const std::string& where) {
  // A number written with a decimal point, such as 3.0, is stored as floating point by the JSON
  // library and is refused here.
  if (!j.is_number_integer()) Fail(where, "expected a whole number");
  // Non-negative numbers are held unsigned and negative ones signed, so each is compared in its
  // own type before narrowing. 3000000000 is thus refused instead of wrapping to a negative int.
  if (j.is_number_unsigned() ? j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                             : (j.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                j.get<std::int64_t>() > std::numeric_limits<int>::max()))
    Fail(where, "is out of range");
  return j.get<int>();
}

bool Bool(const json& j, const std::string& where) {
  if (!j.is_boolean()) Fail(where, "expected true or false");
  return j.get<bool>();
}

std::string Str(const json& j, const std::string& where) {
  if (!j.is_string()) Fail(where, "expected a string");
  return j.get<std::string>();
}

// [x, y], or one number for both.
Vec2 Pair(const json& j, const std::string& where) {
  if (j.is_number()) {
    float v = Num(j, where);
    return {v, v};
  }
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) Fail(where, "expected [x, y]");
  return {Num(j[0], where), Num(j[1], where)};
}

// The colour names of the file being read: they are seen by the rest of that file, and by
// everything else only once the file is accepted.
const std::vector<std::pair<std::string, Color>>* gFileColors = nullptr;

// Ignores case. The sizes are compared first because std::equal reads as many characters from `b`
// as `a` has. The casts are needed because tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

Color ColorValue(const json& j, const std::string& where) {
  std::string s = Str(j, where);
  // The file's own names are tried before ParseColor, so a file can redefine a name that is
  // registered already. They are searched from the back, so of two names differing only in case
  // the one added later wins.
  if (gFileColors != nullptr)
    for (auto it = gFileColors->rbegin(); it != gFileColors->rend(); ++it)
      if (SameName(it->first, s)) return it->second;
  auto c = ParseColor(s);
  if (!c) Fail(where, "unknown colour '" + s + "'");
  return *c;
}

// One set of words serves both axes: "top" and "left" both mean Start, whether they are given for
// align or for valign.
TextAlign AlignValue(const json& j, const std::string& where) {
  std::string s = Str(j, where);
  if (s == "left" || s == "top" || s == "start") return TextAlign::Start;
  if (s == "center" || s == "middle") return TextAlign::Center;
  if (s == "right" || s == "bottom" || s == "end") return TextAlign::End;
  Fail(where, "unknown alignment '" + s + "'");
}

StylePatch ParseStyle(const json& j, const std::string& where) {
  if (!j.is_object()) Fail(where, "expected a style object");
  StylePatch p;
  // The place in `w` grows with each level, so that an error names the exact setting, for example
  // "styles.title.fill".
  for (const auto& [key, v] : j.items()) {
    std::string w = where + "." + key;
    if (IsComment(key)) continue;
    if (key == "fill") p.fill = ColorValue(v, w);
    else if (key == "gradient") p.gradient = ColorValue(v, w);
    else if (key == "border") p.border = ColorValue(v, w);
    else if (key == "shadow") p.shadow = ColorValue(v, w);
    else if (key == "textColor") p.textColor = ColorValue(v, w);
    else if (key == "accent") p.accent = ColorValue(v, w);
    else if (key == "tint") p.tint = ColorValue(v, w);
    else if (key == "borderWidth") p.borderWidth = Num(v, w);
    else if (key == "radius") p.radius = Num(v, w);
    else if (key == "fontSize") p.fontSize = Num(v, w);
    else if (key == "bold") p.bold = Bool(v, w);
    else if (key == "wrap") p.wrap = Bool(v, w);
    else if (key == "fit") p.fit = Bool(v, w);
    else if (key == "clip") p.clip = Bool(v, w);
    else if (key == "align") p.align = AlignValue(v, w);
    else if (key == "valign") p.valign = AlignValue(v, w);
    else if (key == "sprite") p.sprite = Str(v, w);
    else Fail(w, "unknown style setting");
  }
  return p;
}

// Margins on one axis: a stretched axis takes them as insets, a fixed axis anchored at an edge
// moves away from that edge.
void AxisMargins(float aMin, float aMax, float pivot, float lead, float trail, float& pos, float& size) {
  // Overwrites whatever pos and size were given on a stretched axis. With lead 10, trail 30 and
  // pivot 0.5 the size becomes -40 and the position 5 - 15 = -10: in a parent 200 wide that is 160
  // wide, centred on 90, from 10 to 170.
  if (aMin != aMax) {
    size = -(lead + trail);
    pos = lead * (1 - pivot) - trail * pivot;
  } else if (aMin == 0.0f) {
    // Added to a given position, so pos and margin work together on a fixed axis. Anchored at
    // neither edge, as with 0.5, the axis ignores margins.
    pos += lead;
  } else if (aMin == 1.0f) {
    pos -= trail;
  }
}

Placement ParseRect(const json& j, const std::string& where) {
  if (!j.is_object()) Fail(where, "expected a rect object");
  Placement t;
  // Read before the other settings, because a preset or a four-number anchor also decides values
  // such as the pivot that anchorMin, anchorMax or pivot may then replace, wherever they stand in
  // the file.
  if (j.contains("anchor")) {
    const json& a = j["anchor"];
    if (a.is_string()) {
      auto preset = ParseAnchorPreset(a.get<std::string>());
      if (!preset) Fail(where + ".anchor", "unknown anchor '" + a.get<std::string>() + "'");
      t.SetAnchors(*preset);
    } else if (a.is_array() && a.size() == 4) {
      for (const auto& v : a)
        if (!v.is_number()) Fail(where + ".anchor", "expected [minX, minY, maxX, maxY]");
      t.anchorMin = {Num(a[0], where + ".anchor"), Num(a[1], where + ".anchor")};
      t.anchorMax = {Num(a[2], where + ".anchor"), Num(a[3], where + ".anchor")};
      t.pivot = {0.5f, 0.5f};
    } else {
      Fail(where + ".anchor", "expected a preset name or [minX, minY, maxX, maxY]");
    }
  }
  for (const auto& [key, v] : j.items()) {
    std::string w = where + "." + key;
    if (key == "anchor" || key == "margin" || IsComment(key)) continue;
    if (key == "anchorMin") t.anchorMin = Pair(v, w);
    else if (key == "anchorMax") t.anchorMax = Pair(v, w);
    else if (key == "pivot") t.pivot = Pair(v, w);
    else if (key == "pos") t.position = Pair(v, w);
    else if (key == "size") t.size = Pair(v, w);
    else if (key == "scale") t.scale = Pair(v, w);
    else Fail(w, "unknown rect setting");
  }
  // Applied last, since the outcome depends on the final anchors and pivot and, on a fixed axis,
  // adds to the final position.
  if (j.contains("margin")) {
    const json& m = j["margin"];
    float l, tp, r, b;
    std::string w = where + ".margin";
    if (m.is_number()) {
      l = tp = r = b = Num(m, w);
    } else if (m.is_array() && m.size() == 2) {
      l = r = Num(m[0], w);
      tp = b = Num(m[1], w);
    } else if (m.is_array() && m.size() == 4) {
      l = Num(m[0], w), tp = Num(m[1], w), r = Num(m[2], w), b = Num(m[3], w);
    } else {
      Fail(w, "expected a number, [horizontal, vertical] or [left, top, right, bottom]");
    }
    AxisMargins(t.anchorMin.x, t.anchorMax.x, t.pivot.x, l, r, t.position.x, t.size.x);
    AxisMargins(t.anchorMin.y, t.anchorMax.y, t.pivot.y, tp, b, t.position.y, t.size.y);
  }
  return t;
}

std::vector<std::string> StrList(const json& j, const std::string& where) {
  if (!j.is_array()) Fail(where, "expected a list of strings");
  std::vector<std::string> out;
  for (std::size_t i = 0; i < j.size(); ++i) out.push_back(Str(j[i], where + "[" + std::to_string(i) + "]"));
  return out;
}

TweenSpec ParseTween(const json& j, const std::string& where) {
  if (!j.is_object()) Fail(where, "expected a tween object");
  TweenSpec t;
  bool hasProperty = false, hasTo = false;
  for (const auto& [key, v] : j.items()) {
    std::string w = where + "." + key;
    if (IsComment(key)) continue;
    if (key == "property") {
      auto p = ParseTweenProperty(Str(v, w));
      // Custom is a valid property in code but can't be described in a file, so it is refused like
      // an unknown name.
      if (!p || *p == TweenProperty::Custom) Fail(w, "unknown property '" + v.dump() + "'");
      t.property = *p;
      hasProperty = true;
    } else if (key == "from") {
      t.from = Num(v, w);
    } else if (key == "to") {
      t.to = Num(v, w);
      hasTo = true;
    } else if (key == "duration") {
      t.duration = Num(v, w);
    } else if (key == "delay") {
      t.delay = Num(v, w);
    } else if (key == "easing") {
      auto e = ParseEasing(Str(v, w));
      if (!e) Fail(w, "unknown easing '" + v.get<std::string>() + "'");
      t.easing = *e;
    } else if (key == "unscaled") {
      t.unscaled = Bool(v, w);
    } else if (key == "target") {
      t.target = Str(v, w);
    } else {
      Fail(w, "unknown tween setting");
    }
  }
  // Without a property or an end value the tween has nothing to do. The other settings keep
  // TweenSpec's defaults when left out.
  if (!hasProperty) Fail(where, "a tween needs a property");
  if (!hasTo) Fail(where, "a tween needs a 'to' value");
  return t;
}

// The names a node's subtree declares (nested components contribute their node's own name).
void CollectNames(const NodeSpec& n, std::set<std::string>& out) {
  // The node's own name is not included, so a controller or transition can't name the node it is
  // written on.
  for (const NodeSpec& c : n.children) {
    out.insert(c.name);
    CollectNames(c, out);
  }
}

bool PathKnown(const std::string& path, const std::set<std::string>& names) {
  // For a path, the last name must be declared; the parts before it are checked when built.
  std::size_t slash = path.rfind('/');
  // For "Window/Title" this looks up "Title". A wrong "Window" gets through here and is logged by
  // Build when a controller uses it.
  return names.count(slash == std::string::npos ? path : path.substr(slash + 1)) != 0;
}

// Turns the JSON of one component into a NodeSpec tree. It keeps references to the styles and
// defaults of the file being read, so these must outlive the parser and be complete before Node is
// called.
class FileParser {
 public:
  FileParser(const std::string& file, const std::map<std::string, StylePatch>& classes,
             const std::map<std::string, StylePatch>& defaults)
      : file_(file), classes_(classes), defaults_(defaults) {}

  // Parses a node and, by recursion, its children. The children come before controllers and
  // transitions, because those are checked against the names declared below the node. Any error is
  // thrown through Fail.
  NodeSpec Node(const json& j, const std::string& where, const std::string& defaultName) {
    if (!j.is_object()) Fail(where, "expected a node object");
    NodeSpec n;
    n.where = where;
    for (const auto& [key, v] : j.items())
      if (!IsComment(key) && !kNodeKeys.count(key)) Fail(where + "." + key, "unknown node setting");
    // A ref makes the node a component by itself, so "type" can be left out.
    if (j.contains("ref")) {
      n.ref = Str(j["ref"], where + ".ref");
      n.type = "component";
    }
    if (j.contains("type")) n.type = Str(j["type"], where + ".type");
    if (n.type.empty()) Fail(where, "a node needs a type (or a ref)");
    if (!kTypes.count(n.type)) Fail(where + ".type", "unknown type '" + n.type + "'");
    if (n.type == "component" && n.ref.empty()) Fail(where, "a component node needs a ref");
    n.named = j.contains("name");
    n.name = n.named ? Str(j["name"], where + ".name") : defaultName;
    // From here on messages carry the node's name too, if it has one, since an index such as
    // children[3] alone is hard to find in a long file.
    std::string at = where + (n.named ? " (" + n.name + ")" : "");

    if (j.contains("rect")) n.rect = ParseRect(j["rect"], at + ".rect");
    // Styles are laid over one another from general to specific: the type's default, the classes
    // in the order listed, then the node's own style. With font sizes 20, 24 and 18 from these
    // three the node gets 18.
    if (auto d = defaults_.find(n.type); d != defaults_.end()) n.style.Merge(d->second);
    if (j.contains("class")) {
      const json& c = j["class"];
      std::vector<std::string> names = c.is_string() ? std::vector<std::string>{c.get<std::string>()} : StrList(c, at + ".class");
      for (const auto& name : names) {
        auto it = classes_.find(name);
        if (it == classes_.end()) Fail(at + ".class", "unknown style '" + name + "'");
        n.style.Merge(it->second);
      }
    }
    if (j.contains("style")) n.style.Merge(ParseStyle(j["style"], at + ".style"));

    auto str = [&](const char* k, std::optional<std::string>& out) {
      if (j.contains(k)) out = Str(j[k], at + "." + k);
    };
    auto boolean = [&](const char* k, std::optional<bool>& out) {
      if (j.contains(k)) out = Bool(j[k], at + "." + k);
    };
    // Out-of-range values are refused rather than clamped. A missing key leaves `out` empty, so
    // the widget keeps its own default.
    auto integer = [&](const char* k, std::optional<int>& out, int min, int max) {
      if (!j.contains(k)) return;
      out = Int(j[k], at + "." + k);
      if (*out < min || *out > max)
        Fail(at + "." + k, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    };
    auto number = [&](const char* k, std::optional<float>& out) {
      if (j.contains(k)) out = Num(j[k], at + "." + k);
    };
    str("text", n.text), str("placeholder", n.placeholder), str("sprite", n.sprite), str("direction", n.direction);
    str("item", n.item);
    boolean("visible", n.visible), boolean("interactable", n.interactable), boolean("touchable", n.touchable);
    boolean("opaque", n.opaque), boolean("modal", n.modal), boolean("grayed", n.grayed);
    boolean("fillVertical", n.fillVertical), boolean("flipX", n.flipX), boolean("flipY", n.flipY);
    boolean("keepAspect", n.keepAspect), boolean("on", n.on), boolean("password", n.password);
    boolean("closes", n.closes);
    integer("sortingOrder", n.sortingOrder, -kMaxSortingOrder, kMaxSortingOrder);
    integer("columns", n.columns, 1, kMaxColumns), integer("maxLength", n.maxLength, 0, kMaxTextLength);
    integer("rows", n.rows, 1, kMaxRows), integer("count", n.count, 0, kMaxListCount);
    // -1 is allowed as well, the one negative value accepted here.
    integer("selected", n.selected, -1, kMaxRows * 1000);
    number("alpha", n.alpha), number("fillAmount", n.fillAmount), number("value", n.value), number("min", n.min);
    number("max", n.max), number("spacing", n.spacing), number("padding", n.padding);
    if (j.contains("items")) n.items = StrList(j["items"], at + ".items");
    if (n.direction && *n.direction != "vertical" && *n.direction != "horizontal")
      Fail(at + ".direction", "expected vertical or horizontal");
    // The reverse is allowed: a list with an item but no count gets its factory, and the number of
    // items is left to the code that uses the list.
    if (n.type == "list" && n.count && !n.item) Fail(at, "a list with a count needs an item template");

    if (j.contains("children")) {
      const json& kids = j["children"];
      if (!kids.is_array()) Fail(at + ".children", "expected a list of nodes");
      // Children are given an empty default name, which ends up as their type, so an unnamed text
      // can be reached as "text".
      for (std::size_t i = 0; i < kids.size(); ++i)
        n.children.push_back(Node(kids[i], at + ".children[" + std::to_string(i) + "]", ""));
    }
    std::set<std::string> names;
    CollectNames(n, names);
    if (j.contains("controllers")) Controllers(j["controllers"], at + ".controllers", names, n);
    if (j.contains("transitions")) Transitions(j["transitions"], at + ".transitions", names, n);
    // Done at the end so that `named` and the messages above still tell a written name from a
    // filled-in one.
    if (n.name.empty()) n.name = n.type;
    return n;
  }

 private:
  // Checks each controller in full before adding it: known settings, at least one page, a start
  // page that exists, and a "show" map whose pages and children exist.
  void Controllers(const json& j, const std::string& where, const std::set<std::string>& names, NodeSpec& n) {
    if (!j.is_object()) Fail(where, "expected controllers by name");
    for (const auto& [name, c] : j.items()) {
      if (IsComment(name)) continue;
      std::string w = where + "." + name;
      if (!c.is_object()) Fail(w, "expected a controller object");
      ControllerSpec spec;
      spec.name = name;
      for (const auto& [key, v] : c.items())
        if (!IsComment(key) && key != "pages" && key != "selected" && key != "show") Fail(w + "." + key, "unknown controller setting");
      if (!c.contains("pages")) Fail(w, "a controller needs pages");
      spec.pages = StrList(c["pages"], w + ".pages");
      if (spec.pages.empty()) Fail(w + ".pages", "a controller needs at least one page");
      // Without "selected" the first page in the list is the start page.
      spec.selected = c.contains("selected") ? Str(c["selected"], w + ".selected") : spec.pages.front();
      auto known = [&spec](const std::string& p) { return std::find(spec.pages.begin(), spec.pages.end(), p) != spec.pages.end(); };
      if (!known(spec.selected)) Fail(w + ".selected", "no page '" + spec.selected + "'");
      if (c.contains("show")) {
        const json& show = c["show"];
        if (!show.is_object()) Fail(w + ".show", "expected page -> children");
        // Turns page -> children into child -> pages. {"a": ["X", "Y"], "b": ["Y"]} becomes X on
        // a, and Y on a and b. `order` keeps the children in the order they were first met, which
        // the map alone would lose.
        std::map<std::string, std::vector<std::string>> byChild;
        std::vector<std::string> order;
        for (const auto& [page, kids] : show.items()) {
          if (IsComment(page)) continue;
          if (!known(page)) Fail(w + ".show." + page, "no such page");
          for (const auto& child : StrList(kids, w + ".show." + page)) {
            if (!PathKnown(child, names)) Fail(w + ".show." + page, "no child '" + child + "'");
            if (!byChild.count(child)) order.push_back(child);
            byChild[child].push_back(page);
          }
        }
        for (const auto& child : order) spec.gears.emplace_back(child, byChild[child]);
      }
      n.controllers.push_back(std::move(spec));
    }
  }

  void Transitions(const json& j, const std::string& where, const std::set<std::string>& names, NodeSpec& n) {
    if (!j.is_object()) Fail(where, "expected transitions by name");
    for (const auto& [name, list] : j.items()) {
      if (IsComment(name)) continue;
      std::string w = where + "." + name;
      if (!list.is_array()) Fail(w, "expected a list of tweens");
      std::vector<TweenSpec> tweens;
      for (std::size_t i = 0; i < list.size(); ++i) {
        TweenSpec t = ParseTween(list[i], w + "[" + std::to_string(i) + "]");
        // An empty target is left unchecked, since a tween doesn't have to name a child.
        if (!t.target.empty() && !PathKnown(t.target, names)) Fail(w + "[" + std::to_string(i) + "].target", "no child '" + t.target + "'");
        tweens.push_back(std::move(t));
      }
      n.transitions.emplace_back(name, std::move(tweens));
    }
  }

  std::string file_;
  const std::map<std::string, StylePatch>& classes_;
  const std::map<std::string, StylePatch>& defaults_;
};

std::pair<std::string, std::string> SplitRef(std::string_view ref, const std::string& currentPackage) {
  if (ref.rfind("ui://", 0) == 0) ref.remove_prefix(5);
  std::size_t slash = ref.find('/');
  if (slash == std::string_view::npos) return {currentPackage, std::string(ref)};
  return {std::string(ref.substr(0, slash)), std::string(ref.substr(slash + 1))};
}

// Depth 0 is the outermost component, so depths up to 16 are built and 17 is refused.
constexpr int kMaxNesting = 16;

}  // namespace

// ---- Package ----

struct Package::Impl {
  // The transparent comparison lets HasComponent look up a string_view without making a string of
  // it.
  std::map<std::string, NodeSpec, std::less<>> components;
};

Package::Package(std::string name, std::unique_ptr<Impl> impl) : name_(std::move(name)), impl_(std::move(impl)) {}
// Defined here and not in the header, because destroying the unique_ptr needs the complete Impl.
Package::~Package() = default;

bool Package::HasComponent(std::string_view resource) const { return impl_->components.count(resource) != 0; }

std::vector<std::string> Package::ComponentNames() const {
  std::vector<std::string> out;
  for (const auto& [n, c] : impl_->components) out.push_back(n);
  return out;
}

// ---- PackageLibrary ----

PackageLibrary::PackageLibrary(std::filesystem::path directory) : directory_(std::move(directory)) {}
PackageLibrary::~PackageLibrary() = default;

// Made on the first call and kept until the program ends. The free functions LoadPackage and
// CreateComponent at the end go through it.
PackageLibrary& PackageLibrary::Shared() {
  static PackageLibrary lib;
  return lib;
}

// The library owns the package. The pointer holds until the package is unloaded or LoadFromText
// accepts another one under the same name.
const Package* PackageLibrary::Find(std::string_view name) const {
  auto it = packages_.find(name);
  return it == packages_.end() ? nullptr : it->second.get();
}

// Does nothing for an unknown name. Pointers from Find or Load to this package dangle afterwards,
// and the next Load reads the file again.
void PackageLibrary::Unload(std::string_view name) {
  if (auto it = packages_.find(name); it != packages_.end()) packages_.erase(it);
}

// A package already loaded is returned without looking at the file, so changes on disk are not
// picked up. Otherwise the whole file is read and handed to LoadFromText. Null means failure, with
// the reason in lastError_ and in the log.
const Package* PackageLibrary::Load(const std::string& name) {
  if (const Package* p = Find(name)) return p;
  std::filesystem::path file = directory_ / (name + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    lastError_ = "UI package '" + name + "': cannot read " + file.string();
    Logger::Get().Error("ui", lastError_);
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadFromText(name, ss.str());
}

std::string PackageLibrary::LoadFolder() {
  std::error_code ec;
  std::vector<std::string> names;
  // Uses the overloads that report through `ec` instead of throwing. An error while stepping ends
  // the loop and is reported below, before any package is loaded.
  for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
  if (ec) return "UI packages: cannot read the folder " + directory_.string() + " (" + ec.message() + ")";
  // Name order, so that the same files give the same first error on every machine.
  std::sort(names.begin(), names.end());
  // Stops at the first package that fails. Those loaded before it stay loaded, and an empty string
  // means success.
  for (const std::string& n : names)
    if (Load(n) == nullptr) return lastError_;
  return {};
}

// Parses and checks everything into local objects first and changes the library last. If anything
// fails, an earlier package of the same name and the registered colour names stay as they were. On
// success the new package replaces the earlier one.
const Package* PackageLibrary::LoadFromText(const std::string& name, std::string_view text) {
  const std::string file = name + ".json";
  try {
    // The flags ask for exceptions on bad syntax, caught below, and for C-style comments to be
    // skipped. Keys starting with "//" are a separate matter, handled by IsComment.
    json j = json::parse(text.begin(), text.end(), nullptr, true, true);
    if (!j.is_object()) Fail(file, "expected an object at the top");
    for (const auto& [key, v] : j.items())
      if (!IsComment(key) && key != "package" && key != "colors" && key != "styles" && key != "defaults" && key != "components")
        Fail(file + ": " + key, "unknown package setting");
    if (j.contains("package") && Str(j["package"], file + ": package") != name)
      Fail(file + ": package", "names '" + j["package"].get<std::string>() + "', not '" + name + "'");
    // Colour names take effect only once the whole file is accepted.
    std::vector<std::pair<std::string, Color>> colors;
    // Sets the pointer ColorValue reads and clears it when the try block is left, by a return or
    // an exception, so it can't outlast the local `colors`.
    struct FileColors {
      explicit FileColors(const std::vector<std::pair<std::string, Color>>& c) { gFileColors = &c; }
      ~FileColors() { gFileColors = nullptr; }
    } fileColors(colors);
    if (j.contains("colors")) {
      const json& cs = j["colors"];
      if (!cs.is_object()) Fail(file + ": colors", "expected colours by name");
      // The JSON library keeps object keys sorted, so the entries come by name and not in file
      // order. A colour can be given as another colour of the file if that name sorts earlier, as
      // "border" can use "accent".
      for (const auto& [cname, v] : cs.items())
        if (!IsComment(cname)) colors.emplace_back(cname, ColorValue(v, file + ": colors." + cname));
    }
    std::map<std::string, StylePatch> classes, defaults;
    if (j.contains("styles")) {
      const json& ss = j["styles"];
      if (!ss.is_object()) Fail(file + ": styles", "expected styles by name");
      for (const auto& [sname, v] : ss.items())
        if (!IsComment(sname)) classes[sname] = ParseStyle(v, file + ": styles." + sname);
    }
    if (j.contains("defaults")) {
      const json& ds = j["defaults"];
      if (!ds.is_object()) Fail(file + ": defaults", "expected styles by node type");
      for (const auto& [type, v] : ds.items()) {
        if (IsComment(type)) continue;
        if (!kTypes.count(type)) Fail(file + ": defaults." + type, "unknown type");
        defaults[type] = ParseStyle(v, file + ": defaults." + type);
      }
    }
    if (!j.contains("components") || !j["components"].is_object()) Fail(file, "needs an object 'components'");
    auto impl = std::make_unique<Package::Impl>();
    // Made after styles and defaults are read, because each node merges them while it is parsed.
    FileParser parser(file, classes, defaults);
    for (const auto& [res, node] : j["components"].items())
      if (!IsComment(res)) impl->components.emplace(res, parser.Node(node, file + ": components." + res, res));
    // References inside the package must exist; other packages are checked when used.
    std::function<void(const NodeSpec&)> check = [&](const NodeSpec& n) {
      for (const std::string* r : {&n.ref, n.item ? &*n.item : nullptr}) {
        if (!r || r->empty()) continue;
        auto [pkg, res] = SplitRef(*r, name);
        if (pkg == name && !impl->components.count(res)) Fail(n.where, "no component '" + res + "' in the package");
      }
      for (const NodeSpec& c : n.children) check(c);
    };
    // A second pass, because a component may refer to one that is parsed after it.
    for (const auto& [res, node] : impl->components) check(node);
    CheckReferences(name, *impl);
    // The point of acceptance: nothing below is expected to refuse the file, so the colour names
    // may now be seen by everything else.
    for (const auto& [cname, color] : colors) RegisterColorName(cname, color);
    packages_[name] = std::unique_ptr<Package>(new Package(name, std::move(impl)));
    lastError_.clear();
    return packages_[name].get();
  } catch (const json::exception& e) {
    // Covers both bad syntax and type errors raised by the JSON library. Both handlers go on to
    // the log call and the null result.
    lastError_ = "UI package '" + name + "': " + file + ": " + e.what();
  } catch (const LoadError& e) {
    lastError_ = std::string("UI package '") + name + "': " + e.what();
  }
  Logger::Get().Error("ui", lastError_);
  return nullptr;
}

namespace {

// Walks every component of a package being loaded through its references and list item
// templates, into the packages already loaded (others are checked when they load), and refuses
// a reference loop or a component that would expand to too many nodes. The walk visits each
// component once, so it takes time in proportion to the file, however the references fan out.
class ReferenceCheck {
 public:
  using Lookup = std::function<const NodeSpec*(const std::string& pkg, const std::string& res)>;
  explicit ReferenceCheck(Lookup lookup) : lookup_(std::move(lookup)) {}

  // Returns how many nodes the component expands to, itself included, or throws on a loop. A
  // component of one node with two references to a component of 5 nodes counts 1 + 5 + 5 = 11.
  std::uint64_t Component(const std::string& pkg, const std::string& res, const std::string& where) {
    const std::string key = pkg + "/" + res;
    // The size is stored once and reused, so a component referred to a hundred times is walked
    // once and still counted a hundred times.
    if (auto done = sizes_.find(key); done != sizes_.end()) return done->second;
    // stack_ holds the components being walked right now. Meeting one of them again is a loop, and
    // the message lists it from there: "P/A -> P/B -> P/A".
    if (auto loop = std::find(stack_.begin(), stack_.end(), key); loop != stack_.end()) {
      std::string chain;
      for (auto it = loop; it != stack_.end(); ++it) chain += *it + " -> ";
      Fail(where, "a reference loop: " + chain + key);
    }
    const NodeSpec* spec = lookup_(pkg, res);
    if (spec == nullptr) return 1;  // in a package not loaded yet: checked when it loads
    stack_.push_back(key);
    const std::uint64_t n = Node(*spec, pkg);
    stack_.pop_back();
    sizes_[key] = n;
    return n;
  }

 private:
  // References are resolved against `pkg`, the package the node is written in, which changes as
  // the walk crosses into another package. A node with a ref counts as the component it stands
  // for.
  std::uint64_t Node(const NodeSpec& n, const std::string& pkg) {
    if (!n.ref.empty()) {
      auto [p, r] = SplitRef(n.ref, pkg);
      return Component(p, r, n.where);
    }
    std::uint64_t total = 1;
    for (const NodeSpec& c : n.children) total = Add(total, Node(c, pkg), n.where);
    if (n.item) {
      auto [p, r] = SplitRef(*n.item, pkg);
      // Walked even when no count is given, so a loop through an item template is found although
      // it adds 0 to the size.
      const std::uint64_t item = Component(p, r, n.where + ".item");
      // A component has at most 20,000 nodes and a count is at most 1000, so the product is at
      // most 20,000,000 and far from wrapping.
      total = Add(total, item * static_cast<std::uint64_t>(n.count.value_or(0)), n.where);
    }
    return total;
  }

  // Sizes stay at or below the bound, so sums and the products above cannot wrap.
  static std::uint64_t Add(std::uint64_t a, std::uint64_t b, const std::string& where) {
    // `b` is tested alone first, so that the sum is formed from two small numbers.
    if (b > kMaxComponentNodes || a + b > kMaxComponentNodes)
      Fail(where, "expands to more than " + std::to_string(kMaxComponentNodes) + " nodes");
    return a + b;
  }

  Lookup lookup_;
  std::map<std::string, std::uint64_t> sizes_;
  std::vector<std::string> stack_;
};

}  // namespace

void PackageLibrary::CheckReferences(const std::string& name, const Package::Impl& impl) const {
  ReferenceCheck check([&](const std::string& pkg, const std::string& res) -> const NodeSpec* {
    // The package being checked is not in the library yet, and an older one of the same name may
    // be. Its own references must therefore be looked up in `impl` and not through Find.
    const Package::Impl* in = &impl;
    if (pkg != name) {
      const Package* other = Find(pkg);
      if (other == nullptr) return nullptr;
      in = other->impl_.get();
    }
    auto it = in->components.find(res);
    return it == in->components.end() ? nullptr : &it->second;
  });
  // One ReferenceCheck serves the whole package, so sizes found for one component are reused by
  // the next.
  for (const auto& [res, node] : impl.components) check.Component(name, res, node.where);
}

namespace {

template <typename W>
W& Add(GameObject& obj) {
  return obj.AddComponent<W>();
}

// Adds the widget for the node's type and copies what the file sets, leaving the widget's defaults
// elsewhere. Settings shared by all widgets follow in ApplyCommon.
Widget& MakeWidget(GameObject& obj, const NodeSpec& n) {
  const StylePatch& s = n.style;
  if (n.type == "text") {
    auto& t = Add<Text>(obj);
    s.ApplyTo(t.style);
    // Text has a colour and a font size of its own besides those in its style, so both places are
    // set.
    if (s.textColor) t.color = *s.textColor;
    if (s.fontSize) t.fontSize = *s.fontSize;
    if (n.text) t.SetText(*n.text);
    return t;
  }
  if (n.type == "image") {
    auto& img = Add<Image>(obj);
    s.ApplyTo(img.style);
    // An image takes its colour from either setting, and tint wins over fill because it is applied
    // second. In the same way the node's own sprite wins over the one from its style.
    if (s.fill) img.color = *s.fill;
    if (s.tint) img.color = *s.tint;
    if (s.sprite) img.sprite = *s.sprite;
    if (n.sprite) img.sprite = *n.sprite;
    if (n.fillAmount) img.fillAmount = *n.fillAmount;
    if (n.fillVertical) img.fillVertical = *n.fillVertical;
    if (n.flipX) img.flipX = *n.flipX;
    if (n.flipY) img.flipY = *n.flipY;
    if (n.keepAspect) img.keepAspect = *n.keepAspect;
    return img;
  }
  if (n.type == "button") {
    auto& b = Add<Button>(obj);
    s.ApplyTo(b.style);
    if (s.sprite) b.sprite = *s.sprite;
    if (n.sprite) b.sprite = *n.sprite;
    if (n.text) b.label = *n.text;
    if (n.closes) b.closesWindow = *n.closes;
    return b;
  }
  if (n.type == "slider") {
    auto& sl = Add<Slider>(obj);
    s.ApplyTo(sl.style);
    // The range goes in before the value, so that the value meets the range from the file. The
    // call without notification keeps loading from looking like a user's change.
    if (n.min) sl.minValue = *n.min;
    if (n.max) sl.maxValue = *n.max;
    if (n.value) sl.SetValueWithoutNotify(*n.value);
    return sl;
  }
  if (n.type == "toggle") {
    auto& t = Add<Toggle>(obj);
    s.ApplyTo(t.style);
    if (n.text) t.label = *n.text;
    if (n.on) t.SetIsOnWithoutNotify(*n.on);
    return t;
  }
  if (n.type == "list") {
    auto& l = Add<List>(obj);
    s.ApplyTo(l.style);
    if (n.direction) l.direction = *n.direction == "horizontal" ? List::Direction::Horizontal : List::Direction::Vertical;
    if (n.columns) l.columns = *n.columns;
    if (n.spacing) l.spacing = *n.spacing;
    if (n.padding) l.padding = *n.padding;
    return l;
  }
  if (n.type == "input") {
    auto& in = Add<TextInput>(obj);
    s.ApplyTo(in.style);
    // The limit is set before the text, so that the file's text is put in under the file's own
    // limit.
    if (n.maxLength) in.maxLength = *n.maxLength;
    if (n.password) in.password = *n.password;
    if (n.placeholder) in.placeholder = *n.placeholder;
    if (n.text) in.SetText(*n.text);
    return in;
  }
  if (n.type == "combo") {
    auto& cb = Add<ComboBox>(obj);
    s.ApplyTo(cb.style);
    // The items come before the selection, so that the index refers to the entries from the file.
    if (n.items) cb.items = *n.items;
    if (n.rows) cb.visibleRows = *n.rows;
    if (n.selected) cb.SetSelectedIndex(*n.selected);
    return cb;
  }
  if (n.type == "hook") {
    auto& h = Add<DrawHook>(obj);
    s.ApplyTo(h.style);
    return h;
  }
  // Reached for "panel". A node with a ref doesn't get here, since Build sends it to the component
  // it names.
  auto& p = Add<Panel>(obj);
  s.ApplyTo(p.style);
  if (s.fill) p.color = *s.fill;
  return p;
}

// Settings a node sets on any widget, and that a node referring to a component overrides.
void ApplyCommon(Widget& w, const NodeSpec& n) {
  // The rect is replaced as a whole: a referring node that gives a rect with just a size loses the
  // component's anchors and position.
  if (n.rect) w.rect = *n.rect;
  if (n.interactable) w.interactable = *n.interactable;
  if (n.touchable) w.touchable = *n.touchable;
  if (n.opaque) w.opaque = *n.opaque;
  if (n.modal) w.modal = *n.modal;
  if (n.grayed) w.grayed = *n.grayed;
  if (n.sortingOrder) w.sortingOrder = *n.sortingOrder;
  if (n.alpha) w.alpha = *n.alpha;
}

// A path with a slash is followed from `root` by FindChild, while a single name is looked for by
// FindDescendant, so "Title" need not be a direct child.
GameObject* FindPath(GameObject& root, const std::string& path) {
  return path.find('/') != std::string::npos ? root.FindChild(path) : root.FindDescendant(path);
}

}  // namespace

struct PackageLibrary::BuildContext {
  const Package& pkg;
};

// Creates one component under `parent`. `overridesPtr` is the NodeSpec of the node that refers to
// it, or null at the top. It is passed as void because that type is known only in this source.
// Returns null, with an entry in the log, when the component can't be built.
GameObject* PackageLibrary::Build(World& world, const Package& pkg, const std::string& resource, GameObject* parent, int depth,
                                  const void* overridesPtr) {
  const auto* overrides = static_cast<const NodeSpec*>(overridesPtr);
  auto it = pkg.impl_->components.find(resource);
  if (it == pkg.impl_->components.end()) {
    Logger::Get().Error("ui", "UI package '" + pkg.Name() + "' has no component '" + resource + "'");
    return nullptr;
  }
  if (depth > kMaxNesting) {
    Logger::Get().Error("ui", "UI component '" + pkg.Name() + "/" + resource + "' nests too deep (a reference loop?)");
    return nullptr;
  }
  // A loop across packages that were replaced after loading is caught here, once.
  const std::string key = pkg.Name() + "/" + resource;
  if (std::find(building_.begin(), building_.end(), key) != building_.end()) {
    lastError_ = "UI component '" + key + "' refers to itself";
    Logger::Get().Error("ui", lastError_);
    return nullptr;
  }
  // From here each way out must remove the key again, which PopOnExit does even on an exception. A
  // key left behind would make the next build of this component look like a loop.
  building_.push_back(key);
  struct PopOnExit {
    std::vector<std::string>& stack;
    ~PopOnExit() { stack.pop_back(); }
  } pop{building_};
  BuildContext ctx{pkg};

  // Held in a std::function so that it can call itself for the children. `over` is non-null only
  // for the component's root node.
  std::function<GameObject*(const NodeSpec&, GameObject*, const NodeSpec*)> node =
      [&](const NodeSpec& n, GameObject* at, const NodeSpec* over) -> GameObject* {
    GameObject* obj = nullptr;
    if (!n.ref.empty()) {
      auto [pkgName, res] = SplitRef(n.ref, ctx.pkg.Name());
      // Another package is loaded on first use, so creating a component may read further files.
      // The package in hand is used directly.
      const Package* other = pkgName == ctx.pkg.Name() ? &ctx.pkg : Load(pkgName);
      // This node becomes the override of the nested component, whose root takes its place. No
      // extra object is made for the reference itself.
      obj = other ? Build(world, *other, res, at, depth + 1, &n) : nullptr;
      if (!obj) return nullptr;
    } else {
      obj = &world.CreateObject(n.name, at);
      Widget& w = MakeWidget(*obj, n);
      ApplyCommon(w, n);
      // The result is ignored: a child that can't be built is missing while its siblings are still
      // created. This comes before the controllers below, which look the children up.
      for (const NodeSpec& c : n.children) node(c, obj, nullptr);
      if (auto* list = obj->GetComponent<List>(); list && n.item) {
        auto [pkgName, res] = SplitRef(*n.item, ctx.pkg.Name());
        PackageLibrary* lib = this;
        // Copies, because the factory may be called long after this build and must not depend on
        // the spec. It asks the library for the package each time, and the library itself must
        // outlive the list.
        std::string itemPkg = pkgName, itemRes = res;
        list->itemFactory = [lib, itemPkg, itemRes](GameObject& parent) {
          return lib->CreateComponent(parent.GetWorld(), itemPkg, itemRes, &parent);
        };
        // Comes after the factory is set, since the items are made through it. building_ still
        // holds this component meanwhile, so an item that leads back to it is refused although
        // CreateComponent starts again at depth 0.
        if (n.count) list->SetNumItems(*n.count);
      }
      if (!n.controllers.empty()) {
        auto& cs = obj->AddComponent<Controllers>();
        for (const ControllerSpec& spec : n.controllers) {
          Controller& c = cs.Add(spec.name, spec.pages);
          for (const auto& [path, pages] : spec.gears) {
            // The parser checked just the last name of the path, so a wrong earlier part shows up
            // here. It is logged, and the remaining children are still governed.
            if (GameObject* child = FindPath(*obj, path)) c.Govern(*child, pages);
            else Logger::Get().Error("ui", n.where + ": controller '" + spec.name + "': no child '" + path + "'");
          }
          // Comes after the children are registered, so that applying the start page reaches them.
          // The children have handled their own "visible" by now, so the page has the later word.
          c.SetSelectedPage(spec.selected);
          c.Apply();
        }
      }
      if (!n.transitions.empty()) {
        auto& ts = obj->AddComponent<Transitions>();
        for (const auto& [name, tweens] : n.transitions) ts.Set(name, tweens);
      }
      if (n.visible && !*n.visible) obj->SetActive(false);
    }
    // Runs after the component's own settings, so the outermost reference wins. If A refers to B
    // and B's root refers to C, the settings of B's root are applied first and A's node after
    // them.
    if (over) {
      // The referring node names and places the component.
      if (over->named) obj->SetName(over->name);
      if (Widget* w = obj->GetComponent<Widget>()) ApplyCommon(*w, *over);
      if (over->visible) obj->SetActive(*over->visible);
    }
    return obj;
  };
  return node(it->second, parent, overrides);
}

// The entry for callers and list factories. Loads the package if needed and starts at depth 0
// without overrides. Null means that the package or the component could not be had.
GameObject* PackageLibrary::CreateComponent(World& world, const std::string& package, const std::string& resource,
                                            GameObject* parent) {
  const Package* pkg = Load(package);
  if (!pkg) return nullptr;
  return Build(world, *pkg, resource, parent, 0, nullptr);
}

GameObject* PackageLibrary::CreateFromUrl(World& world, std::string_view url, GameObject* parent) {
  // There is no current package here, so an address without a slash comes back with an empty
  // package name and is refused below.
  auto [pkg, res] = SplitRef(url, "");
  if (pkg.empty() || res.empty()) {
    Logger::Get().Error("ui", "bad UI address '" + std::string(url) + "' (expected Package/Resource)");
    return nullptr;
  }
  return CreateComponent(world, pkg, res, parent);
}

// Lists the names Build would give the objects, parents before children, without creating
// anything. It follows references as Build does, but leaves out the items of lists.
std::vector<std::string> PackageLibrary::NodeNames(const std::string& package, const std::string& resource) {
  std::vector<std::string> out;
  std::function<void(const Package&, const std::string&, const NodeSpec*, int)> walk;
  std::function<void(const Package&, const NodeSpec&, int)> visit = [&](const Package& pkg, const NodeSpec& n, int depth) {
    if (!n.ref.empty()) {
      auto [pkgName, res] = SplitRef(n.ref, pkg.Name());
      const Package* other = pkgName == pkg.Name() ? &pkg : Load(pkgName);
      if (other) walk(*other, res, &n, depth + 1);
      return;
    }
    out.push_back(n.name);
    for (const NodeSpec& c : n.children) visit(pkg, c, depth);
  };
  // Resolves one component and visits its nodes. `walk` and `visit` call each other, so `walk` is
  // declared first and filled in here. The depth limit ends a loop quietly instead of logging it.
  walk = [&](const Package& pkg, const std::string& res, const NodeSpec* over, int depth) {
    auto it = pkg.impl_->components.find(res);
    if (it == pkg.impl_->components.end() || depth > kMaxNesting) return;
    // Remembers where this component's root will land in the list, so that a named reference can
    // replace that one name, as Build does with SetName.
    std::size_t first = out.size();
    visit(pkg, it->second, depth);
    if (over && over->named && first < out.size()) out[first] = over->name;
  };
  if (const Package* p = Load(package)) walk(*p, resource, nullptr, 0);
  return out;
}

const Package* LoadPackage(const std::string& name) { return PackageLibrary::Shared().Load(name); }

GameObject* CreateComponent(World& world, const std::string& package, const std::string& resource, GameObject* parent) {
  return PackageLibrary::Shared().CreateComponent(world, package, resource, parent);
}

}  // namespace dd::platform::ui
