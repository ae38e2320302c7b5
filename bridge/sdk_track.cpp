// Tracking events: the JSON object and its one bridge call.
#include "bridge/sdk_track.h"

#include "bridge/sdk.h"
#include "bridge/sdk_const.h"

namespace dd::bridge {

std::string SdkTrack::ToJsonText() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j[EVENT_NAME] = _name;
  for (const auto& [k, v] : Pairs()) j[k] = v;
  return j.dump();
}

void SdkTrack::Commit() const { Sdk::Do(SdkConst::TRACK, _src, false, ToJsonText()); }

}  // namespace dd::bridge
