// The world's per-phase lists: Update and LateUpdate reach exactly the live components that have
// them, in depth-first tree order, through every change of the tree (adds, destruction,
// activation, re-parenting, persistence), and routines run wherever a runner holds one.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/wall_clock.h"

using namespace dd::platform;

namespace {

std::vector<std::string> gLog;

// Notes its tag on Update (and with `late`, on LateUpdate); runs `onUpdate` once if set.
class Tagged : public Component {
 public:
  explicit Tagged(std::string tag, bool late = false) : tag_(std::move(tag)), late_(late) {}
  std::function<void()> onUpdate;

 protected:
  void Update() override {
    gLog.push_back(tag_);
    if (auto f = std::move(onUpdate)) {
      onUpdate = nullptr;
      f();
    }
  }
  void LateUpdate() override {
    if (late_) gLog.push_back(tag_ + ".late");
  }

 private:
  std::string tag_;
  bool late_;
};

// A component without Update or LateUpdate.
class Quiet : public Component {
 public:
  int starts = 0;

 protected:
  void Start() override { ++starts; }
};

Routine NoteEachFrame(std::string tag, int frames) {
  for (int i = 0; i < frames; ++i) {
    gLog.push_back(tag);
    co_await NextFrame{};
  }
}

struct PhaseFixture : ::testing::Test {
  PhaseFixture() { gLog.clear(); }
  std::vector<std::string> Frame() {
    gLog.clear();
    loop.RunFrames(1);
    return gLog;
  }
  GameObject& Make(const std::string& tag, GameObject* parent = nullptr) {
    GameObject& o = world.CreateObject(tag, parent);
    o.AddComponent<Quiet>();
    comps[tag] = &o.AddComponent<Tagged>(tag);
    return o;
  }
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  FrameLoop loop{world};
  std::map<std::string, Tagged*> comps;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(PhaseFixture, UpdatesFollowTheTreeThroughEveryChange) {
  GameObject& a = Make("a");
  GameObject& b = Make("b", &a);
  Make("c", &b);
  GameObject& d = Make("d", &a);
  GameObject& e = Make("e");
  EXPECT_EQ(Frame(), (Log{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(Frame(), (Log{"a", "b", "c", "d", "e"}));

  e.SetParent(&b);  // after c among b's children
  EXPECT_EQ(Frame(), (Log{"a", "b", "c", "e", "d"}));
  b.SetActive(false);
  EXPECT_EQ(Frame(), (Log{"a", "d"}));
  b.SetActive(true);
  EXPECT_EQ(Frame(), (Log{"a", "b", "c", "e", "d"}));

  // Changes made by an update: an object destroyed before its turn is skipped at once; one
  // created (or deactivated then re-activated) takes its tree place from the next frame.
  comps["a"]->onUpdate = [&] {
    world.Destroy(d);
    Make("f", &a);
    b.SetActive(false);
    b.SetActive(true);
  };
  EXPECT_EQ(Frame(), (Log{"a", "b", "c", "e"}));
  EXPECT_EQ(Frame(), (Log{"a", "b", "c", "e", "f"}));

  // A persistent object comes first; a destroyed component goes, its object stays.
  GameObject& g = Make("g");
  world.DontDestroyOnLoad(g);
  world.Destroy(*comps["c"]);
  EXPECT_EQ(Frame(), (Log{"g", "a", "b", "e", "f"}));
}

TEST_F(PhaseFixture, EnabledIsReadWhenTheFrameBegins) {
  Make("a");
  Make("b");
  loop.RunFrames(1);
  comps["b"]->enabled = false;
  EXPECT_EQ(Frame(), (Log{"a"}));
  // Enabled again by an earlier update: from the next frame on, as a frame's set is fixed.
  comps["a"]->onUpdate = [&] { comps["b"]->enabled = true; };
  EXPECT_EQ(Frame(), (Log{"a"}));
  EXPECT_EQ(Frame(), (Log{"a", "b"}));
  // Disabled by an earlier update: skipped at once.
  comps["a"]->onUpdate = [&] { comps["b"]->enabled = false; };
  EXPECT_EQ(Frame(), (Log{"a"}));
}

TEST_F(PhaseFixture, LateUpdatesFollowRoutinesAndQuietComponentsStillStart) {
  GameObject& a = world.CreateObject("a");
  a.AddComponent<Tagged>("a", true);
  Quiet& quiet = world.CreateObject("q").AddComponent<Quiet>();
  GameObject& b = world.CreateObject("b");
  b.AddComponent<Tagged>("b", true);
  loop.RunFrames(1);
  EXPECT_EQ(quiet.starts, 1);
  // A routine started between frames on a component that has no update, after steady frames.
  loop.RunFrames(5);
  quiet.StartRoutine(NoteEachFrame("q.routine", 3));
  EXPECT_EQ(gLog.back(), "q.routine");  // ran to its first wait at once
  EXPECT_EQ(Frame(), (Log{"a", "b", "q.routine", "a.late", "b.late"}));
  EXPECT_EQ(Frame(), (Log{"a", "b", "q.routine", "a.late", "b.late"}));
  EXPECT_EQ(Frame(), (Log{"a", "b", "a.late", "b.late"}));
  // Started by an update on a component later in the tree: it waits for the next frame.
  Tagged& first = *a.GetComponent<Tagged>();
  first.onUpdate = [&] { b.GetComponent<Tagged>()->StartRoutine(NoteEachFrame("b.routine", 2)); };
  EXPECT_EQ(Frame(), (Log{"a", "b.routine", "b", "a.late", "b.late"}));
  EXPECT_EQ(Frame(), (Log{"a", "b", "b.routine", "a.late", "b.late"}));
  EXPECT_EQ(quiet.starts, 1);
}

namespace {
// A class without an Update of its own, derived by one that has it.
class LoudQuiet : public Quiet {
 public:
  int updates = 0;

 protected:
  void Update() override { ++updates; }
};
}  // namespace

TEST_F(PhaseFixture, AClassFoundWithoutUpdateLeavesItsSubclassesAlone) {
  GameObject& pooled = world.CreateObject("pooled");
  pooled.AddComponent<Quiet>();
  pooled.SetActive(false);
  world.CreateObject("q").AddComponent<Quiet>();
  loop.RunFrames(2);  // Quiet is now known to have no Update
  LoudQuiet& loud = world.CreateObject("loud").AddComponent<LoudQuiet>();
  pooled.SetActive(true);
  Quiet& late = world.CreateObject("late").AddComponent<Quiet>();
  loop.RunFrames(3);
  EXPECT_EQ(loud.updates, 3);
  EXPECT_EQ(pooled.GetComponent<Quiet>()->starts, 1);  // started once it was switched on
  EXPECT_EQ(late.starts, 1);
}
