// The backups and the export and import windows of the settings: a restore asks first and
// reloads the restored game, an import goes through the clipboard or the file and a refused one
// only says why, and a start on a damaged save tells the player it was replaced.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/backups_screen.h"
#include "game/localization.h"
#include "game/setting_manager.h"
#include "game/save/save_transfer.h"
#include "game/support/presentation_fixture.h"
#include "game/transfer_screen.h"
#include "platform/clipboard.h"
#include "tests/support/temp_dir.h"

using namespace dd;
using namespace dd::game;
using namespace dd::game::presentation_ui;
using platform::ui::Button;
using platform::ui::List;
using platform::ui::Text;

namespace {

// Gives the directory a fixed name prefix and a default constructor, so that a fixture can hold
// one as a plain member.
struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("deepdelve-transfer") {}
};

// Returns the settings by value, so the world can be built from them directly in the fixture's
// initializer list.
GameSceneSettings WithDataDir(const std::filesystem::path& dir) {
  GameSceneSettings s;
  s.dataDir = dir;
  return s;
}

// Each test starts with a live and saved rebirth count of 2, one backup that holds 1, and the
// settings pop-up already asked for.
struct ScreensFixture : ::testing::Test {
  ScreensFixture() : g(WithDataDir(dir.path)) {
    g.Load();
    // SetClipboard hands back the clipboard it replaces. The destructor installs that one again,
    // because the fixture's own clipboard is destroyed with the fixture and must not stay in use
    // after it.
    previous = platform::SetClipboard(&clipboard);
    // Two saves: the first becomes a backup.
    DM::_->DB()->rebornCnt = 1;
    DM::_->Save();
    g.wall.Advance(60);
    DM::_->DB()->rebornCnt = 2;
    DM::_->Save();
    GM::_->stm->ShowPopUp();
  }
  ~ScreensFixture() override { platform::SetClipboard(previous); }
  bool Click(const char* root, const std::string& name) { return g.Widget<Button>(root, name).Click(); }
  // The pop-up is both the root and the widget asked for, so this tells whether the window itself
  // shows, not something inside it.
  bool ConfirmShown() { return g.Shown(kConfirmPopUp, kConfirmPopUp); }
  bool Confirm() { return g.Widget<Button>(kConfirmPopUp, kConfirmYesBtn).Click(); }
  std::string Warning() { return g.Widget<Text>(kWarningMsgPopUp, kWarningMsgTxt).GetText(); }

  // Member order matters: g is built from dir.path, so dir has to come first. On destruction the
  // world then goes before its directory.
  TempDir dir;
  test::PresentationWorld g;
  platform::MemoryClipboard clipboard;
  platform::Clipboard* previous = nullptr;
};

}  // namespace

TEST_F(ScreensFixture, ARestoreAsksFirstOnlyAtHomeAndReloadsTheRestoredGame) {
  ASSERT_TRUE(Click(kSettingWindow, backups_ui::kSettingBackupsBtn));
  ASSERT_TRUE(g.Shown(backups_ui::kWindow, backups_ui::kWindow));
  auto& list = g.Widget<List>(backups_ui::kWindow, backups_ui::kList);
  // Two saves were made but one entry is listed: the current save does not count, only the one it
  // replaced.
  ASSERT_EQ(list.NumItems(), 1);
  EXPECT_EQ(g.Widget<Text>(backups_ui::kWindow, "BackupRebirthsTxt").GetText(), L("UI_BackupRebirths") + ": 1");
  EXPECT_FALSE(g.Shown(backups_ui::kWindow, backups_ui::kEmptyTxt));

  // Only the state is set and no run is started. Setting it back to HOME below is what lets the
  // same click through to the question.
  GM::_->gameState = GameState::PLAY;
  list.onClickItem.Emit(0);
  EXPECT_FALSE(ConfirmShown()) << "not during a run";
  EXPECT_EQ(Warning(), L(LM::UI_NotAvailableInPlayMsg));

  GM::_->gameState = GameState::HOME;
  // The last save still holds 2, so the 3 found in the newest backup below can only come from the
  // live game and not from the store.
  DM::_->DB()->rebornCnt = 3;  // unsaved progress
  list.onClickItem.Emit(0);
  ASSERT_TRUE(ConfirmShown());
  EXPECT_EQ(DM::_->DB()->rebornCnt, 3) << "nothing changes before the answer";
  // Counted before the answer, so the check after it shows that confirming loads the scene exactly
  // once.
  const int loads = g.world.SceneLoadCount();
  EXPECT_TRUE(Confirm());
  EXPECT_EQ(g.world.SceneLoadCount(), loads + 1);
  EXPECT_EQ(DM::_->DB()->rebornCnt, 1);
  EXPECT_EQ(DM::_->Backups().List().front().summary.rebirths, 3) << "the game as it stood is a backup";
  g.Frames(1);
  EXPECT_EQ(GM::_->gameState, GameState::HOME);
}

TEST_F(ScreensFixture, ImportsThroughTheClipboardOrTheFileAndARefusalOnlySaysWhy) {
  ASSERT_TRUE(Click(kSettingWindow, transfer_ui::kSettingTransferBtn));
  ASSERT_TRUE(g.Shown(transfer_ui::kWindow, transfer_ui::kWindow));
  auto* tm = g.world.FindAny("TransferManager")->GetComponent<TransferManager>();
  EXPECT_EQ(g.Widget<Text>(transfer_ui::kWindow, transfer_ui::kPathTxt).GetText(), (dir.path / kExportFileName).string());

  EXPECT_TRUE(Click(transfer_ui::kWindow, transfer_ui::kCopyBtn));
  ASSERT_TRUE(clipboard.GetText().has_value());
  // Copied out of the clipboard, whose text is overwritten by the damaged line further down.
  const std::string line = *clipboard.GetText();
  EXPECT_EQ(ReadExportLine(line).fault, SaveTextFault::None);
  EXPECT_TRUE(Click(transfer_ui::kWindow, transfer_ui::kFileBtn));
  EXPECT_EQ(tm->Status(), L("UI_ExportWrittenMsg"));

  // A damaged line on the clipboard: the reason, no question, no change.
  std::string damaged = line;
  // Swaps the middle character for one that surely differs: an 'A' becomes 'B', anything else
  // becomes 'A'. The length stays the same, so only the content can give the damage away.
  damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
  clipboard.SetText(damaged);
  // 5 differs from the exported 2, which makes both outcomes visible: the refused paste has to
  // leave 5, and the file import below has to bring back 2.
  DM::_->DB()->rebornCnt = 5;
  EXPECT_TRUE(Click(transfer_ui::kWindow, transfer_ui::kPasteBtn));
  EXPECT_EQ(tm->Status(), L("UI_ImportDamagedMsg"));
  EXPECT_FALSE(ConfirmShown());
  EXPECT_EQ(DM::_->DB()->rebornCnt, 5);

  // The written file: asked first, then the game is the exported one and 5 rebirths are a backup.
  EXPECT_TRUE(Click(transfer_ui::kWindow, transfer_ui::kLoadBtn));
  ASSERT_TRUE(ConfirmShown());
  EXPECT_TRUE(Confirm());
  EXPECT_EQ(DM::_->DB()->rebornCnt, 2);
  EXPECT_EQ(DM::_->Backups().List().front().summary.rebirths, 5);

  // Without the file, it says so.
  std::filesystem::remove(dir.path / kExportFileName);
  g.Frames(1);
  GM::_->stm->ShowPopUp();
  ASSERT_TRUE(Click(kSettingWindow, transfer_ui::kSettingTransferBtn));
  EXPECT_TRUE(Click(transfer_ui::kWindow, transfer_ui::kLoadBtn));
  // The manager is looked up in the world again, because tm was taken before the confirmed import.
  EXPECT_EQ(g.world.FindAny("TransferManager")->GetComponent<TransferManager>()->Status(), L("UI_ImportNoFileMsg"));
}

// Two worlds play two starts of the game one after the other, with only stored keys carried
// between them.
TEST(BackupNotice, AStartOnADamagedSaveSaysTheNewestBackupWasLoaded) {
  platform::MemorySettingsStore saved;
  {
    // The block ends the first world before the second is made, since both are reached through the
    // same DM::_ and GM::_. The keys have to be copied out inside it, while first.store still
    // exists.
    test::PresentationWorld first;
    first.Load();
    DM::_->DB()->rebornCnt = 4;
    DM::_->Save();
    first.wall.Advance(60);
    // Saving 6 turns the earlier save with 4 into the newest backup, the one the second start has
    // to fall back on.
    DM::_->DB()->rebornCnt = 6;
    DM::_->Save();
    EXPECT_FALSE(first.Shown(backups_ui::kNoticeWindow, backups_ui::kNoticeWindow)) << "a good start says nothing";
    for (const std::string& k : first.store.Keys())
      if (k != kPassedTimeStoreKey) saved.SetString(k, first.store.GetString(k));
  }
  test::PresentationWorld next;
  for (const std::string& k : saved.Keys()) next.store.SetString(k, saved.GetString(k));
  // Replaces the copied main save with JSON that breaks off after its first member. It still names
  // 6, so a loaded count of 4 proves that the value came from the backup and not from a partial
  // read.
  next.store.SetString(kDbStoreKey, "{\"rebornCnt\": 6, ");
  next.Load();
  EXPECT_EQ(DM::_->DB()->rebornCnt, 4);
  ASSERT_TRUE(next.Shown(backups_ui::kNoticeWindow, backups_ui::kNoticeWindow));
  EXPECT_EQ(next.Widget<Text>(backups_ui::kNoticeWindow, backups_ui::kNoticeMsgTxt).GetText(), L("UI_BackupLoadedMsg"));
  EXPECT_TRUE(next.Widget<Button>(backups_ui::kNoticeWindow, backups_ui::kNoticeOkBtn).Click());
  EXPECT_FALSE(next.Shown(backups_ui::kNoticeWindow, backups_ui::kNoticeWindow));
  // A reload of the scene does not say it again.
  next.world.LoadScene(kGameSceneName);
  next.Frames(1);
  EXPECT_FALSE(next.Shown(backups_ui::kNoticeWindow, backups_ui::kNoticeWindow));
}
