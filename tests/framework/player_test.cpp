// The player loop: start-up order, frame order, second ticks, running state, presenters,
// per-frame callbacks and listener removal, driven headless through the platform world.
#include "framework/player.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/data_manager.h"
#include "framework/prefs_gateway.h"
#include "platform/frame_loop.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"

namespace dd::framework {
namespace {

// The fakes, presenters and hooks report their calls through Note into one shared log, so a test
// can compare the order of calls across the clock, the prefs and the player as a single list of
// strings. PlayerFixture points gLog at its own log and hands the player its fakes; a test that
// needs a started player then calls Start, or sets its own catalog and calls CheckInit. From there
// the player is driven by world steps, a frame loop or direct calls. Tests that compare the log
// after start-up clear it first, so start-up entries do not mix in.
std::vector<std::string>* gLog = nullptr;
// Drops the text while gLog is null. The fixture's destructor body clears the pointer before the
// members are destroyed, so a note made while they are torn down cannot reach a dead log.
void Note(const std::string& s) {
  if (gLog) gLog->push_back(s);
}

// Records every call the player makes on the clock.
class FakeDate final : public IDateManager {
 public:
  void CheckInit() override { Note("date.CheckInit"); }
  // Keeps the three callbacks so that a test can play the clock's part: calling date.newDay() or
  // date.timeUpdate(t) enters the player the way the clock would.
  void ConnectPlayer(std::function<void()> onNewDay, std::function<void(std::int64_t)> onTimeUpdate,
                     std::function<void()> requestServerTime) override {
    Note("date.Connect");
    newDay = std::move(onNewDay);
    timeUpdate = std::move(onTimeUpdate);
    requestTime = std::move(requestServerTime);
  }
  void SendGetTimeRequest() override { Note("date.SendGetTimeRequest"); }
  void Update(double) override { Note("date.Update"); }
  void EnterForeground() override { Note("date.EnterForeground"); }
  // Collects the values apart from the shared log, so a test can check which times arrived without
  // disturbing the order of calls it compares.
  void OnTimeResponse(std::int64_t t) override { responses.push_back(t); }
  bool requestTimeOk() const override { return ok; }
  // This value and the 7 below are fixed and arbitrary; a test that reads them back through the
  // player shows that it asks the clock for them.
  double playTime() const override { return 42.0; }
  std::int64_t offlineTime() const override { return offline; }
  std::int64_t countdownNewDay() const override { return 7; }

  // These stay empty until ConnectPlayer runs, so a test has to start the player before calling
  // one; an empty std::function throws std::bad_function_call.
  std::function<void()> newDay;
  std::function<void(std::int64_t)> timeUpdate;
  std::function<void()> requestTime;
  std::vector<std::int64_t> responses;
  bool ok = false;
  std::int64_t offline = 0;
};

// Writes through to a memory store and notes the writes, to place the data options' stage.
class NotingPrefs final : public PrefsGateway {
 public:
  explicit NotingPrefs(platform::SettingsStore& s) : inner(s) {}
  bool HasKey(const std::string& k) override { return inner.HasKey(k); }
  std::int32_t GetInt(const std::string& k, std::int32_t d) override { return inner.GetInt(k, d); }
  float GetFloat(const std::string& k, float d) override { return inner.GetFloat(k, d); }
  std::string GetString(const std::string& k, const std::string& d) override { return inner.GetString(k, d); }
  void SetInt(const std::string& k, std::int32_t v) override { inner.SetInt(k, v); }
  void SetFloat(const std::string& k, float v) override { inner.SetFloat(k, v); }
  // Of the writes, string writes and Save leave a note, while integer, float and delete calls pass
  // through silently. An option that is stored therefore shows up as prefs.write followed by
  // prefs.save.
  void SetString(const std::string& k, const std::string& v) override {
    Note("prefs.write");
    inner.SetString(k, v);
  }
  void DeleteKey(const std::string& k) override { inner.DeleteKey(k); }
  void Save() override {
    Note("prefs.save");
    inner.Save();
  }
  StorePrefsGateway inner;
};

struct Record {
  static constexpr std::string_view kTypeName = "dd.test.Record";
  int value = 0;
};
// This and from_json must stay in the same namespace as Record, because the JSON library finds
// them by argument-dependent lookup.
void to_json(nlohmann::json& j, const Record& r) { j = nlohmann::json{{"value", r.value}}; }
// Throws when "value" is absent or is not a number, so a damaged text does not quietly read as 0.
void from_json(const nlohmann::json& j, Record& r) { r.value = j.at("value").get<int>(); }

// A presenter that notes its hooks under its name.
template <int Prio>
class Noting : public SPresenter {
 public:
  // logTag is inherited, so it is assigned in the body; an initializer list cannot name a member
  // of a base class.
  explicit Noting(std::string n) { logTag = std::move(n); }
  int Priority() const override { return Prio; }
  void OnAwake() override { Note(logTag + ".awake"); }
  void OnInit() override { Note(logTag + ".init"); }
  void OnEnter() override { Note(logTag + ".enter"); }
  void Update(double) override { Note(logTag + ".update"); }
  void OnSecondTick() override { Note(logTag + ".second"); }
  void OnNewDay() override { Note(logTag + ".newday"); }
  // Puts the number into the entry, as in "high.offline11", so the log shows which value was
  // passed on as well as who received it.
  void OnOfflineTimeTick(std::int64_t t) override { Note(logTag + ".offline" + std::to_string(t)); }
  void OnEnterMainScene() override { Note(logTag + ".entermain"); }
};
// Shares priority 0 with LowSecond, which makes the order among equals visible. They are separate
// types because the player keeps one presenter for each type.
struct LowFirst : Noting<0> {
  LowFirst() : Noting("low") {}
};
struct High : Noting<5> {
  High() : Noting("high") {}
};
struct LowSecond : Noting<0> {
  LowSecond() : Noting("low2") {}
};
// The highest priority of the four would put it first in each pass, so a broken presenter that was
// kept by mistake would show at the head of the log.
struct Broken : Noting<9> {
  Broken() : Noting("broken") { throw std::runtime_error("cannot build"); }
};
// A presenter with its own dispatcher, which RemoveAllListener reaches.
class WithListener : public SPresenter {
 public:
  void OnInit() override {}
  // Hands out the address of a member, so the pointer is valid just as long as this presenter
  // lives.
  ISRemoveAbleContainer* listener() override { return &events; }
  SEventDispatch<int> events;
};
// Left out of every catalog here, so it comes into being on first use. Its note in OnInit would
// reveal a start-up hook being run for it.
class Late : public Presenter<Late> {
 public:
  void OnInit() override { Note("late.init"); }
};

struct PlayerFixture : ::testing::Test {
  // The player receives plain pointers to the fixture's members and does not own them. They are
  // set before CheckInit, which already connects the clock.
  PlayerFixture() {
    gLog = &log;
    player.SetPrefs(&prefs);
    player.SetDateManager(&date);
  }
  ~PlayerFixture() override { gLog = nullptr; }

  // The catalog is registered out of priority order on purpose: low, high, broken, low2 must come
  // out as high, low, low2. Hooks a test wants to see at start-up have to be set before this call,
  // since CheckInit runs them.
  void Start() {
    player.SetPresenterCatalog([](TypeRegistry<SPresenter>& r) {
      r.Register<LowFirst>("LowFirst");
      r.Register<High>("High");
      r.Register<Broken>("Broken");
      r.Register<LowSecond>("LowSecond");
    });
    player.CheckInit(world);
  }

  std::vector<std::string> log;
  platform::MemorySettingsStore store;
  platform::Random random{1};
  platform::ManualWallClock wall;
  // Takes the addresses of random, wall and store, so those three must be declared above it and
  // outlive it.
  platform::World world{platform::WorldServices{&random, &wall, &store}};
  NotingPrefs prefs{store};
  FakeDate date;
  // Declared last and so destroyed first, while the world, prefs and clock it was given still
  // exist.
  SPlayer player;
};

TEST_F(PlayerFixture, CheckInitRunsItsStepsInOrderOnce) {
  player.hooks.nativeGameInit = [] { Note("native.init"); };
  player.hooks.keepScreenAwake = [] { Note("screen.awake"); };
  player.hooks.configureUi = [] { Note("ui.configure"); };
  player.hooks.createMainThreadQueue = [] { Note("bridge.queue"); };
  player.hooks.populatePlayerObject = [](platform::GameObject& o) { Note("object." + o.Name()); };
  // Starts from a rate other than 60, so the check below proves that start-up changes it.
  world.SetTargetFrameRate(30);
  // Must be open before Start, because the presenter that fails to build is reported while
  // CheckInit runs.
  platform::LogCapture capture(platform::LogLevel::Error);
  Start();
  // Each hook goes through all presenters before the next hook begins, so in OnInit a presenter
  // can count on the others having had OnAwake. The server time is asked for last, after every
  // OnEnter.
  const std::vector<std::string> expected = {
      "native.init", "screen.awake", "ui.configure", "bridge.queue", "date.CheckInit", "date.Connect",
      "object.SPlayer",
      // Descending priority, registration order among equals; the one that failed to build is left out.
      "high.awake", "low.awake", "low2.awake", "high.init", "low.init", "low2.init", "high.enter", "low.enter",
      "low2.enter", "date.SendGetTimeRequest"};
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(capture.Contains("Broken"));
  EXPECT_TRUE(player.isInitValid());
  EXPECT_TRUE(player.isInitAllPresenter());
  EXPECT_EQ(world.TargetFrameRate(), 60);
  EXPECT_TRUE(player.dataManager().isInit());

  // The persistent object survives scene loads.
  world.RegisterScene("Other", [](platform::World&) {});
  world.LoadScene("Other");
  ASSERT_NE(world.Find("SPlayer"), nullptr);
  EXPECT_TRUE(player.component().IsAlive());

  log.clear();
  // A repeated call must leave no entry at all: no hook, presenter or clock call runs a second
  // time.
  player.CheckInit(world);
  EXPECT_TRUE(log.empty());
}

TEST_F(PlayerFixture, FrameRunsItsStagesInOrder) {
  Start();
  player.timer.SetTimer(1.0, [] { Note("timer"); }, "t");
  player.AddUpdate([] { Note("update-callback"); });
  // Its address identifies the owner of the listeners; the value is not used. The other tests use
  // local integers the same way.
  int key = 0;
  player.listener.OnUpdate(&key, [] { Note("OnUpdate"); });
  player.listener.OnSecondTick(&key, [] { Note("OnSecondTick"); });
  auto& option = player.dataManager().GetOption<Record>();
  option.data.value = 3;
  // Marked before the log is cleared, so the write and the save have to come from the frame
  // stepped below.
  option.SetDirty(true);
  log.clear();

  world.Step(1.0);  // one frame of a whole second: every stage has work
  const std::vector<std::string> expected = {
      "timer", "update-callback", "OnUpdate", "high.update", "low.update", "low2.update", "date.Update",
      "high.second", "low.second", "low2.second", "OnSecondTick", "prefs.write", "prefs.save"};
  EXPECT_EQ(log, expected);

  // Before start-up the frame does nothing.
  SPlayer idle;
  log.clear();
  // This player was never passed to CheckInit and has no fakes, so Update has to return before it
  // touches any of them.
  idle.Update(1.0);
  EXPECT_TRUE(log.empty());
}

TEST_F(PlayerFixture, SecondTicksAreOnePerFrameWithoutCatchingUpAfterAStall) {
  Start();
  int ticks = 0;
  int key = 0;
  player.listener.OnSecondTick(&key, [&ticks] { ++ticks; });
  platform::FrameLoop loop(world);
  // At the target rate of 60, 59 frames come to about 0.983 s, just short of a tick. The next two
  // reach 61 frames rather than exactly 60, so rounding in the sum of sixtieths cannot decide the
  // result.
  loop.RunFrames(59);
  EXPECT_EQ(ticks, 0);
  loop.RunFrames(2);
  EXPECT_EQ(ticks, 1);

  // A 3.5 s frame: one tick, and the remainder stays below a second.
  ticks = 0;
  world.Step(3.5);
  EXPECT_EQ(ticks, 1);
  EXPECT_LT(player.secondTickInterval(), 1.0);
  // Checks that the whole seconds left from the stall were dropped. Had about 2.5 s been kept,
  // each of these two frames would tick as well and the count would be 3.
  loop.RunFrames(2);
  EXPECT_EQ(ticks, 1);
}

TEST_F(PlayerFixture, RunningChangeIsEmittedOnlyWhenTheStateChanges) {
  int key = 0;
  int changes = 0;
  player.listener.OnRunningChange(&key, [&changes] { ++changes; });
  struct Step {
    const char* what;
    std::function<void(SPlayer&)> op;
    bool running;
    // A running total since the start of the test, not the changes made by this one step.
    int changes;
  };
  // The rows act on the same player in turn, so their order matters. A pause count above zero, the
  // other switch, or the running switch being off is each enough to stop the game. Resuming with
  // the other switch still on brings the count to 0 but leaves the game stopped at 3 changes;
  // turning that switch off then gives the fourth.
  const std::vector<Step> steps = {
      {"pause", [](SPlayer& p) { p.AddPauseGame(); }, false, 1},
      {"pause again", [](SPlayer& p) { p.AddPauseGame(); }, false, 1},
      {"one resume of two", [](SPlayer& p) { p.CostPauseGame(); }, false, 1},
      {"last resume", [](SPlayer& p) { p.CostPauseGame(); }, true, 2},
      {"unmatched resume", [](SPlayer& p) { p.CostPauseGame(); }, true, 2},
      {"pause after it", [](SPlayer& p) { p.AddPauseGame(); }, false, 3},
      {"other switch while paused", [](SPlayer& p) { p.SetPauseGameOtherTag(true); }, false, 3},
      {"resume, other switch still on", [](SPlayer& p) { p.CostPauseGame(); }, false, 3},
      {"other switch off", [](SPlayer& p) { p.SetPauseGameOtherTag(false); }, true, 4},
      {"running switch on again", [](SPlayer& p) { p.SetRunning(true); }, true, 4},
      {"running switch off", [](SPlayer& p) { p.SetRunning(false); }, false, 5},
  };
  platform::LogCapture capture(platform::LogLevel::Warning);
  for (const auto& s : steps) {
    s.op(player);
    EXPECT_EQ(player.isRunning(), s.running) << s.what;
    EXPECT_EQ(changes, s.changes) << s.what;
  }
  // An unmatched resume must not take the count below zero. At -1, the pause that follows would
  // only bring it back to 0 and the game would keep running.
  EXPECT_GE(player.pauseGameCount(), 0);
  EXPECT_TRUE(capture.Contains("CostPauseGame"));
}

TEST_F(PlayerFixture, PresentersByTypeAndLateCreation) {
  Start();
  EXPECT_TRUE(player.HasPresenter<High>());
  EXPECT_FALSE(player.HasPresenter<Broken>());
  // Compares addresses: the lookup by type gives the very object in the list, and High leads it as
  // the highest priority that could be built.
  EXPECT_EQ(&player.GetPresenter<High>(), player.Presenters().front());

  log.clear();
  Late& late = Late::Instance();
  EXPECT_TRUE(log.empty()) << "a late presenter gets no start-up hooks of its own";
  EXPECT_EQ(&Late::Instance(), &late);
  // Three from the catalog, since Broken failed, plus Late, which the first Instance call added to
  // this player.
  EXPECT_EQ(player.Presenters().size(), 4u);
  // A second presenter of a type already present is dropped.
  EXPECT_EQ(&player.AddPresenter(std::make_unique<Late>()), &late);
  EXPECT_EQ(player.Presenters().size(), 4u);

  log.clear();
  player.OnEnterMainScene();
  EXPECT_TRUE(player.IsEnterMainScene());
  // Late is in the list too but leaves no entry, as OnInit is the one hook it overrides.
  EXPECT_EQ(log, (std::vector<std::string>{"high.entermain", "low.entermain", "low2.entermain"}));
}

TEST_F(PlayerFixture, PresenterAddedDuringAPassJoinsAfterIt) {
  class Adder : public SPresenter {
   public:
    void OnInit() override {}
    void Update(double) override {
      Note("adder.update");
      // Goes through the static instance, which has to be the fixture's player, and adds to the
      // presenter list while the player is walking it.
      SPlayer::instance().GetPresenter<Late>();
    }
  };
  player.SetPresenterCatalog([](TypeRegistry<SPresenter>& r) { r.Register<Adder>("Adder"); });
  player.CheckInit(world);
  log.clear();
  // The step stays below one second, so no second-tick entries mix into the log.
  player.Update(0.1);
  EXPECT_EQ(player.Presenters().size(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"adder.update", "date.Update"}));
}

TEST_F(PlayerFixture, PerFrameCallbacksByHandle) {
  Start();
  int a = 0, b = 0;
  SPlayer::UpdateId ida = player.AddUpdate([&a] { ++a; });
  // Passing the earlier handle replaces that callback. If both copies stayed, two frames would
  // bring a to 4 instead of 2.
  ida = player.AddUpdate([&a] { ++a; }, ida);  // adding again keeps one copy
  SPlayer::UpdateId idb = 0;
  // Captures idb by reference because the handle is known only once AddUpdate has returned; by the
  // first frame it holds the real value.
  idb = player.AddUpdate([&] {
    ++b;
    player.RemoveUpdate(idb);  // removes itself while it runs
  });
  player.Update(0.01);
  player.Update(0.01);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  player.RemoveUpdate(ida);
  player.Update(0.01);
  EXPECT_EQ(a, 2);
}

TEST_F(PlayerFixture, ListenersInitFinishAndRemovalOfAnOwnerEverywhere) {
  player.SetPresenterCatalog([](TypeRegistry<SPresenter>& r) { r.Register<WithListener>("WithListener"); });
  player.CheckInit(world);
  SEventDispatch<int> service;
  // This dispatcher belongs to no presenter, so the player has to be told of it before
  // RemoveAllListener can reach it.
  player.AddListenerContainer(&service);
  int owner = 0;
  int calls = 0;
  auto count = [&calls] { ++calls; };
  player.listener.OnGameInitFinish(&owner, count);
  player.listener.OnNewDay(&owner, count);
  player.GetPresenter<WithListener>().events.Add(&owner, 0, count);
  service.Add(&owner, 0, count);
  EXPECT_EQ(calls, 0);
  player.OnGameInitFinish();
  EXPECT_EQ(calls, 1);
  // After the finish, registering runs the callback at once and registers nothing.
  player.listener.OnGameInitFinish(&owner, count);
  EXPECT_EQ(calls, 2);
  // The first registration is still held after the finish, and the second, which ran at once, was
  // not added to it.
  EXPECT_EQ(player.listener.items.Count(SPlayer::EventType::OnGameInitFinish), 1);

  // One call clears the owner from the player's own events, the presenter's dispatcher and the
  // added service. The three emits that follow would otherwise raise calls from 2 to 5.
  player.RemoveAllListener(&owner);
  player.OnNewDay();
  player.GetPresenter<WithListener>().events.EmitEvent(0);
  service.EmitEvent(0);
  EXPECT_EQ(calls, 2);
}

TEST_F(PlayerFixture, TimeComesFromTheDateManager) {
  Start();
  log.clear();
  // Network time from the native layer, in milliseconds.
  player.hooks.nativeNetworkTimeMillis = [] { return std::optional<std::int64_t>(1'700'000'123'999); };
  date.requestTime();
  player.hooks.nativeNetworkTimeMillis = [] { return std::optional<std::int64_t>(); };
  player.RequestServerTime();
  player.useNetworkTime = false;
  player.RequestServerTime();
  // 1,700,000,123,999 ms is cut to 1,700,000,123 s, not rounded up. Three requests leave two
  // responses, and a response of 0 carries no time.
  EXPECT_EQ(date.responses, (std::vector<std::int64_t>{1'700'000'123, 0}));

  date.offline = 10;
  date.timeUpdate(1'700'000'200);
  EXPECT_EQ(player.curTime(), 1'700'000'200);
  // Having received a time is not enough; the answer follows the clock's own requestTimeOk.
  EXPECT_FALSE(player.isTimeOk());
  date.ok = true;
  EXPECT_TRUE(player.isTimeOk());
  date.offline = 11;
  date.timeUpdate(1'700'000'300);
  date.newDay();
  // There is no entry for the first update: with ok still false, it set curTime but no presenter
  // was told of offline time 10. The update made once ok was true reached all three with 11.
  EXPECT_EQ(log, (std::vector<std::string>{"high.offline11", "low.offline11", "low2.offline11", "high.newday",
                                           "low.newday", "low2.newday"}));
  EXPECT_EQ(player.totalPlayTime(), 42.0);
  EXPECT_EQ(player.countdownNewDay(), 7);
}

TEST_F(PlayerFixture, ForegroundAndQuitReachTheOptionsAndTheClock) {
  Start();
  auto& option = player.dataManager().GetOption<Record>();
  option.data.value = 5;
  option.SetDirty();
  log.clear();
  world.SendApplicationPause(true);
  EXPECT_TRUE(log.empty()) << "going to the background does nothing";
  world.SendApplicationPause(false);
  // Returning to the foreground makes the option due but does not write it yet, so the clock call
  // is the sole entry.
  EXPECT_EQ(log, (std::vector<std::string>{"date.EnterForeground"}));
  EXPECT_EQ(option.savePassTime, option.saveInterval) << "due on the next frame";

  option.SetDirty();
  log.clear();
  // No frame runs between marking the option dirty and quitting, so the write has to happen inside
  // the quit call itself.
  world.SendApplicationQuit();
  EXPECT_EQ(log, (std::vector<std::string>{"prefs.write", "prefs.save"})) << "saved and flushed at once";
  EXPECT_FALSE(option.isDirty);
}

}  // namespace
}  // namespace dd::framework
