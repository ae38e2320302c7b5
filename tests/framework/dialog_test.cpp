// Dialogs on the UI toolkit: open and close order, one dialog per class, the running state,
// animations and the modal layer on real time, the wait list, throttled buttons, arguments,
// named-child trees over re-created list items, overlay layers, the scene helpers, the layout
// helpers and the package loader's connection to the toolkit.
#include "framework/dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/dialog_sample.h"
#include "framework/dialog_widgets.h"
#include "framework/load_manager.h"
#include "framework/player.h"
#include "platform/frame_loop.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/ui/layout.h"
#include "platform/ui/package.h"
#include "platform/ui/ui_root.h"
#include "platform/wall_clock.h"

namespace dd::framework {
namespace {

namespace ui = platform::ui;
using platform::GameObject;

// The assets folder is a sibling of the test data folder, hence the step up. The tests load the
// real packages from it, so sizes, texts and child names expected below must match those files.
const std::filesystem::path kAssets = std::filesystem::path(DD_TEST_DATA_DIR) / "../assets";

// Points at the log of the running fixture and is null outside one. Dialogs are created by the
// manager and have no link to the fixture, so their notes travel through this global.
std::vector<std::string>* gLog = nullptr;
void Note(const std::string& s) {
  if (gLog) gLog->push_back(s);
}

// Notes every step of its life; shows the shared message box.
template <typename Self>
class NotingDialog : public SDialogX<Self> {
 protected:
  // Names the class given as the template argument, so each dialog class signs its notes with its
  // own name.
  std::string Me() const { return SimpleClassName(typeid(Self)); }
  // Notes the first argument if it is a string and "?" otherwise: OpenDialog() without arguments
  // gives "AlphaDialog.InitData ?".
  void InitData(const DialogArgs& args) override {
    Note(Me() + ".InitData " + SDialog::TryGetArgs<std::string>(args, 0, "?"));
  }
  void OnInit() override {
    Note(Me() + ".OnInit");
    // The base depends on Self, so the call needs this-> to be looked up when the template is
    // instantiated.
    this->SetContentWith("Common", "MessageBox");
  }
  void OnEnter() override { Note(Me() + ".OnEnter"); }
  void InitTouchListener() override { Note(Me() + ".InitTouchListener"); }
  void OnClose() override { Note(Me() + ".OnClose"); }
  void OnExit() override { Note(Me() + ".OnExit"); }
};
class AlphaDialog : public NotingDialog<AlphaDialog> {};
class BetaDialog : public NotingDialog<BetaDialog> {};
class GammaDialog : public NotingDialog<GammaDialog> {};
// Takes the whole root.
class FullDialog : public SDialogX<FullDialog> {
 protected:
  void OnInit() override { SetContentFullWith("Common", "MessageBox"); }
  void OnEnter() override {}
  void InitTouchListener() override {}
};

// A world with one UI root, a player and a manager, wired as the dialogs need them. Tests drive it
// by calling Run for time and Tap for input, then read the log or the dialog's state.
struct DialogFixture : ::testing::Test {
  DialogFixture() {
    gLog = &log;
    LoadManager::instance().SetAssetRoot(kAssets);
    // Has to come before the first dialog is opened, because OnInit builds its content from the
    // "Common" package.
    LoadManager::instance().ConnectToolkit();
    rootObj = &world.CreateObject("UIRoot");
    uiRoot = &rootObj->AddComponent<ui::UiRoot>();
    manager.SetRoot(*rootObj);
    player.CheckInit(world);
    // The listener is static and so outlives the fixture. The fixture's address is the key under
    // which both callbacks are removed again.
    SDialogManager::listener().OnDialogOpen(this, [](std::type_index t) { Note("open " + SimpleClassName(t)); });
    SDialogManager::listener().OnDialogClose(this, [](std::type_index t) { Note("close " + SimpleClassName(t)); });
  }
  // Removes the callbacks first, then cuts the log off, so whatever dialogs do while the members
  // are destroyed is no longer noted.
  ~DialogFixture() override {
    SDialogManager::listener().Remove(this);
    gLog = nullptr;
  }

  // Frames of real time; the player loop ticks the manager.
  void Run(double seconds) { loop.RunFrames(static_cast<int>(seconds * 60.0 + 0.5)); }
  bool Noted(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
  void Tap(ui::Vec2 p) {
    uiRoot->PointerDown(p);
    uiRoot->PointerUp(p);
  }

  // Members are destroyed from the bottom up: the manager goes before the player it points to, the
  // loop before the world, and the world before the three services it was given. The log goes
  // last. Keep this order when adding members.
  std::vector<std::string> log;
  platform::Random random{7};
  platform::ManualWallClock wall;
  platform::MemorySettingsStore store;
  platform::World world{platform::WorldServices{&random, &wall, &store}};
  platform::FrameLoop loop{world};
  SPlayer player;
  SDialogManager manager{&player};
  GameObject* rootObj = nullptr;
  ui::UiRoot* uiRoot = nullptr;
};

TEST_F(DialogFixture, OpenAndCloseRunTheirStepsInOrderOncePerInstance) {
  AlphaDialog* a = AlphaDialog::OpenDialog({std::string("hello")});
  ASSERT_NE(a, nullptr);
  // The arguments arrive before listeners hear of the opening, and the content is built only after
  // that, so InitData cannot rely on widgets.
  EXPECT_EQ(log, (std::vector<std::string>{"AlphaDialog.InitData hello", "open AlphaDialog", "AlphaDialog.OnInit",
                                           "AlphaDialog.OnEnter", "AlphaDialog.InitTouchListener"}));
  EXPECT_EQ(a->gameObject().Name(), "AlphaDialog");
  // The content is the "MessageBox" component, but its object is renamed to the dialog's class.
  EXPECT_EQ(a->contentPane()->Name(), "AlphaDialog");
  EXPECT_TRUE(AlphaDialog::isShowing());
  EXPECT_FALSE(player.isRunning()) << "the game stops while a dialog is open";

  log.clear();
  // The open instance is returned and the new arguments are dropped: "again" never reaches
  // InitData.
  EXPECT_EQ(AlphaDialog::OpenDialog({std::string("again")}), a) << "one dialog per class";
  EXPECT_TRUE(log.empty()) << "a second open of an open dialog runs nothing";

  BetaDialog* b = manager.OpenDialog<BetaDialog>();
  EXPECT_EQ(manager.dialogCount(), 2);
  int closeHandlers = 0;
  a->onClose().Add([&closeHandlers] { ++closeHandlers; });
  log.clear();
  manager.CloseDialog<AlphaDialog>();
  // OnExit is absent here because it belongs to the disposal after the hide animation, while
  // OnClose runs within the call.
  EXPECT_EQ(log, (std::vector<std::string>{"close AlphaDialog", "AlphaDialog.OnClose"}));
  EXPECT_FALSE(player.isRunning()) << "another dialog is still open";
  // The pointer is still good, since no frame has run and the hide animation has not ended.
  a->Close();
  EXPECT_EQ(closeHandlers, 1) << "closing twice runs the close handlers once";

  b->Close();
  EXPECT_TRUE(player.isRunning());
  EXPECT_FALSE(manager.hasAnyDialog());
  // Taken before time moves on: after the next Run both a and b dangle, and only the handle can
  // tell that the dialog is gone.
  platform::Handle<SDialog> old = a->HandleAs<SDialog>();
  log.clear();
  Run(0.5);  // the hide animation ends and disposes both
  EXPECT_FALSE(old.IsAlive());
  EXPECT_EQ(log, (std::vector<std::string>{"AlphaDialog.OnExit", "BetaDialog.OnExit"}));

  AlphaDialog* fresh = AlphaDialog::OpenDialog();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->isOpen()) << "a closed dialog is never reopened: a new one is made";
}

TEST_F(DialogFixture, AnimationsAndModalLayerRunOnRealTime) {
  world.SetTimeScale(0.0f);  // paused game: dialogs still animate
  SampleLoginDialog* d = OpenSampleDialog(world);
  ASSERT_NE(d, nullptr);
  ui::Panel* w = d->widget();
  EXPECT_EQ(w->rect.size, (ui::Vec2{480, 640})) << "centred at the content's designed size";
  EXPECT_EQ(w->rect.anchorMin, (ui::Vec2{0.5f, 0.5f}));
  // No frame has run yet, so these are the starting values of the show animation: scaled to
  // kShowScale and fully transparent.
  EXPECT_FLOAT_EQ(w->rect.scale.x, SDialog::kShowScale);
  EXPECT_FLOAT_EQ(w->alpha, 0.0f);
  EXPECT_FALSE(w->touchable) << "touchable only once shown";

  GameObject* layer = d->modalLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Name(), std::string(SDialog::kModalLayerName) + "." + d->gameObject().Name());
  EXPECT_EQ(layer->Parent(), rootObj);
  const auto& kids = rootObj->Children();
  // Guards the index below. The size is unsigned, so with a single child size() - 2 would wrap to
  // a huge number.
  ASSERT_GE(kids.size(), 2u);
  EXPECT_EQ(kids[kids.size() - 2].get(), layer) << "the layer lies right below the dialog";
  EXPECT_EQ(kids.back().get(), &d->gameObject());

  Run(0.5);
  EXPECT_FLOAT_EQ(w->rect.scale.x, 1.0f);
  EXPECT_FLOAT_EQ(w->alpha, 1.0f);
  EXPECT_TRUE(w->touchable);
  EXPECT_NEAR(layer->GetComponent<ui::Panel>()->alpha, 0.7f, 1e-5);
  EXPECT_EQ(d->names()["frame"]["title"].text(), "Account");

  // The tabs switch the forms through the controller.
  ASSERT_NE(d->names()["registerTab"].asButton(), nullptr);
  // Clicking the tab only changes the controller page. The visibility of the two groups follows
  // from the page.
  d->names()["registerTab"].asButton()->Click();
  EXPECT_TRUE(SWidgetExtend::IsControllerPage(d->contentPane(), "tab", "register"));
  EXPECT_TRUE(d->names()["registerGroup"].visible());
  EXPECT_FALSE(d->names()["loginGroup"].visible());

  // A tap outside the dialog lands on the modal layer, which closes the sample.
  platform::Handle<GameObject> layerHandle = layer->GetHandle();
  // The root's centre is at (270, 480), so the 480 by 640 dialog covers x 30 to 510 and y 160 to
  // 800. The point (4, 4) misses it.
  Tap({4, 4});
  EXPECT_FALSE(d->isOpen());
  EXPECT_EQ(d->modalLayer(), nullptr) << "forgotten at once";
  EXPECT_FALSE(w->touchable);
  EXPECT_FALSE(d->names()["visitorButton"].touchable()) << "nothing reacts during the hide animation";
  platform::Handle<SDialog> dh = d->HandleAs<SDialog>();
  // Six frames into the hide animation the dialog still exists and is growing past full size.
  // After 0.4 seconds in all it must be gone, so w and d may not be used beyond the second Run.
  Run(0.1);
  EXPECT_TRUE(dh.IsAlive()) << "still fading";
  EXPECT_GT(w->rect.scale.x, 1.0f);
  Run(0.3);
  EXPECT_FALSE(dh.IsAlive());
  EXPECT_FALSE(layerHandle.IsAlive());
}

TEST_F(DialogFixture, AFullDialogFollowsTheRoot) {
  FullDialog* f = FullDialog::OpenDialog();
  ASSERT_NE(f, nullptr);
  // Lets the show animation reach scale 1. Scale counts in screenRect, so the dialog would not
  // match the root before that.
  Run(0.5);
  // screenRect is a result of layout, so it is brought up to date before being compared.
  uiRoot->Layout();
  EXPECT_EQ(f->widget()->screenRect, (ui::Rect{0, 0, ui::UiRoot::kDesignWidth, ui::UiRoot::kDesignHeight}));
  EXPECT_EQ(ui::WidgetOf(*f->contentPane())->screenRect, f->widget()->screenRect) << "the content follows the dialog";
}

TEST_F(DialogFixture, CloseButtonsOfTheContentCloseTheDialog) {
  AlphaDialog* a = AlphaDialog::OpenDialog();
  ASSERT_NE(a, nullptr);
  // AlphaDialog adds no handler of its own, and its InitTouchListener only writes a note. The
  // close button inside "frame" is connected by the base class.
  ASSERT_NE(a->names()["frame"]["closeButton"].asButton(), nullptr);
  a->names()["frame"]["closeButton"].asButton()->Click();
  EXPECT_FALSE(a->isOpen());
}

TEST_F(DialogFixture, WaitListReleasesOneDialogASecondAfterTheScreenIsFree) {
  world.SetTimeScale(0.0f);  // the wait runs on real time
  AlphaDialog* a = AlphaDialog::OpenDialog();
  manager.AddDialogToWaitList([] { BetaDialog::OpenDialog(); });
  manager.AddDialogToWaitList([] { GammaDialog::OpenDialog(); });
  // Inserting at index 0 puts this entry ahead of the two added earlier, so the order becomes the
  // note, Beta, Gamma.
  manager.InsertDialogToWaitList([] { Note("first, opens nothing"); }, 0);
  Run(3.0);
  EXPECT_EQ(manager.waitListCount(), 3u) << "nothing runs while a dialog is open";

  // The one-second wait counts from here and not from the end of the hide animation. At 0.9
  // seconds nothing has run. By 1.1 seconds the first entry has run and, having opened nothing,
  // let Beta follow.
  a->Close();
  Run(0.9);
  EXPECT_FALSE(Noted("first, opens nothing"));
  EXPECT_FALSE(BetaDialog::isShowing());
  Run(0.2);
  EXPECT_TRUE(Noted("first, opens nothing"));
  EXPECT_TRUE(BetaDialog::isShowing()) << "a callback that opens nothing lets the next run on the next frame";
  EXPECT_FALSE(GammaDialog::isShowing());

  Run(2.0);
  EXPECT_FALSE(GammaDialog::isShowing()) << "waits for the open dialog";
  // Closing Beta starts a full new second for Gamma, checked again at 0.9 and 1.1 seconds.
  manager.CloseDialog<BetaDialog>();
  Run(0.9);
  EXPECT_FALSE(GammaDialog::isShowing());
  Run(0.2);
  EXPECT_TRUE(GammaDialog::isShowing());
  EXPECT_EQ(manager.waitListCount(), 0u);
}

TEST_F(DialogFixture, AddingToTheWaitListRestartsTheSecond) {
  // The screen has already been free for 0.8 seconds when the entry is added. At 1.6 seconds it
  // still waits, as only 0.8 have passed since adding. At 1.9 it has run, 1.1 after adding.
  Run(0.8);
  manager.AddDialogToWaitList([] { AlphaDialog::OpenDialog(); });
  Run(0.8);
  EXPECT_FALSE(AlphaDialog::isShowing());
  Run(0.3);
  EXPECT_TRUE(AlphaDialog::isShowing());
}

TEST_F(DialogFixture, ClosingAnInstanceForgottenByClearLeavesItsSuccessorRegistered) {
  AlphaDialog* old = AlphaDialog::OpenDialog();
  // Clear forgets the registered dialogs without closing or destroying them, so old is still a
  // live, open object beside its successor.
  manager.Clear();
  EXPECT_FALSE(manager.hasAnyDialog());
  AlphaDialog* now = AlphaDialog::OpenDialog();
  ASSERT_NE(now, old);
  // Both instances share one class key. Closing must compare the instance as well, or the old
  // dialog would unregister the new one and set the game running under it.
  old->Close();
  EXPECT_EQ(manager.GetDialog<AlphaDialog>(), now);
  EXPECT_FALSE(player.isRunning()) << "the successor is still open";
  now->Close();
  EXPECT_FALSE(manager.hasAnyDialog());
  EXPECT_TRUE(player.isRunning());
}

TEST_F(DialogFixture, ADialogDestroyedWhileOpenIsNoLongerOpen) {
  AlphaDialog::OpenDialog();
  BetaDialog::OpenDialog();
  manager.CloseAllDialog();
  EXPECT_FALSE(manager.hasAnyDialog());
  GammaDialog* g = GammaDialog::OpenDialog();
  // Destroys the object without Close, so the manager has to notice by itself that the dialog has
  // gone and let the player run again.
  world.Destroy(g->gameObject());
  Run(0.1);
  EXPECT_FALSE(GammaDialog::isShowing());
  EXPECT_TRUE(player.isRunning());
}

TEST_F(DialogFixture, DialogsMayOutliveTheirManager) {
  platform::Handle<SDialog> closing, open;
  {
    // Lives only inside this block. Its destruction makes the outer manager current again while
    // its two dialogs remain in the world, one closing and one open.
    SDialogManager inner(&player);
    inner.SetRoot(*rootObj);
    EXPECT_EQ(&SDialogManager::instance(), &inner) << "the newest manager is current";
    closing = inner.OpenDialog<AlphaDialog>()->HandleAs<SDialog>();
    open = inner.OpenDialog<BetaDialog>()->HandleAs<SDialog>();
    closing->Close();
  }
  EXPECT_EQ(&SDialogManager::instance(), &manager);
  EXPECT_FALSE(BetaDialog::isShowing()) << "the inner manager's dialogs are not this one's";
  Run(0.5);
  EXPECT_FALSE(closing.IsAlive()) << "its hide animation still ends it";
  // Closes a dialog whose manager no longer exists. It must still play its hide animation and be
  // disposed without reaching for that manager.
  open->Close();
  Run(0.5);
  EXPECT_FALSE(open.IsAlive());
}

TEST_F(DialogFixture, ThrottledButtonsTakeOneClickPerInterval) {
  AlphaDialog* a = AlphaDialog::OpenDialog();
  int dialogClicks = 0;
  int sharedClicks = 0;
  ASSERT_NE(a->AddButtonClick("okButton", [&dialogClicks] { ++dialogClicks; }, 0.5), nullptr);
  auto* cancel = a->names()["cancelButton"].asButton();
  // This route keeps its entry in a table shared by all callers, unlike the dialog's own
  // AddButtonClick above. That is why ClickTableSize is 1 below with two throttled buttons.
  ASSERT_NE(SWidgetExtend::AddButtonClick(cancel, [&sharedClicks] { ++sharedClicks; }, 1.0), nullptr);
  auto* ok = a->names()["okButton"].asButton();
  // Puts more than either interval between connecting the buttons and the first clicks.
  Run(2.0);
  ok->Click();
  ok->Click();
  cancel->Click();
  cancel->Click();
  EXPECT_EQ(dialogClicks, 1);
  EXPECT_EQ(sharedClicks, 1);
  // 0.6 seconds is longer than the first button's 0.5 and shorter than the second's 1.0, so just
  // one of them accepts the next click.
  Run(0.6);
  ok->Click();
  cancel->Click();
  EXPECT_EQ(dialogClicks, 2);
  EXPECT_EQ(sharedClicks, 1) << "its interval is a second";
  EXPECT_EQ(SWidgetExtend::ClickTableSize(), 1u);

  platform::LogCapture errors(platform::LogLevel::Error);
  // Dots in the name step down through children. The failed lookup returns null and logs an error
  // naming the content's address, so the dialog at fault can be found.
  EXPECT_EQ(a->AddButtonClick("frame.noSuchButton", [] {}), nullptr);
  EXPECT_TRUE(errors.Contains("ui://Common/MessageBox"));
  EXPECT_EQ(SWidgetExtend::AddButtonClick(nullptr, [] {}), nullptr);
  EXPECT_TRUE(errors.Contains("SWidgetExtend:AddButtonClick Error"));

  a->Close();
  Run(0.5);
  EXPECT_EQ(SWidgetExtend::ClickTableSize(), 0u) << "entries go with their buttons";
}

TEST(DialogArgs, TryGetArgsTakesOnlyPresentValuesOfTheRequestedType) {
  const DialogArgs args{std::string("text"), 5, std::any{}};
  struct Case {
    int index;
    int expected;
  };
  // Index 1 holds the int 5. Index 0 holds a string, and 3 and -1 lie outside the list, so these
  // give the default -1. Index 2 is present but empty, and gives a zero int rather than the
  // default.
  const Case cases[] = {{1, 5}, {0, -1}, {2, 0}, {3, -1}, {-1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(SDialog::TryGetArgs<int>(args, c.index, -1), c.expected) << "index " << c.index;
  EXPECT_EQ(SDialog::TryGetArgs<std::string>(args, 0, "none"), "text");
  EXPECT_EQ(SDialog::TryGetArgs<int>(DialogArgs{}, 0, 9), 9);
}

TEST_F(DialogFixture, NameTreesFollowReCreatedListItemsAndMissingChildrenStayEmpty) {
  SampleLoginDialog* d = manager.OpenDialog<SampleLoginDialog>();
  ASSERT_NE(d, nullptr);
  SNameTree& names = d->names();

  // A missing child gives an empty node instead of null, so lookups can be chained. Reads from it
  // give null or "" and writes are ignored.
  SNameTree& missing = names["noSuchChild"]["deeper"];
  EXPECT_EQ(missing.asObject(), nullptr);
  EXPECT_EQ(missing.asButton(), nullptr);
  EXPECT_EQ(missing.asList(), nullptr);
  EXPECT_EQ(missing.text(), "");
  missing.text("ignored");

  SNameTree& list = names["loginGroup"]["accountList"];
  ui::List* l = list.asList();
  ASSERT_NE(l, nullptr);
  // Nodes are cached by name and keep their address, which lets the test go on using the list
  // reference while the items change.
  EXPECT_EQ(&names["loginGroup"]["accountList"], &list) << "cached";
  EXPECT_EQ(list["1"]["accountText"].text(), "+1 555 0100") << "an index picks a list item";
  GameObject* firstItem = list["0"].asObject();
  ASSERT_NE(firstItem, nullptr);

  // Removed items are destroyed over the following frame, not within the call. The cached node for
  // "0" must then report null rather than the dead item.
  l->SetNumItems(0);
  Run(0.1);  // the old items are gone
  EXPECT_EQ(list["0"].asObject(), nullptr);
  l->SetNumItems(2);
  GameObject* recreated = list["0"].asObject();
  ASSERT_NE(recreated, nullptr);
  // The node was cached for the first item. It has to look the child up again once that item is
  // dead, or it would stay empty for good.
  EXPECT_EQ(recreated, l->ItemAt(0)) << "the cache follows the new item";
  EXPECT_NE(list["0"]["accountText"].asLabel(), nullptr);
}

TEST_F(DialogFixture, TopLayersSitAboveEverythingAndAreMadeOnce) {
  // The call with a root makes the layer. The call without one, on the next lines, finds the same
  // object.
  STopUILayer* top = STopUILayer::instance(*rootObj);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(STopUILayer::instance(), top);
  EXPECT_EQ(top->gameObject().Name(), STopUILayer::kObjectName);
  EXPECT_EQ(ui::WidgetOf(top->gameObject())->sortingOrder, STopUILayer::kSortingOrder);
  // Indexing makes the named layer on first use, and GetLayer then returns that same object.
  GameObject& toast = (*top)["toast"];
  EXPECT_EQ(&top->GetLayer("toast"), &toast);
  EXPECT_EQ(toast.Name(), "toast");
  EXPECT_EQ(ui::WidgetOf(top->SetLayerOrder("toast", 3))->sortingOrder, 3);
  EXPECT_FALSE(ui::WidgetOf(toast)->opaque);
}

TEST_F(DialogFixture, SceneObjectsHideAndTheMaskShowsWhileDialogsAreOpen) {
  GameObject& hud = world.CreateObject("hud");
  GameObject& holder = world.CreateObject("hider");
  HideGo& hide = holder.AddComponent<HideGo>();
  // The component sits on an object of its own and refers to the hud by handle, so switching the
  // hud off leaves the component's object active to switch it on again.
  hide.objects.push_back(hud.GetHandle());
  GameObject& maskObj = world.CreateObject("mask", rootObj);
  maskObj.AddComponent<ui::Image>();
  DialogMask& mask = maskObj.AddComponent<DialogMask>();
  EXPECT_FALSE(mask.shown());

  AlphaDialog* a = AlphaDialog::OpenDialog();
  BetaDialog* b = BetaDialog::OpenDialog();
  EXPECT_FALSE(hud.ActiveSelf());
  EXPECT_TRUE(mask.shown());
  a->Close();
  EXPECT_FALSE(hud.ActiveSelf()) << "shown again only when no dialog is left";
  b->Close();
  EXPECT_TRUE(hud.ActiveSelf());
  EXPECT_FALSE(mask.shown());
}

TEST_F(DialogFixture, LayoutHelpersPlaceTheNamedAnchor) {
  ui::Panel& node = ui::CreateWidget<ui::Panel>(world, "node", rootObj);
  node.rect = ui::Placement::Anchored(ui::AnchorPreset::TopLeft, {10, 20}, {100, 50});
  // A centred pivot and a scale of 2 make the helpers account for both: the 100 by 50 node covers
  // 200 by 100 on screen.
  node.rect.pivot = {0.5f, 0.5f};
  node.rect.scale = {2.0f, 2.0f};
  struct Case {
    const char* what;
    void (*place)(ui::Widget&, float, float);
    // The point of the node that must land on the target, as a fraction of its size from the left
    // and top. For "centre bottom" at (300, 400) the rectangle starts at (200, 300): 200 + 0.5 *
    // 200 = 300 and 300 + 1 * 100 = 400.
    float ax, ay;
  };
  const Case cases[] = {
      {"centre", [](ui::Widget& n, float x, float y) { SWidgetExtend::SetToCenter(n, x, y); }, 0.5f, 0.5f},
      {"centre bottom", SWidgetExtend::SetToCenterBottom, 0.5f, 1.0f},
      {"centre top", SWidgetExtend::SetToCenterTop, 0.5f, 0.0f},
      {"left bottom", SWidgetExtend::SetToLeftBottom, 0.0f, 1.0f},
      {"left top", SWidgetExtend::SetToLeftTop, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // Each case starts from an up-to-date layout of the position the previous case left behind,
    // and is laid out again before its result is read.
    uiRoot->Layout();
    c.place(node, 300, 400);
    uiRoot->Layout();
    const ui::Rect& r = node.screenRect;
    EXPECT_NEAR(r.x + c.ax * r.w, 300, 1e-3) << c.what;
    EXPECT_NEAR(r.y + c.ay * r.h, 400, 1e-3) << c.what;
    EXPECT_NEAR(r.w, 200, 1e-3) << c.what << ": scale counts";
  }
  SWidgetExtend::SetToRight(node, 500);
  uiRoot->Layout();
  EXPECT_NEAR(SWidgetExtend::GetRightX(node), 500, 1e-3);
  EXPECT_NEAR(SWidgetExtend::GetFromRightX(node, 0), 100, 1e-3) << "(1 - 0.5) * 100 * 2";
  // The pivot is already the centre, so the offset between them is zero and 50 comes back
  // unchanged.
  EXPECT_NEAR(SWidgetExtend::GetToCenterX(node, 50), 50, 1e-3);

  ui::Panel& other = ui::CreateWidget<ui::Panel>(world, "other", rootObj);
  other.rect = ui::Placement::Anchored(ui::AnchorPreset::Center, {0, 0}, {40, 40});
  uiRoot->Layout();
  SWidgetExtend::SetToCenter(node, other);
  uiRoot->Layout();
  EXPECT_NEAR(node.screenRect.Center().x, 270, 1e-3);
  EXPECT_NEAR(node.screenRect.Center().y, 480, 1e-3);
  // The middle of node now lies on the middle of other. In the coordinates of the 40 by 40 target,
  // counted from its top left corner, that is (20, 20).
  ui::Vec2 p = SWidgetExtend::ConvertToTargetXY(node, other, 0.5f, 0.5f);
  EXPECT_NEAR(p.x, 20, 1e-3);
  EXPECT_NEAR(p.y, 20, 1e-3);
}

TEST(DialogPackages, TheLoaderReadsPackagesIntoTheToolkitLibrary) {
  // A library of its own keeps this test apart from the one the fixture connects through the
  // shared loader.
  ui::PackageLibrary lib;
  LoadManager lm(kAssets);
  lm.ConnectToolkit(lib);
  EXPECT_EQ(lib.Directory(), kAssets / "ui");
  auto pkg = lm.AddUiPackage("UserLogin");
  ASSERT_NE(pkg, nullptr);
  const auto* content = pkg->contentAs<ToolkitUiPackage>();
  ASSERT_NE(content, nullptr);
  // The loader's content refers to the library's own package and holds no second copy, so both
  // routes see the same components.
  EXPECT_EQ(&content->package(), lib.Find("UserLogin"));
  EXPECT_TRUE(content->package().HasComponent("LoginDialog"));
  auto common = lm.AddUiPackage("Common");
  ASSERT_NE(common, nullptr);
  ASSERT_NE(common->contentAs<ToolkitUiPackage>(), nullptr);
  EXPECT_TRUE(common->contentAs<ToolkitUiPackage>()->package().HasComponent("MessageBox"));
}

TEST(DialogNames, TheSimpleClassNameDropsNamespacesAndArguments) {
  EXPECT_EQ(SimpleClassName(typeid(AlphaDialog)), "AlphaDialog");
  // The argument's name contains namespaces too, so the arguments must be cut off first. Taking
  // the text after the last "::" of the full name would end up inside them.
  EXPECT_EQ(SimpleClassName(typeid(SDialogX<AlphaDialog>)), "SDialogX");
  EXPECT_EQ(SimpleClassName(typeid(int)), "int");
}

TEST_F(DialogFixture, ButtonCallbacksStopWithTheDialog) {
  AlphaDialog* a = AlphaDialog::OpenDialog();
  int plain = 0;
  int throttled = 0;
  // Without an interval each click counts. The second button is throttled, so both kinds of
  // connection are covered.
  ASSERT_NE(a->AddButtonClick("okButton", [&plain] { ++plain; }), nullptr);
  ASSERT_NE(a->AddButtonClick("cancelButton", [&throttled] { ++throttled; }, 0.5), nullptr);
  // The name tree belongs to the dialog and cannot be asked once the dialog is destroyed, so the
  // buttons are held by handles.
  platform::Handle<ui::Button> ok = a->names()["okButton"].asButton()->HandleAs<ui::Button>();
  platform::Handle<ui::Button> cancel = a->names()["cancelButton"].asButton()->HandleAs<ui::Button>();
  Run(1.0);
  ok->Click();
  cancel->Click();
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(throttled, 1);

  // The dialog component goes while its buttons are still there to be clicked.
  world.Destroy(*a);
  ASSERT_TRUE(ok.IsAlive());
  // Outlasts the 0.5 second interval, so the throttle cannot be the reason why the next click is
  // not counted.
  Run(1.0);
  // The buttons may be gone by now, so each handle is tested before use. The counters must stay at
  // 1 either way.
  if (ok) ok->Click();
  if (cancel) cancel->Click();
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(throttled, 1);
}

}  // namespace
}  // namespace dd::framework

