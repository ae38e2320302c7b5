// Routine runner: resumes coroutines when their waits are over, and reaps them when they end.
#include "platform/routine.h"

#include "platform/log.h"

namespace dd::platform {

// A started routine as its runner keeps it.
struct RoutineHandle::Entry {
  Routine routine;
  std::string name;
  // Stopping only sets this mark; Reap removes the entry later.
  bool stopped = false;
  // True while the coroutine body is on the call stack, when destroying its frame would be
  // undefined behaviour.
  bool resuming = false;
};

namespace {
// Two times closer than this count as equal, so that 60 steps of 1/60 s make one second.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

// Each coroutine frame has one owner: the frame held so far is destroyed, and the source is
// emptied so that its destructor does not destroy the frame again.
Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (h_) h_.destroy();
    h_ = other.h_;
    other.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

// The weak entry has expired once the runner has reaped the routine, so an old handle simply
// reports false.
bool RoutineHandle::IsRunning() const {
  auto e = entry_.lock();
  return e && !e->stopped && !e->routine.Done();
}

// Valid only after Start has set the promise's runner, which it does before the first resume.
const FrameTime& CurrentRoutineTime(const Routine::Handle& h) { return h.promise().runner->Time(); }

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  const FrameTime& t = CurrentRoutineTime(h);
  RoutineWait& w = h.promise().wait;
  // Resetting the whole wait drops leftovers of the previous one, such as a stored condition and
  // what it captured.
  w = RoutineWait{};
  w.kind = RoutineWait::Kind::GameTime;
  w.until = t.time + seconds;
  w.frame = t.frameCount;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  const FrameTime& t = CurrentRoutineTime(h);
  RoutineWait& w = h.promise().wait;
  w = RoutineWait{};
  w.kind = RoutineWait::Kind::RealTime;
  w.until = t.unscaledTime + seconds;
  w.frame = t.frameCount;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  RoutineWait& w = h.promise().wait;
  w = RoutineWait{};
  w.kind = RoutineWait::Kind::NextFrame;
  w.frame = CurrentRoutineTime(h).frameCount;
}

void WaitUntil::await_suspend(Routine::Handle h) {
  RoutineWait& w = h.promise().wait;
  w = RoutineWait{};
  w.kind = RoutineWait::Kind::Condition;
  // Moved out of the awaiter, which is why this await_suspend is not const.
  w.condition = std::move(condition);
  w.frame = CurrentRoutineTime(h).frameCount;
}

void WaitForRoutine::await_suspend(Routine::Handle h) const {
  RoutineWait& w = h.promise().wait;
  w = RoutineWait{};
  w.kind = RoutineWait::Kind::Routine;
  // The lambda holds its own copy of the handle, so it does not depend on the awaiter. A stopped
  // or failed routine ends the wait just like a finished one.
  RoutineHandle other = routine;
  w.routineDone = [other] { return !other.IsRunning(); };
  w.frame = CurrentRoutineTime(h).frameCount;
}

RoutineRunner::~RoutineRunner() = default;

RoutineHandle RoutineRunner::Start(Routine routine, std::string name) {
  if (!routine.Valid() || routine.Done()) return {};
  auto entry = std::make_shared<RoutineHandle::Entry>();
  entry->routine = std::move(routine);
  entry->name = std::move(name);
  entry->routine.h_.promise().runner = this;
  // A runner still on the world's routine list (it held routines when the list was made) is
  // ticked in its place already; only one off the list needs the list made anew.
  if (entries_.empty() && woken_ != nullptr && !listed_) *woken_ = true;
  entries_.push_back(entry);
  RoutineHandle handle{entry};
  Resume(*entry);
  if (ticking_ == 0) Reap();
  return handle;
}

void RoutineRunner::Stop(const RoutineHandle& handle) {
  auto e = handle.entry_.lock();
  if (!e) return;
  for (auto& mine : entries_) {
    if (mine == e) {
      e->stopped = true;
      ended_ = true;
      break;
    }
  }
  if (ticking_ == 0) Reap();
}

void RoutineRunner::StopAll() {
  for (auto& e : entries_) e->stopped = true;
  ended_ = true;
  if (ticking_ == 0) Reap();
}

std::size_t RoutineRunner::Count() const {
  std::size_t n = 0;
  for (const auto& e : entries_) n += (!e->stopped && !e->routine.Done()) ? 1 : 0;
  return n;
}

bool RoutineRunner::WaitOver(const RoutineHandle::Entry& e) const {
  const RoutineWait& w = e.routine.h_.promise().wait;
  // A wait begun in frame 100 ends in frame 101 at the earliest, even for zero seconds.
  if (time_->frameCount <= w.frame) return false;  // never twice in the frame that began the wait
  switch (w.kind) {
    case RoutineWait::Kind::NextFrame: return true;
    // With until at 11.0, a time of 10.99999995 already counts as reached, which absorbs rounding
    // in summed frame times.
    case RoutineWait::Kind::GameTime: return time_->time + kTimeEpsilon >= w.until;
    case RoutineWait::Kind::RealTime: return time_->unscaledTime + kTimeEpsilon >= w.until;
    case RoutineWait::Kind::Condition: return !w.condition || w.condition();
    case RoutineWait::Kind::Routine: return !w.routineDone || w.routineDone();
  }
  return true;
}

void RoutineRunner::Resume(RoutineHandle::Entry& e) {
  if (e.resuming || e.stopped || e.routine.Done()) return;
  e.resuming = true;
  ++ticking_;
  e.routine.h_.resume();
  --ticking_;
  e.resuming = false;
  auto& promise = e.routine.h_.promise();
  if (promise.error) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& ex) {
      what = ex.what();
    } catch (...) {
    }
    promise.error = nullptr;
    Logger::Get().Error("routine", (e.name.empty() ? std::string("routine") : e.name) + " failed: " + what);
    e.stopped = true;
  }
  if (e.stopped || e.routine.Done()) ended_ = true;
}

void RoutineRunner::Tick() {
  ++ticking_;
  // Routines started during the walk are appended; their wait began this frame, so they wait.
  // Entries are only erased once no tick is running, so the pointer stays good through the
  // resume even when the resumed routine starts others (which may move the vector's slots).
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    RoutineHandle::Entry* e = entries_[i].get();
    if (e->stopped || e->routine.Done()) continue;
    bool over = false;
    try {
      over = WaitOver(*e);
    } catch (const std::exception& ex) {
      Logger::Get().Error("routine", e->name + " wait condition failed: " + ex.what());
      e->stopped = true;
      ended_ = true;
    }
    if (over) Resume(*e);
  }
  --ticking_;
  if (ticking_ == 0) Reap();
}

void RoutineRunner::Reap() {
  // Most ticks end no routine: nothing to look for then.
  if (!ended_) return;
  ended_ = false;
  std::erase_if(entries_, [this](const auto& e) {
    if (!e->stopped && !e->routine.Done()) return false;
    // One that ended inside its own resume goes at the next reap.
    if (e->resuming) ended_ = true;
    return !e->resuming;
  });
}

}  // namespace dd::platform
