// The home UI: top bars, menu entries, the message, confirm and unlock pop-ups, the effects.
#include <gtest/gtest.h>

#include "game/numeric.h"
#include "game/text_colors.h"
#include "game/challenge_manager.h"
#include "game/inventory_ui_manager.h"
#include "game/localization.h"
#include "game/sound_manager.h"
#include "game/status_manager.h"
#include "game/support/presentation_fixture.h"
#include "game/ui_manager.h"

using namespace dd;
using namespace dd::game;
using namespace dd::game::presentation_ui;
using platform::ui::Button;
using platform::ui::Color;
using platform::ui::Image;
using platform::ui::Text;

namespace {

// Drives the home UI by widget root and name in a loaded scene, then checks texts, colours,
// visibility and played clips. The constructor loads the scene before it takes `ui` from `GM::_`.
// Tests mix direct calls on `ui` with taps through `Click`, and step frames or real seconds where
// the result needs time to settle. Screens, counts and sounds hang on the shared `GM::_` and
// `DM::_` objects and on the world's audio log, so tests clear that log just before the sounds
// they check.
struct UiFixture : ::testing::Test {
  explicit UiFixture(GameSceneSettings settings = {}) : g(settings) {
    g.Load();
    ui = GM::_->ui.Get();
  }
  Text& Txt(const char* root, const std::string& name) { return g.Widget<Text>(root, name); }
  bool Click(const char* root, const char* name) { return g.Widget<Button>(root, name).Click(); }
  StatusDB& Status() { return DM::_->DB()->statusDB; }
  test::PresentationWorld g;
  UIManager* ui = nullptr;
};

}  // namespace

TEST_F(UiFixture, TopBarsShowTheCountsRedOverTheCap) {
  ASSERT_NE(ui, nullptr);
  EXPECT_FALSE(g.Shown(kTopMushGroup, kTopMushGroup));
  EXPECT_EQ(Txt(kTopRscGroup, "TopRscTxt4").GetText(), CountText(Status().RscArr()[4]));

  // The expected text is read back from the record, so the check holds whatever amount slot 0
  // starts with.
  Status().SetRscArr(0, 5, true);
  EXPECT_EQ(Txt(kTopRscGroup, "TopRscTxt0").GetText(), CountText(Status().RscArr()[0]));
  EXPECT_EQ(Txt(kTopRscGroup, "TopRscTxt0").color, InkColor(Ink::Value, Surface::Dark));

  // The amounts are added to the count, not stored: a stored 1 could not read 999.9M. The extra 1
  // puts slot 8 past the cap, where the text stops at 999.9M and the ink turns to OverCap; adding
  // -1 brings back the normal ink.
  Status().SetRscArr(8, Enum::MAX_ITEM_CNT, true);
  Status().SetRscArr(8, 1, true);
  EXPECT_EQ(Txt(kTopRscGroup, "TopRscTxt8").GetText(), "999.9M");
  EXPECT_EQ(Txt(kTopRscGroup, "TopRscTxt8").color, InkColor(Ink::OverCap, Surface::Dark));
  Status().SetRscArr(8, -1, true);
  EXPECT_EQ(Txt(kTopRscGroup, "TopRscTxt8").color, InkColor(Ink::Value, Surface::Dark));

  // Nothing in this test has shown this bar, yet its text must already follow the record.
  Status().SetMsrArr(2, 3);
  EXPECT_EQ(Txt(kTopMushGroup, "TopMushTxt2").GetText(), std::to_string(Status().MsrArr()[2]));

  // Asked for explicitly, the bar stays up beside the open menu; without this call the menu would
  // hide it, as the next test shows.
  ui->ShowTopRscGroup(true);
  ui->OnClickMenuIconBtn();  // over a window the bar's close button hides it
  g.Frames(1);
  EXPECT_TRUE(Click(kTopRscGroup, kTopRscCloseBtn));
  EXPECT_FALSE(g.Shown(kTopRscGroup, kTopRscGroup));
}

TEST_F(UiFixture, TheHomeScreenShowsTheResourceBarWithoutAWindow) {
  // The state is set directly, with no run behind it. A frame passes after this and after each
  // menu step, so the checks hold even if the bar is only updated once per frame.
  GM::_->gameState = GameState::HOME;
  g.Frames(1);
  EXPECT_TRUE(g.Shown(kTopRscGroup, kTopRscGroup)) << "the home shows what the player owns";
  ui->OnClickMenuIconBtn();
  g.Frames(1);
  EXPECT_FALSE(g.Shown(kTopRscGroup, kTopRscGroup)) << "a window that does not ask for it hides it";
  ui->OnClickCloseMenuPopUpBtn();
  g.Frames(1);
  EXPECT_TRUE(g.Shown(kTopRscGroup, kTopRscGroup));
}

TEST_F(UiFixture, TopBarsAreFilledFromTheSaveAtStart) {
  // Both counts are written before the reload, so the texts can match only if the new scene fills
  // them from the record itself. `ui` was taken from the earlier scene and must not be used after
  // the load.
  DM::_->DB()->statusDB.SetRscArr(3, 42, true);
  DM::_->DB()->statusDB.SetMsrArr(7, 9);
  g.world.LoadScene(kGameSceneName);  // a new scene reads the kept record
  g.Frames(1);
  EXPECT_EQ(Txt(kTopRscGroup, "TopRscTxt3").GetText(), CountText(DM::_->DB()->statusDB.RscArr()[3]));
  EXPECT_EQ(Txt(kTopMushGroup, "TopMushTxt7").GetText(), std::to_string(DM::_->DB()->statusDB.MsrArr()[7]));
}

TEST_F(UiFixture, MenuEntriesOpenTheirScreens) {
  g.audio.Clear();
  EXPECT_TRUE(Click(kHomeUIGroup, kMenuIconBtn));
  EXPECT_TRUE(g.Shown(kMenuPopUp, kMenuPopUp));
  // The whole list is compared, so a second clip on the same tap would fail too.
  EXPECT_EQ(g.audio.PlayedClips(), std::vector<std::string>{"Tap1SFX"});

  EXPECT_TRUE(Click(kMenuPopUp, kMenuSettingBtn));
  EXPECT_TRUE(g.Shown(kSettingWindow, kSettingWindow));

  // Opening a window leaves the menu up: this entry, the four below and the menu's close button
  // are all tapped without reopening it.
  EXPECT_TRUE(Click(kMenuPopUp, kMenuStatusBtn));
  ASSERT_TRUE(GM::_->sttm.IsAlive());
  EXPECT_TRUE(GM::_->sttm->statusWindow->ActiveInHierarchy());

  g.audio.Clear();
  EXPECT_TRUE(Click(kHomeUIGroup, kInventoryIconBtn));
  // Only the first clip is fixed here; the inventory may play others after it.
  EXPECT_EQ(g.audio.PlayedClips().front(), "ClickBagSFX");
  ASSERT_TRUE(GM::_->ivm.IsAlive());
  EXPECT_TRUE(GM::_->ivm->window->ActiveInHierarchy());

  for (const char* entry : {kMenuGoldMineBtn, kMenuEternalBlessBtn, kMenuBossBtn, kMenuRankBtn}) {
    // All four entries give the same message, so the text is emptied first; otherwise the previous
    // entry's message would pass for this one's.
    Txt(kWarningMsgPopUp, kWarningMsgTxt).SetText("");
    EXPECT_TRUE(Click(kMenuPopUp, entry));
    EXPECT_EQ(Txt(kWarningMsgPopUp, kWarningMsgTxt).GetText(), L(LM::UI_ComingSoonMsg)) << entry;
  }

  g.RealSeconds(0.5);  // the effects above have ended and free their channels
  g.audio.Clear();
  EXPECT_TRUE(Click(kMenuPopUp, kMenuPopUpCloseBtn));
  EXPECT_FALSE(g.Shown(kMenuPopUp, kMenuPopUp));
  EXPECT_EQ(g.audio.PlayedClips(), std::vector<std::string>{"Tap2SFX"});
}

TEST_F(UiFixture, TheResourceBarStaysWhileTheChallengeWindowIsOpen) {
  // The menu is shown directly because its entries can be tapped only while it is visible.
  g.Widget<platform::ui::Panel>(kMenuPopUp, kMenuPopUp).SetVisible(true);
  EXPECT_TRUE(Click(kMenuPopUp, kMenuChallengeBtn));
  ASSERT_TRUE(GM::_->clm.IsAlive());
  platform::GameObject* window = GM::_->clm->window.Get();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->ActiveInHierarchy());
  EXPECT_TRUE(g.Shown(kTopRscGroup, kTopRscGroup));
  // The tap itself is accepted, but the bar must stay while the challenge window is active. Once
  // the window is inactive, the same tap hides the bar.
  EXPECT_TRUE(Click(kTopRscGroup, kTopRscCloseBtn));
  EXPECT_TRUE(g.Shown(kTopRscGroup, kTopRscGroup));
  window->SetActive(false);
  EXPECT_TRUE(Click(kTopRscGroup, kTopRscCloseBtn));
  EXPECT_FALSE(g.Shown(kTopRscGroup, kTopRscGroup));
}

TEST(UiManagerTest, TheRankEntryWarnsOnDesktopOnly) {
  // Each platform setting gets its own world, since the setting is given at construction. The same
  // tap must show the warning with `isPC` true and leave it hidden with false.
  for (bool isPC : {true, false}) {
    test::PresentationWorld g(GameSceneSettings{false, isPC});
    g.Load();
    g.Widget<platform::ui::Panel>(kMenuPopUp, kMenuPopUp).SetVisible(true);
    g.Widget<Button>(kMenuPopUp, kMenuRankBtn).Click();
    EXPECT_EQ(g.Shown(kWarningMsgPopUp, kWarningMsgPopUp), isPC);
  }
}

TEST_F(UiFixture, WarningHidesOnRealTimeWhilePausedAndANewOneRestartsTheTimer) {
  // With game time stopped, only a timer on real time can take the message down.
  g.world.SetTimeScale(0.0f);
  g.audio.Clear();
  ui->ShowWarningMsgPopUp("first");
  EXPECT_TRUE(g.Shown(kWarningMsgPopUp, kWarningMsgPopUp));
  EXPECT_EQ(g.audio.PlayCount("ErrorSFX"), 1);
  g.RealSeconds(2.0);
  ui->ShowWarningMsgPopUp("second");
  EXPECT_EQ(Txt(kWarningMsgPopUp, kWarningMsgTxt).GetText(), "second");
  g.RealSeconds(2.0);  // 4 s after the first, 2 s after the second
  EXPECT_TRUE(g.Shown(kWarningMsgPopUp, kWarningMsgPopUp)) << "the first message's timer did not hide the second";
  // The second message is now 3.1 s old and was still up at 2.0 s, so its life must end between
  // those two ages.
  g.RealSeconds(1.1);
  EXPECT_FALSE(g.Shown(kWarningMsgPopUp, kWarningMsgPopUp));
}

TEST_F(UiFixture, NoticeShowsForASecondWithoutSound) {
  g.world.SetTimeScale(0.0f);
  g.audio.Clear();
  ui->ShowNoticeMsgPopUp("saved");
  EXPECT_EQ(Txt(kNoticeMsgPopUp, kNoticeMsgTxt).GetText(), "saved");
  // The checks at 0.9 s and 1.1 s close in on the one-second life from both sides.
  g.RealSeconds(0.9);
  EXPECT_TRUE(g.Shown(kNoticeMsgPopUp, kNoticeMsgPopUp));
  g.RealSeconds(0.2);
  EXPECT_FALSE(g.Shown(kNoticeMsgPopUp, kNoticeMsgPopUp));
  EXPECT_TRUE(g.audio.Events().empty());
}

TEST_F(UiFixture, ConfirmRunsItsActionWhichStaysSetAfterUse) {
  int yes = 0, ads = 0;
  ui->ShowConfirmPopUp("Title", "Message", false);
  ui->OnClickConfirmBtnAction = [&yes] { ++yes; };
  EXPECT_EQ(Txt(kConfirmPopUp, kConfirmTitleTxt).GetText(), "Title");
  EXPECT_EQ(Txt(kConfirmPopUp, kConfirmMsgTxt).GetText(), "Message");
  EXPECT_EQ(Txt(kConfirmPopUp, kConfirmYesBtnTxt).GetText(), "Yes");
  EXPECT_EQ(Txt(kConfirmPopUp, kConfirmNoBtnTxt).GetText(), "No");
  EXPECT_FALSE(g.Shown(kConfirmPopUp, kConfirmAdsBtn));
  EXPECT_TRUE(Click(kConfirmPopUp, kConfirmYesBtn));
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(g.Shown(kConfirmPopUp, kConfirmPopUp));

  // No new action is set here, so the first one runs again and `yes` goes from 1 to 2. A caller
  // that shows this pop-up must therefore set its own action, or confirming repeats the previous
  // caller's.
  ui->ShowConfirmPopUp("Again", "Message", true);
  EXPECT_TRUE(g.Shown(kConfirmPopUp, kConfirmAdsBtn));
  EXPECT_TRUE(Click(kConfirmPopUp, kConfirmYesBtn));
  EXPECT_EQ(yes, 2) << "the action stays set after use";

  ui->ShowConfirmPopUp("Ads", "Message", true);
  ui->OnClickConfirmAdsBtnAction = [&ads] { ++ads; };
  EXPECT_TRUE(Click(kConfirmPopUp, kConfirmAdsBtn));
  EXPECT_EQ(ads, 1);
  // The two buttons keep separate actions: the ads tap leaves `yes` at 2 although its action is
  // still set.
  EXPECT_EQ(yes, 2);
  EXPECT_FALSE(g.Shown(kConfirmPopUp, kConfirmPopUp));

  ui->ShowConfirmPopUp("Cancel", "Message", false);
  EXPECT_TRUE(Click(kConfirmPopUp, kConfirmNoBtn));
  EXPECT_FALSE(g.Shown(kConfirmPopUp, kConfirmPopUp));
  // Both actions are still set at this point, so the sum stays 2 + 1 = 3 only if cancelling calls
  // neither.
  EXPECT_EQ(yes + ads, 3) << "cancel runs nothing";
}

TEST_F(UiFixture, UnlockDimScreenRunsItsActionOnce) {
  int runs = 0;
  ui->ShowUnlockContentPopUp("BlessIcon", "Unlocked", "Something new");
  ui->OnClickUnlockPopUpDimScreen = [&runs] { ++runs; };
  EXPECT_EQ(g.Widget<Image>(kUnlockPopUp, kUnlockLogoImg).sprite, "BlessIcon");
  EXPECT_EQ(Txt(kUnlockPopUp, kUnlockTitleTxt).GetText(), "Unlocked");
  EXPECT_EQ(Txt(kUnlockPopUp, kUnlockMsgTxt).GetText(), "Something new");
  EXPECT_TRUE(Click(kUnlockPopUp, kUnlockDimScreenBtn));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(g.Shown(kUnlockPopUp, kUnlockPopUp));
  // Unlike the confirm action, this one is emptied by the tap, so it can't leak into the next
  // unlock.
  EXPECT_FALSE(ui->OnClickUnlockPopUpDimScreen);

  // Shown again with no action set, the pop-up must still close on a tap; calling the empty
  // function would throw.
  ui->ShowUnlockContentPopUp("BlessIcon", "Unlocked", "Again");
  EXPECT_TRUE(Click(kUnlockPopUp, kUnlockDimScreenBtn));
  EXPECT_EQ(runs, 1);
}

TEST_F(UiFixture, AttractionEffectsShowBriefly) {
  ui->PlayOreAttractionPtcUIEF(Enum::RSC::ORE3);
  ui->PlayTreasureChestAttractionPtcUIEF();
  // Slots count from zero, so ORE3 uses counter 2 and the widget ending in 2. The neighbour ending
  // in 3 must stay hidden, which shows that one slot alone was started.
  EXPECT_EQ(ui->oreAttractionPlays[2], 1);
  EXPECT_EQ(ui->treasureChestAttractionPlays, 1);
  EXPECT_TRUE(g.Shown(kAttractionPtcGroup, "OreAttractionPtc2"));
  EXPECT_FALSE(g.Shown(kAttractionPtcGroup, "OreAttractionPtc3"));
  EXPECT_TRUE(g.Shown(kAttractionPtcGroup, kTreasureChestAttractionPtc));
  g.RealSeconds(1.1);
  EXPECT_FALSE(g.Shown(kAttractionPtcGroup, "OreAttractionPtc2"));
  EXPECT_FALSE(g.Shown(kAttractionPtcGroup, kTreasureChestAttractionPtc));
}
