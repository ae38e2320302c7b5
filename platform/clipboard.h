// The system clipboard's text, behind a small interface: the window installs SDL's clipboard for
// its life; without a window (headless runs, tests) the null clipboard holds nothing and refuses
// every copy.
#pragma once

#include <optional>
#include <string>

namespace dd::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Whether copies can succeed here at all.
  virtual bool Available() const = 0;
  // Puts the text on the clipboard; false when it could not.
  virtual bool SetText(const std::string& text) = 0;
  // The clipboard's text; nothing when it holds none (or no text).
  virtual std::optional<std::string> GetText() const = 0;
};

class NullClipboard final : public Clipboard {
 public:
  bool Available() const override { return false; }
  bool SetText(const std::string&) override { return false; }
  std::optional<std::string> GetText() const override { return std::nullopt; }
};

// Keeps the text in memory: tests, and tools that run without a desktop.
class MemoryClipboard final : public Clipboard {
 public:
  bool Available() const override { return true; }
  bool SetText(const std::string& text) override {
    text_ = text;
    return true;
  }
  std::optional<std::string> GetText() const override { return text_; }

 private:
  std::optional<std::string> text_;
};

// The clipboard in use: the one installed last, else the null clipboard.
Clipboard& CurrentClipboard();
// Installs `clipboard` (null: the null clipboard) and answers the one it replaces (null when
// that was the null clipboard). The caller keeps it alive while installed.
Clipboard* SetClipboard(Clipboard* clipboard);

}  // namespace dd::platform
