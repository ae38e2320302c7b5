// Scene objects: lifecycle hooks, deferred destruction, handles, scene loads, the frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"
#include "platform/wall_clock.h"

using namespace dd::platform;

namespace {

// Where the hooks below write their notes. It points at the running fixture's list and is null
// outside a fixture's life, when Note drops what it is given.
std::vector<std::string>* gEvents = nullptr;
void Note(std::string e) {
  if (gEvents) gEvents->push_back(std::move(e));
}

// Records the order of lifecycle hooks as "tag.hook" strings. Updates are only counted, so the
// number of frames run does not change the expected event lists.
class Hooks : public Component {
 public:
  explicit Hooks(std::string tag) : tag_(std::move(tag)) {}
  void Awake() override { Note(tag_ + ".awake"); }
  void Start() override { Note(tag_ + ".start"); }
  void Update() override { ++updates; }
  void OnDestroy() override { Note(tag_ + ".destroy"); }
  void OnApplicationQuit() override { Note(tag_ + ".quit"); }
  int updates = 0;

 private:
  std::string tag_;
};

struct SceneFixture : ::testing::Test {
  SceneFixture() { gEvents = &events; }
  // This body runs before the members are destroyed, so a hook called while the World is torn down
  // finds null and records nothing.
  ~SceneFixture() override { gEvents = nullptr; }
  std::vector<std::string> events;
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  FrameLoop loop{world};
};

}  // namespace

TEST_F(SceneFixture, HooksRunInOrderAndDestructionIsDeferred) {
  auto& obj = world.CreateObject("a");
  auto& h = obj.AddComponent<Hooks>("a");
  // Awake has already run inside AddComponent, since the object is active. Start waits for the
  // first frame and shares it with the first Update, so three frames give three updates.
  EXPECT_EQ(events, std::vector<std::string>{"a.awake"});
  loop.RunFrames(3);
  EXPECT_EQ(h.updates, 3);
  EXPECT_EQ(events, (std::vector<std::string>{"a.awake", "a.start"}));

  // Destroying during a frame: handles read as gone at once, the object leaves at frame end.
  class Killer : public Component {
   public:
    Handle<GameObject> target;
    bool sawGone = false;
    void Update() override {
      // Once the target is destroyed its handle yields null, so a later frame would neither
      // destroy it again nor overwrite sawGone.
      if (auto* t = target.Get()) {
        world().Destroy(*t);
        sawGone = !target.IsAlive();
      }
    }
  };
  auto& killer = world.CreateObject("k").AddComponent<Killer>();
  killer.target = obj.GetHandle();
  Handle<Hooks> hh = obj.GetComponentHandle<Hooks>();
  loop.RunFrames(1);
  EXPECT_TRUE(killer.sawGone);
  EXPECT_FALSE(hh.IsAlive());
  EXPECT_EQ(events.back(), "a.destroy");
  EXPECT_EQ(world.Find("a"), nullptr);
}

TEST_F(SceneFixture, InactiveObjectsSkipUpdatesAndAwakeLate) {
  auto& parent = world.CreateObject("p");
  auto& child = world.CreateObject("c", &parent);
  parent.SetActive(false);
  // The child is active itself, but its parent is not, and the state of the whole chain decides.
  // Awake is therefore held back until the parent is switched on.
  auto& h = child.AddComponent<Hooks>("c");
  loop.RunFrames(2);
  EXPECT_TRUE(events.empty()) << "no Awake until the object is active in the hierarchy";
  // Find sees only objects active in the hierarchy, while FindAny also returns inactive ones.
  EXPECT_EQ(world.Find("c"), nullptr);
  EXPECT_EQ(world.FindAny("c"), &child);
  parent.SetActive(true);
  loop.RunFrames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"c.awake", "c.start"}));
  // Only the two frames after activation count; the two inactive ones are not made up for.
  EXPECT_EQ(h.updates, 2);
}

TEST_F(SceneFixture, SceneReloadKeepsPersistentObjects) {
  int builds = 0;
  world.RegisterScene("Game", [&builds](World& w) {
    ++builds;
    w.CreateObject("Hub").AddComponent<Hooks>("hub");
  });
  // Outside a frame the load takes effect before the call returns, so Hub can be looked up right
  // below.
  ASSERT_TRUE(world.LoadScene("Game"));
  auto& keeper = world.CreateObject("Keeper");
  keeper.AddComponent<Hooks>("keeper");
  world.DontDestroyOnLoad(keeper);
  Handle<GameObject> oldHub = world.Find("Hub")->GetHandle();

  class Reloader : public Component {
   public:
    void Update() override {
      if (!done) world().LoadScene("Game");
      // Written after the load was requested from this component's own Update, so the component
      // has to outlive that call. The rebuilt Hub carries no Reloader, so the reload does not
      // repeat.
      done = true;
    }
    bool done = false;
  };
  world.Find("Hub")->AddComponent<Reloader>();
  loop.RunFrames(1);
  // One build from the direct load and one from the reload. The old Hub's handle is dead although
  // a new object has the same name.
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(oldHub.IsAlive());
  ASSERT_NE(world.Find("Hub"), nullptr);
  EXPECT_NE(world.Find("Keeper"), nullptr);
  EXPECT_EQ(world.ActiveSceneName(), "Game");
  EXPECT_FALSE(world.LoadScene("Nope"));

  events.clear();
  world.SendApplicationQuit();
  // The persistent object is told first, ahead of the scene's own, though Hub was created before
  // it.
  EXPECT_EQ(events, (std::vector<std::string>{"keeper.quit", "hub.quit"}));
}

TEST_F(SceneFixture, SearchesByNameFollowEveryChangeOfTheTree) {
  // Each search is asked before and after the change, so that a kept answer is tested.
  auto& a = world.CreateObject("a");
  auto& inner = world.CreateObject("x", &a);
  EXPECT_EQ(world.Find("x"), &inner);
  EXPECT_EQ(world.Find("y"), nullptr);
  auto& later = world.CreateObject("y");
  EXPECT_EQ(world.Find("y"), &later) << "an object created after a search that found nothing";

  a.SetActive(false);
  EXPECT_EQ(world.Find("x"), nullptr) << "under an inactive parent";
  EXPECT_EQ(world.FindAny("x"), &inner);
  auto& outer = world.CreateObject("x");
  // The first "x" is still hidden under its inactive parent, so the search goes on to the second.
  EXPECT_EQ(world.Find("x"), &outer);
  a.SetActive(true);
  EXPECT_EQ(world.Find("x"), &inner) << "depth first: the first root's child comes first";

  inner.SetName("z");
  EXPECT_EQ(world.Find("x"), &outer) << "renamed away";
  EXPECT_EQ(world.FindAny("z"), &inner);
  outer.SetParent(&later);
  EXPECT_EQ(world.Find("x"), &outer);
  inner.SetName("x");
  world.Destroy(outer);
  EXPECT_EQ(world.Find("x"), &inner) << "a destroyed object is not found";
  world.Destroy(a);
  // Destroying a takes its child along, so neither name is found, even by the search that includes
  // inactive objects.
  EXPECT_EQ(world.FindAny("x"), nullptr);
  EXPECT_EQ(world.FindAny("a"), nullptr);

  world.RegisterScene("S", [](World& w) { w.CreateObject("a"); });
  EXPECT_EQ(world.FindAny("y"), &later);
  ASSERT_TRUE(world.LoadScene("S"));
  EXPECT_EQ(world.FindAny("y"), nullptr) << "gone with the scene";
  ASSERT_NE(world.FindAny("a"), nullptr);
  // The new scene's "a" exists but has no Hooks: a missing component gives null just as a missing
  // object does.
  EXPECT_EQ(world.FindComponent<Hooks>("a"), nullptr);
}

TEST_F(SceneFixture, PositionsFollowTheParent) {
  auto& parent = world.CreateObject("p");
  auto& child = world.CreateObject("c", &parent);
  parent.localPosition = {1, 2, 0};
  child.localPosition = {3, 4, 0};
  EXPECT_EQ(child.WorldPosition(), (Vec3{4, 6, 0}));
  child.SetParent(nullptr);
  // Detaching turns the local position into (4, 6, 0). Attaching again subtracts the parent's (1,
  // 2, 0), which brings back (3, 4, 0).
  EXPECT_EQ(child.WorldPosition(), (Vec3{4, 6, 0})) << "reparenting keeps the world position";
  EXPECT_EQ(parent.FindChild("c"), nullptr);
  child.SetParent(&parent);
  EXPECT_EQ(parent.FindChild("c"), &child);
  EXPECT_EQ(child.localPosition, (Vec3{3, 4, 0}));
}

TEST_F(SceneFixture, FrameLoopUsesFixedStepsWhateverTheDisplayRate) {
  // A 144 Hz display and a 30 Hz display both run 60 logic steps per real second.
  for (double hz : {144.0, 30.0, 60.0}) {
    World w{WorldServices{&random, &wall, nullptr}};
    FrameLoop l{w};
    // Feeds one second in display-sized slices: at 144 Hz a call brings less than half a step, at
    // 30 Hz two steps. The remainder carries over between calls, and rounding may leave the last
    // step just short, hence the tolerance of one.
    for (int i = 0; i < static_cast<int>(hz); ++i) l.Advance(1.0 / hz);
    EXPECT_NEAR(static_cast<double>(l.StepsRun()), 60.0, 1.0) << hz;
    EXPECT_NEAR(w.Time().unscaledTime, 1.0, 1.0 / 60.0 + 1e-9) << hz;
  }
  // A long stall catches up only a bounded amount.
  World w{WorldServices{&random, &wall, nullptr}};
  FrameLoop l{w};
  // An hour would be 216000 steps at 60 per second; the cap of 15 allows a quarter of a second.
  EXPECT_EQ(l.Advance(3600.0), 15);
}

TEST_F(SceneFixture, WidgetsClickSlideAndToggle) {
  auto& panel = ui::CreateWidget<ui::Panel>(world, "Popup");
  auto& btn = ui::CreateWidget<ui::Button>(world, "OkBtn", &panel.gameObject());
  int clicks = 0;
  btn.onClick.Add([&clicks] { ++clicks; });
  EXPECT_TRUE(btn.Click());
  panel.SetVisible(false);
  EXPECT_FALSE(btn.Click()) << "a hidden button takes no click";
  panel.SetVisible(true);
  btn.interactable = false;
  EXPECT_FALSE(btn.Click());
  // Only the first click ran the callback; the hidden and the non-interactable attempts did not
  // reach it.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ui::FindWidget<ui::Button>(world, "OkBtn"), &btn);

  auto& slider = ui::CreateWidget<ui::Slider>(world, "Vol");
  std::vector<float> seen;
  slider.onValueChanged.Add([&seen](float v) { seen.push_back(v); });
  slider.SetValue(0.5f);
  // Clamped to 1, and the event carries the clamped value. The next call compares equal to it and
  // so stays silent.
  slider.SetValue(7.0f);
  slider.SetValue(1.0f);  // unchanged: no event
  slider.SetValueWithoutNotify(0.2f);
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_FLOAT_EQ(slider.Value(), 0.2f);
}

TEST(RandomTest, SeededAndInRange) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    int x = a.Range(-5, 7);
    EXPECT_EQ(x, b.Range(-5, 7));
    EXPECT_GE(x, -5);
    EXPECT_LT(x, 7);
    differs |= x != c.Range(-5, 7);
    float f = a.Value();
    EXPECT_EQ(f, b.Value());
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
    float g = a.Range(2.0f, 3.0f);
    // The result is dropped; the draw keeps b in step with a, or the next round's comparison would
    // fail.
    b.Range(2.0f, 3.0f);
    EXPECT_GE(g, 2.0f);
    EXPECT_LT(g, 3.0f);
  }
  EXPECT_TRUE(differs);
  // An empty or reversed range gives its lower bound instead of failing.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(5, 1), 5);
  // Every value of a small range shows up, roughly evenly.
  int counts[4] = {};
  // The upper bound is exclusive, so the index stays within 0 to 3.
  for (int i = 0; i < 4000; ++i) counts[a.Range(0, 4)]++;
  // The expected spread is about 27 around 1000, so 150 leaves wide room, and the fixed seed makes
  // the outcome repeatable.
  for (int n : counts) EXPECT_NEAR(n, 1000, 150);
}
