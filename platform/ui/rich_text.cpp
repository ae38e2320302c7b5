// Rich-text parsing and line layout.
#include "platform/ui/rich_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/ui/colors.h"
#include "platform/ui/sprites.h"
#include "platform/ui/utf8.h"

namespace dd::platform::ui {

namespace {

// Turns tagged text into runs of one look, and runs into placed pieces on lines. Parser walks the
// text once, gathering literal characters in pending_ and writing them out as a run before the
// look changes. LayoutRichText cuts the runs into tokens, fills lines one after another, then goes
// over the finished lines to merge tokens, measure them and set their boxes on a shared baseline.
// AlignTextLayout comes last, because it shifts pieces by the line widths that the layout
// recorded.
struct Look {
  Color color;
  float size;
  bool bold;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Only a matching pair at both ends is removed; a lone quote stays, because two characters are
// required. Spaces inside the quotes survive, since the trim runs before the quotes come off.
std::string_view Unquote(std::string_view s) {
  s = Trim(s);
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) return s.substr(1, s.size() - 2);
  return s;
}

// The whole string must be the number, so "12px" and an empty string give null. from_chars also
// reads "inf" and "nan", which the finite check refuses.
std::optional<float> ParseNumber(std::string_view s) {
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A size value: "70%" of the base size, or a plain number.
std::optional<float> ParseSize(std::string_view s, float base) {
  s = Unquote(s);
  if (!s.empty() && s.back() == '%') {
    auto v = ParseNumber(s.substr(0, s.size() - 1));
    if (!v || *v <= 0) return std::nullopt;
    return base * *v / 100.0f;
  }
  auto v = ParseNumber(s);
  if (!v || *v <= 0) return std::nullopt;
  return *v;
}

class Parser {
 public:
  Parser(Color c, float size, bool bold) : base_{c, size, bold} {}

  std::vector<RichRun> Run(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '\n') {
        Flush();
        out_.push_back(RichRun{RichRun::Kind::LineBreak, {}, Cur().color, Cur().size, Cur().bold});
        ++i;
        continue;
      }
      if (c == '<') {
        // A refused tag falls through and adds just the '<', so scanning resumes at the next
        // character. In "1 < 2" followed by a b tag, the first '<' pairs with that tag's '>' and
        // is refused, yet the tag itself is still met later.
        std::size_t close = text.find('>', i + 1);
        if (close != std::string_view::npos && Tag(text.substr(i + 1, close - i - 1))) {
          i = close + 1;
          continue;
        }
      }
      pending_ += c;
      ++i;
    }
    Flush();
    return std::move(out_);
  }

 private:
  // The reference is to look_, which the next call rewrites, so use or copy the values before
  // calling again.
  const Look& Cur() const {
    look_ = base_;
    if (!colors_.empty()) look_.color = colors_.back();
    if (!sizes_.empty()) look_.size = sizes_.back();
    if (!bold_.empty()) look_.bold = true;
    return look_;
  }

  void Flush() {
    if (pending_.empty()) return;
    const Look& l = Cur();
    // Text can arrive with the look unchanged: "a", a b tag opened and closed at once, then "b".
    // The tag still flushes "a", and appending here keeps the result at one run, "ab".
    if (!out_.empty()) {
      RichRun& last = out_.back();
      if (last.kind == RichRun::Kind::Text && last.color == l.color && last.size == l.size && last.bold == l.bold) {
        last.text += pending_;
        pending_.clear();
        return;
      }
    }
    out_.push_back(RichRun{RichRun::Kind::Text, std::move(pending_), l.color, l.size, l.bold});
    pending_.clear();
  }

  // Applies a tag's body (between '<' and '>'); false leaves it as literal text.
  bool Tag(std::string_view body) {
    // Each closing tag pops its own stack, so tags may overlap: closing a colour while a later b
    // tag is open leaves the text bold in the previous colour.
    if (body == "/color") return Pop(colors_);
    if (body == "/size") return Pop(sizes_);
    if (body == "/b") return Pop(bold_);
    if (body == "b") {
      Flush();
      bold_.push_back(true);
      return true;
    }
    std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view key = Trim(body.substr(0, eq));
    std::string_view value = body.substr(eq + 1);
    if (key == "color") {
      auto col = ParseColor(Unquote(value));
      if (!col) return false;
      // The flush waits until the value has parsed, so a refused tag changes nothing. It comes
      // before the push because the pending text still belongs to the old look.
      Flush();
      colors_.push_back(*col);
      return true;
    }
    if (key == "size") {
      // A percentage is taken of the size now in force, so nested tags compound: 50% inside 50% of
      // 24 gives 6.
      auto size = ParseSize(value, Cur().size);
      if (!size) return false;
      Flush();
      sizes_.push_back(*size);
      return true;
    }
    if (key == "sprite name") {
      std::string_view name = Unquote(value);
      if (name.empty()) return false;
      Flush();
      out_.push_back(RichRun{RichRun::Kind::Sprite, std::string(name), Cur().color, Cur().size, Cur().bold});
      return true;
    }
    return false;
  }

  template <typename T>
  bool Pop(std::vector<T>& stack) {
    // A closing tag with nothing open is refused and so stays visible as text.
    if (stack.empty()) return false;
    Flush();
    stack.pop_back();
    return true;
  }

  Look base_;
  mutable Look look_{};
  std::vector<Color> colors_;
  std::vector<float> sizes_;
  std::vector<bool> bold_;
  std::string pending_;
  std::vector<RichRun> out_;
};

// A piece of a line before placement: a word, a run of spaces, or an icon.
struct Token {
  const RichRun* run;
  std::string text;
  bool space;
  float width;
};

}  // namespace

std::vector<RichRun> ParseRichText(std::string_view text, Color baseColor, float baseSize, bool baseBold) {
  return Parser(baseColor, baseSize, baseBold).Run(text);
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const RichRun& r : ParseRichText(text, Color::White(), 10.0f)) {
    if (r.kind == RichRun::Kind::Text) out += r.text;
    else if (r.kind == RichRun::Kind::LineBreak) out += '\n';
  }
  return out;
}

TextLayout LayoutRichText(const std::vector<RichRun>& runs, float maxWidth, const TextMeasurer& m, const SpriteLibrary* sprites) {
  TextLayout layout;
  const bool wrap = maxWidth > 0;

  struct Line {
    std::vector<Token> tokens;
    float width = 0;
    bool wrapped = false;  // begun by wrapping, not by a line break
  };
  // Starts with one line, so even an empty run list yields a line with a height.
  std::vector<Line> lines(1);

  auto newLine = [&lines] { lines.emplace_back(); };
  auto wrapLine = [&lines] { lines.emplace_back().wrapped = true; };
  // The width the line takes with `extra` after it, measured as it is drawn: neighbours of one
  // look merged into one piece (kerning across words makes that differ from the sum of words).
  auto drawnWidth = [&m](const Line& line, const Token& extra) {
    float w = 0;
    std::string text;
    const RichRun* look = nullptr;
    auto flush = [&] {
      if (look != nullptr) w += m.TextWidth(text, look->size, look->bold);
      text.clear();
      look = nullptr;
    };
    auto add = [&](const Token& t) {
      if (t.run->kind != RichRun::Kind::Text) {
        flush();
        w += t.width;
        return;
      }
      if (look != nullptr && (look->color != t.run->color || look->size != t.run->size || look->bold != t.run->bold)) flush();
      look = t.run;
      text += t.text;
    };
    for (const Token& t : line.tokens) add(t);
    add(extra);
    flush();
    return w;
  };
  auto overflows = [&](const Line& line, const Token& t) {
    const float sum = line.width + t.width;
    if (sum > maxWidth) return true;
    // Close to the edge, the whole line's measure decides.
    return !t.space && sum > maxWidth - 0.5f * t.run->size && drawnWidth(line, t) > maxWidth;
  };
  auto place = [&](Token t) {
    Line* line = &lines.back();
    if (wrap && !line->tokens.empty() && overflows(*line, t)) {
      if (t.space) return;  // spaces at a break vanish
      wrapLine();
      line = &lines.back();
    }
    if (t.space && line->tokens.empty() && line->wrapped) return;
    // A word wider than the whole line is cut by characters.
    if (wrap && !t.space && t.width > maxWidth && t.run->kind == RichRun::Kind::Text) {
      std::string_view rest = t.text;
      while (!rest.empty()) {
        // Starting with one whole character keeps the loop moving even when that character alone
        // is wider than the line. At 10 units a character and a limit of 100, a 23-letter word
        // becomes pieces of 10, 10 and 3, and the tokens after it continue behind the last piece.
        std::size_t take = Utf8CharLength(rest, 0);
        while (take < rest.size()) {
          std::size_t next = take + Utf8CharLength(rest, take);
          if (m.TextWidth(rest.substr(0, next), t.run->size, t.run->bold) > maxWidth - line->width) break;
          take = next;
        }
        std::string part(rest.substr(0, take));
        float w = m.TextWidth(part, t.run->size, t.run->bold);
        if (!line->tokens.empty() && line->width + w > maxWidth) {
          wrapLine();
          line = &lines.back();
        }
        line->tokens.push_back(Token{t.run, part, false, w});
        line->width += w;
        rest.remove_prefix(take);
        if (!rest.empty()) {
          wrapLine();
          line = &lines.back();
        }
      }
      return;
    }
    line->width += t.width;
    line->tokens.push_back(std::move(t));
  };

  for (const RichRun& run : runs) {
    if (run.kind == RichRun::Kind::LineBreak) {
      newLine();
      continue;
    }
    if (run.kind == RichRun::Kind::Sprite) {
      float aspect = sprites ? sprites->Aspect(run.text) : 1.0f;
      place(Token{&run, run.text, false, run.size * aspect});
      continue;
    }
    std::string_view s = run.text;
    while (!s.empty()) {
      // Tokens alternate between words and runs of spaces. Only ' ' separates, so a tab belongs to
      // a word. A token also ends with its run, so a line may break where the look changes inside
      // a word.
      bool space = s.front() == ' ';
      std::size_t n = 0;
      while (n < s.size() && (s[n] == ' ') == space) ++n;
      std::string part(s.substr(0, n));
      place(Token{&run, part, space, m.TextWidth(part, run.size, run.bold)});
      s.remove_prefix(n);
    }
  }

  float y = 0;
  int lineIndex = 0;
  for (Line& line : lines) {
    // Trailing spaces take no room.
    while (!line.tokens.empty() && line.tokens.back().space) line.tokens.pop_back();
    float ascent = 0, height = 0;
    for (const Token& t : line.tokens) {
      ascent = std::max(ascent, m.Ascent(t.run->size));
      height = std::max(height, m.LineHeight(t.run->size));
    }
    if (line.tokens.empty()) {
      // An empty line keeps the height of the surrounding text.
      float size = runs.empty() ? 24.0f : runs.front().size;
      ascent = m.Ascent(size);
      height = m.LineHeight(size);
    }
    // Merge neighbours of one look into one piece and measure it whole (kerning across words).
    float x = 0;
    std::size_t k = 0;
    while (k < line.tokens.size()) {
      const Token& t = line.tokens[k];
      TextPiece p;
      p.kind = t.run->kind;
      p.color = t.run->color;
      p.size = t.run->size;
      p.bold = t.run->bold;
      if (p.kind == RichRun::Kind::Sprite) {
        float h = t.run->size;
        p.text = t.text;
        // The icon's top sits 0.82 of its height above the baseline: at size 20, 16.4 above and
        // 3.6 below.
        p.box = {x, y + ascent - h * 0.82f, t.width, h};
        ++k;
      } else {
        std::string text = t.text;
        std::size_t j = k + 1;
        while (j < line.tokens.size() && line.tokens[j].run->kind == RichRun::Kind::Text &&
               line.tokens[j].run->color == t.run->color && line.tokens[j].run->size == t.run->size &&
               line.tokens[j].run->bold == t.run->bold)
          text += line.tokens[j++].text;
        float w = m.TextWidth(text, p.size, p.bold);
        p.text = std::move(text);
        // Smaller text starts lower to meet the baseline: with a line ascent of 20 and its own of
        // 14, the box begins 6 units down.
        p.box = {x, y + ascent - m.Ascent(p.size), w, m.LineHeight(p.size)};
        k = j;
      }
      x += p.box.w;
      p.line = lineIndex;
      layout.pieces.push_back(std::move(p));
    }
    ++lineIndex;
    // One entry for each line, empty ones included, so that a piece's line number indexes this
    // list.
    layout.lineWidths.push_back(x);
    layout.width = std::max(layout.width, x);
    y += height;
  }
  layout.height = y;
  return layout;
}

// Offsets are added to the boxes in place, so a second call on the same layout shifts the pieces
// again.
void AlignTextLayout(TextLayout& layout, const Rect& box, TextAlign align, TextAlign valign) {
  float dy = box.y;
  if (valign == TextAlign::Center) dy += (box.h - layout.height) * 0.5f;
  else if (valign == TextAlign::End) dy += box.h - layout.height;
  for (TextPiece& p : layout.pieces) {
    std::size_t li = static_cast<std::size_t>(p.line);
    float lw = li < layout.lineWidths.size() ? layout.lineWidths[li] : layout.width;
    float dx = box.x;
    if (align == TextAlign::Center) dx += (box.w - lw) * 0.5f;
    else if (align == TextAlign::End) dx += box.w - lw;
    p.box.x += dx;
    p.box.y += dy;
  }
}

}  // namespace dd::platform::ui
