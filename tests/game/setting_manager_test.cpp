// The settings window: start from the save, volumes into the save, language, reset, review, quit.
#include <gtest/gtest.h>

#include "game/localization.h"
#include "game/setting_manager.h"
#include "game/sound_manager.h"
#include "game/support/presentation_fixture.h"
#include "platform/open_url.h"

using namespace dd;
using namespace dd::game;
using namespace dd::game::presentation_ui;
using platform::ui::Button;
using platform::ui::Slider;
using platform::ui::Text;

namespace {

// Loads the game scene and opens the settings window before each test, so the widgets can be
// clicked at once.
struct SettingFixture : ::testing::Test {
  SettingFixture() {
    g.Load();
    stm = GM::_->stm.Get();
    stm->ShowPopUp();
  }
  bool Click(const std::string& name) { return g.Widget<Button>(kSettingWindow, name).Click(); }
  bool ConfirmShown() { return g.Shown(kConfirmPopUp, kConfirmPopUp); }
  test::PresentationWorld g;
  // Points into the loaded scene. After another scene load the tests go through GM::_->stm again,
  // because this pointer still names the manager of the old scene.
  SettingManager* stm = nullptr;
};

}  // namespace

TEST_F(SettingFixture, StartsFromTheSaveAndWritesTheSlidersBack) {
  ASSERT_NE(stm, nullptr);
  DB* db = DM::_->DB();
  EXPECT_EQ(g.Widget<Text>(kSettingWindow, kRebornCntTxt).GetText(), ": 0");
  EXPECT_EQ(stm->BgmSliderValue(), 0.5f);
  EXPECT_EQ(stm->SfxSliderValue(), 0.4f);

  // The slider snaps to tenths, so 0.72 becomes 0.7, and that snapped value is what the save
  // receives.
  g.Widget<Slider>(kSettingWindow, kBgmSlider).SetValue(0.72f);
  g.Widget<Slider>(kSettingWindow, kSfxSlider).SetValue(0.0f);
  // The record is compared only after Save, the step by which the slider values must have reached
  // it.
  DM::_->Save();
  EXPECT_EQ(db->bgmVolume, 0.7f);
  EXPECT_EQ(db->sfxVolume, 0.0f);

  // A new scene (as after a rebirth) reads the record again: count and volumes.
  db->rebornCnt = 3;
  g.world.LoadScene(kGameSceneName);
  g.Frames(1);
  EXPECT_EQ(g.Widget<Text>(kSettingWindow, kRebornCntTxt).GetText(), ": 3");
  EXPECT_EQ(GM::_->stm->BgmSliderValue(), 0.7f);
  EXPECT_FALSE(SoundManager::_->sfxObj->ActiveSelf()) << "the saved effects volume 0 switches effects off";
}

TEST_F(SettingFixture, LanguagePanelOpensOnlyAtHome) {
  EXPECT_TRUE(Click(kSelectLanguageBtn));
  EXPECT_TRUE(g.Shown(kSettingWindow, kLanguagePanel));
  // Drops the sounds made by opening the panel, so the list below holds only the sound of choosing
  // a language.
  g.audio.Clear();
  EXPECT_TRUE(Click("LanguageBtn0"));
  EXPECT_FALSE(g.Shown(kSettingWindow, kLanguagePanel));
  EXPECT_EQ(g.audio.PlayedClips(), std::vector<std::string>{"Tap2SFX"});
  ASSERT_FALSE(stm->Settings().languages.empty());
  EXPECT_EQ(g.Widget<Button>(kSettingWindow, kSelectLanguageBtn).sprite, stm->Settings().languages[0].icon);
  EXPECT_EQ(LM::_->Localize("UI_Yes"), "Yes") << "the texts stay English";

  GM::_->gameState = GameState::PLAY;
  // The button still accepts the click during play; the refusal shows as a warning text while the
  // panel stays closed.
  EXPECT_TRUE(Click(kSelectLanguageBtn));
  EXPECT_FALSE(g.Shown(kSettingWindow, kLanguagePanel));
  EXPECT_EQ(g.Widget<Text>(kWarningMsgPopUp, kWarningMsgTxt).GetText(), L(LM::UI_NotAvailableInPlayMsg));
}

TEST_F(SettingFixture, ResetAsksFirstAndThenStartsANewGame) {
  GM::_->gameState = GameState::STOP;
  EXPECT_TRUE(Click(kResetBtn));
  EXPECT_FALSE(ConfirmShown()) << "not during a run";
  EXPECT_EQ(g.Widget<Text>(kWarningMsgPopUp, kWarningMsgTxt).GetText(), L(LM::UI_NotAvailableInPlayMsg));

  GM::_->gameState = GameState::HOME;
  // A count of 5 acts as a marker: it must survive the question and turn to 0 only after Yes.
  DM::_->DB()->rebornCnt = 5;
  EXPECT_TRUE(Click(kResetBtn));
  ASSERT_TRUE(ConfirmShown());
  EXPECT_EQ(g.Widget<Text>(kConfirmPopUp, kConfirmTitleTxt).GetText(), L(LM::UI_Caution));
  EXPECT_EQ(g.Widget<Text>(kConfirmPopUp, kConfirmMsgTxt).GetText(), L(LM::UI_AskResetDataMsg));
  EXPECT_EQ(DM::_->DB()->rebornCnt, 5) << "nothing changes before the confirmation";

  // Taken just before the confirmation, so the test can demand exactly one scene load, neither
  // none nor two.
  const int loads = g.world.SceneLoadCount();
  EXPECT_TRUE(g.Widget<Button>(kConfirmPopUp, kConfirmYesBtn).Click());
  EXPECT_EQ(g.world.SceneLoadCount(), loads + 1);
  EXPECT_EQ(DM::_->DB()->rebornCnt, 0);
  // Lets the newly loaded scene run one frame before its hub is read.
  g.Frames(1);
  ASSERT_NE(GM::_, nullptr);
  EXPECT_EQ(GM::_->gameState, GameState::HOME);
}

TEST_F(SettingFixture, EveryTenthTestModePressAsksForAReset) {
  // Nine presses must leave the popup closed and the tenth opens it. The counter then reads 10, so
  // it is not set back when the question appears.
  for (int i = 1; i <= 9; ++i) EXPECT_TRUE(Click(kTestModeBtn));
  EXPECT_FALSE(ConfirmShown());
  EXPECT_TRUE(Click(kTestModeBtn));
  EXPECT_EQ(stm->testModeCnt, 10);
  EXPECT_TRUE(ConfirmShown());
}

TEST_F(SettingFixture, QuitAsksTheAppToQuit) {
  EXPECT_FALSE(g.world.QuitRequested());
  EXPECT_TRUE(Click(kAppQuitBtn));
  // The click only sets a request on the world, which the test can read without ending its own
  // process.
  EXPECT_TRUE(g.world.QuitRequested());
}

TEST(SettingManagerTest, ReviewOpensTheLinkOfTheBuild) {
  std::vector<std::string> opened;
  // Replaces the opener for the whole process with one that records the link and reports success,
  // so no browser starts.
  platform::SetUrlOpener([&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  for (bool isPC : {true, false}) {
    // The build kind is fixed when the world is made, so each pass needs its own world; this is
    // why the shared fixture is not used here.
    test::PresentationWorld g(GameSceneSettings{false, isPC});
    g.Load();
    SettingManager* stm = GM::_->stm.Get();
    stm->ShowPopUp();
    opened.clear();
    EXPECT_TRUE(g.Widget<Button>(kSettingWindow, kReviewBtn).Click());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], isPC ? stm->Settings().reviewLinkDesktop : stm->Settings().reviewLinkPhone);
    EXPECT_TRUE(platform::IsOpenableUrl(opened[0]));
  }
  // The recording opener holds a reference to the local list, so it must be removed before that
  // list goes out of scope.
  platform::SetUrlOpener({});
}
