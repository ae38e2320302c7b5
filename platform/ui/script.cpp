// Parsing UI scripts.
#include "platform/ui/script.h"

#include <charconv>
#include <cctype>
#include <cmath>

namespace dd::platform::ui {

namespace {
// Turns script text into a list of steps, reading line by line and stopping at the first bad one.
// ParseScript drops comments and blank lines, splits a line into a command word and its argument,
// and checks the argument before the step is stored, so a returned script holds only steps that
// passed. Trimming also removes a trailing '\r', which lets files with Windows line endings parse
// alike.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A shot name becomes a file name: no folders, nothing hidden.
bool SafeFileName(std::string_view s) {
  // The leading dot is refused here and slashes by the character test below, so "..", ".x" and
  // "a/b" all fail.
  if (s.empty() || s.front() == '.') return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}
}  // namespace

std::optional<Key> ParseKeyName(std::string_view name) {
  if (name == "esc" || name == "escape") return Key::Escape;
  if (name == "enter" || name == "return") return Key::Enter;
  if (name == "backspace") return Key::Backspace;
  if (name == "tab") return Key::Tab;
  if (name == "shift-tab") return Key::BackTab;
  if (name == "space") return Key::Space;
  if (name == "left") return Key::Left;
  if (name == "right") return Key::Right;
  if (name == "up") return Key::Up;
  if (name == "down") return Key::Down;
  if (name == "delete") return Key::Delete;
  if (name == "f9") return Key::F9;
  return std::nullopt;
}

std::optional<Script> ParseScript(std::string_view text, std::string& error) {
  Script script;
  int lineNo = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    // With no newline left, nl is npos and substr takes the rest, so the last line needs no line
    // end.
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;
    std::string_view line = raw;
    // A '#' cuts the line wherever it stands, so widget names given to click and expect cannot
    // contain one.
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos && line.substr(0, 4) != "type") line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    std::size_t sp = line.find_first_of(" \t");
    std::string_view cmd = line.substr(0, sp);
    std::string_view arg = sp == std::string_view::npos ? std::string_view{} : Trim(line.substr(sp + 1));
    // Only a failure writes `error`, and the steps gathered so far are dropped with it.
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    };
    ScriptStep step;
    step.line = lineNo;
    if (cmd == "click" || cmd == "expect") {
      if (arg.empty()) return fail(std::string(cmd) + " needs a widget name");
      step.kind = cmd == "click" ? ScriptStep::Kind::Click : ScriptStep::Kind::Expect;
      step.arg = std::string(arg);
    } else if (cmd == "wait") {
      double s = 0;
      auto [p, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), s);
      // The number must fill the argument, so "2s" and a missing number both fail.
      if (ec != std::errc() || p != arg.data() + arg.size() || !std::isfinite(s) || s < 0)
        return fail("wait needs a number of seconds");
      if (s > kMaxScriptWaitSeconds) return fail("wait is at most " + std::to_string(int(kMaxScriptWaitSeconds)) + " seconds");
      step.kind = ScriptStep::Kind::Wait;
      step.seconds = s;
    } else if (cmd == "frames") {
      int n = 0;
      auto [p, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
      // "2.5" stops at the dot and is refused. A number too big for int fails here too, before the
      // limit is compared.
      if (ec != std::errc() || p != arg.data() + arg.size() || n < 0) return fail("frames needs a whole number");
      if (n > kMaxScriptFrames) return fail("frames is at most " + std::to_string(kMaxScriptFrames));
      step.kind = ScriptStep::Kind::Frames;
      step.frames = n;
    } else if (cmd == "shot") {
      if (!SafeFileName(arg)) return fail("shot needs a file name of letters, digits, '-', '_' and '.'");
      step.kind = ScriptStep::Kind::Shot;
      step.arg = std::string(arg);
    } else if (cmd == "key") {
      auto k = ParseKeyName(arg);
      if (!k) return fail("unknown key '" + std::string(arg) + "'");
      step.kind = ScriptStep::Kind::Key;
      step.key = *k;
    } else if (cmd == "type") {
      // Everything after "type " is typed, '#' included.
      std::string_view rest = Trim(raw);
      // Works from the raw line and cuts the five characters of "type ". Further spaces before the
      // text are kept, trailing ones are not, and a bare "type" gives an empty string.
      rest = rest.size() > 5 ? rest.substr(5) : std::string_view{};
      step.kind = ScriptStep::Kind::Type;
      step.arg = std::string(rest);
    } else {
      return fail("unknown step '" + std::string(cmd) + "'");
    }
    script.steps.push_back(std::move(step));
  }
  return script;
}

}  // namespace dd::platform::ui
