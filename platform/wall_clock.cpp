// System wall clock on std::chrono::system_clock.
#include "platform/wall_clock.h"

#include <chrono>

namespace dd::platform {

// Reads the system clock anew on each call and cuts its time since the epoch down to whole seconds
// or milliseconds, keeping no state.
std::int64_t SystemWallClock::UnixSeconds() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemWallClock::UnixMillis() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace dd::platform
