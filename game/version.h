// The version caption: "VER. major.minor.revision(PC)" on desktop builds, "(MB)" on phones.
#pragma once

#include <string>

#include "platform/scene.h"

namespace dd::game {

class Version : public platform::Component {
 public:
  // The project version this build was made from.
  static const int MAJOR;
  static const int MINOR;
  static const int REVISION;

  // "VER. {0}.{1}.{2}({3})" with the numbers and "PC" or "MB".
  static std::string Caption(bool isPC);

 protected:
  void Start() override;
};

}  // namespace dd::game
