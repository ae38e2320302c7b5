// What the fuzz targets share: a silent logger, the input as text, and the real files of the
// source tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/log.h"

namespace dd::fuzz {

// Drops every log line: the targets feed broken input on purpose, and the lines would only slow
// the run down. Called at the top of each input; it clears the sinks once.
inline void Quiet() {
  static const bool done = [] {
    platform::Logger::Get().ClearSinks();
    return true;
  }();
  (void)done;
}

inline std::string Text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A file of the source tree (a shipped data file), or an empty text.
inline std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(DD_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace dd::fuzz
