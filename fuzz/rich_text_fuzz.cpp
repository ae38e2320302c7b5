// libFuzzer target for rich text: any bytes are parsed into runs, stripped of their tags, and
// laid out in lines of a few widths with a measurer that counts bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/ui/rich_text.h"

namespace {

class ByteMeasurer final : public dd::platform::ui::TextMeasurer {
 public:
  float TextWidth(std::string_view s, float size, bool bold) const override {
    return static_cast<float>(s.size()) * size * (bold ? 0.6f : 0.5f);
  }
  float LineHeight(float size) const override { return size * 1.2f; }
  float Ascent(float size) const override { return size * 0.8f; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dd::platform::ui;
  dd::fuzz::Quiet();
  const std::string text = dd::fuzz::Text(data, size);
  const std::vector<RichRun> runs = ParseRichText(text, Color{1, 1, 1, 1}, 24.0f);
  if (StripRichText(text).size() > text.size()) std::abort();  // tags only ever come out
  ByteMeasurer measurer;
  for (float width : {0.0f, 1.0f, 120.0f, 540.0f}) {
    TextLayout layout = LayoutRichText(runs, width, measurer);
    AlignTextLayout(layout, Rect{0, 0, 540, 960}, TextAlign::Center, TextAlign::End);
  }
  return 0;
}
