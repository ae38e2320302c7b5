// libFuzzer target for UI scripts: any bytes are parsed; a refusal names its line, and every
// accepted step has a sane argument.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/ui/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dd::platform::ui;
  dd::fuzz::Quiet();
  std::string error;
  std::optional<Script> script = ParseScript(dd::fuzz::Text(data, size), error);
  if (!script) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  for (const ScriptStep& step : script->steps) {
    if (step.kind == ScriptStep::Kind::Wait && !(step.seconds >= 0 && step.seconds <= kMaxScriptWaitSeconds)) std::abort();
    if (step.kind == ScriptStep::Kind::Frames && (step.frames < 0 || step.frames > kMaxScriptFrames)) std::abort();
  }
  return 0;
}
