// The export and import window.
#include "game/transfer_screen.h"

#include <fstream>

#include "game/assets.h"
#include "game/backups_screen.h"
#include "game/game_hub.h"
#include "game/game_scene.h"
#include "game/localization.h"
#include "game/presentation_screens.h"
#include "game/save/data_manager.h"
#include "game/save/save_transfer.h"
#include "game/sound_manager.h"
#include "game/ui_manager.h"
#include "platform/clipboard.h"
#include "platform/log.h"
#include "platform/ui/bind.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {

namespace ui = platform::ui;

// An export line is some ten kilobytes; a file much larger than any save is no save.
constexpr std::uintmax_t kMaxImportBytes = 4u << 20;

// Without a sound manager the tap is silent, so the window works in a scene that has no sound.
void Sfx() {
  if (SoundManager::_ != nullptr) SoundManager::_->PlaySfx(SoundManager::SFX::Tap2SFX);
}

}  // namespace

std::filesystem::path TransferManager::ExportFile() const {
  return dataDir_.empty() ? std::filesystem::path{} : dataDir_ / kExportFileName;
}

// The window and its buttons must exist before this runs, as they are looked up by name;
// BuildTransferScreen therefore creates the window first and the manager after it. The settings
// entry is searched for only below the settings window, the other buttons in the whole world.
void TransferManager::Awake() {
  platform::World& w = world();
  if (platform::GameObject* o = w.FindAny(transfer_ui::kWindow)) window_ = o->GetHandle();
  const std::pair<const char*, void (TransferManager::*)()> buttons[] = {
      {transfer_ui::kCloseBtn, &TransferManager::Close},         {transfer_ui::kCopyBtn, &TransferManager::OnClickCopy},
      {transfer_ui::kFileBtn, &TransferManager::OnClickSaveFile}, {transfer_ui::kPasteBtn, &TransferManager::OnClickPaste},
      {transfer_ui::kLoadBtn, &TransferManager::OnClickLoadFile},
  };
  for (const auto& [name, handler] : buttons) ui::BindClick(ui::FindWidget<ui::Button>(w, name), *this, handler);
  ui::BindClick(FindUnder<ui::Button>(w, presentation_ui::kSettingWindow, transfer_ui::kSettingTransferBtn), *this,
                &TransferManager::Show);
}

void TransferManager::Start() {
  platform::World& w = world();
  auto text = [&w](const char* name, const std::string& t) {
    if (auto* x = ui::FindWidget<ui::Text>(w, name)) x->SetText(t);
  };
  auto label = [&w](const char* name, const std::string& t) {
    if (auto* b = ui::FindWidget<ui::Button>(w, name)) b->label = t;
  };
  text(transfer_ui::kTitleTxt, ScreenText("UI_TransferTitle"));
  text(transfer_ui::kInfoTxt, ScreenText("UI_TransferInfo"));
  text(transfer_ui::kFileLabelTxt, ScreenText("UI_TransferFileLabel"));
  text(transfer_ui::kPathTxt, ExportFile().string());
  label(transfer_ui::kCopyBtn, ScreenText("UI_ExportCopyBtn"));
  label(transfer_ui::kFileBtn, ScreenText("UI_ExportFileBtn"));
  label(transfer_ui::kPasteBtn, ScreenText("UI_ImportPasteBtn"));
  label(transfer_ui::kLoadBtn, ScreenText("UI_ImportFileBtn"));
  if (auto* b = FindUnder<ui::Button>(w, presentation_ui::kSettingWindow, transfer_ui::kSettingTransferBtn))
    b->label = ScreenText("UI_TransferBtn");
  // Without a data folder there is no file to write or read.
  const bool files = !dataDir_.empty();
  // One pass sets both cases: with a folder the file buttons, the label and the path are shown,
  // without one they are hidden and only the clipboard way remains.
  for (const char* name : {transfer_ui::kFileBtn, transfer_ui::kLoadBtn, transfer_ui::kFileLabelTxt, transfer_ui::kPathTxt})
    if (platform::GameObject* o = w.FindAny(name)) o->SetActive(files);
}

// The text is kept in status_ as well as in the widget, so Status() answers even where the layout
// has no status text.
void TransferManager::SetStatus(const std::string& text) {
  status_ = text;
  if (auto* t = ui::FindWidget<ui::Text>(world(), transfer_ui::kStatusTxt)) t->SetText(text);
}

void TransferManager::Show() {
  if (!AtHomeOrWarn()) return;
  Sfx();
  // Clears the result of an earlier export or import, which would otherwise read as the answer to
  // something done now.
  SetStatus("");
  if (auto* o = window_.Get()) o->SetActive(true);
}

void TransferManager::Close() {
  // Closing a window that is already hidden does nothing, so no stray tap sound is played.
  if (auto* o = window_.Get(); o != nullptr && o->ActiveSelf()) {
    Sfx();
    o->SetActive(false);
  }
}

// Builds the export line for both the clipboard and the file. It is empty while no save is loaded,
// and both callers test for that before they write anything.
std::string TransferManager::CurrentLine() const {
  DB* db = DM::_ != nullptr ? DM::_->DB() : nullptr;
  if (db == nullptr) return "";
  // The game as it stands, live values included, as the next save would write it.
  DB copy = *db;
  // The live values go into the copy, so exporting leaves the loaded save as it was.
  if (GM::_ != nullptr) GM::_->CollectLiveState(copy);
  return ExportLine(copy);
}

void TransferManager::OnClickCopy() {
  Sfx();
  const std::string line = CurrentLine();
  platform::Clipboard& clip = platform::CurrentClipboard();
  // The tests run from left to right: nothing is put on the clipboard unless there is a line and a
  // clipboard to take it. All three failures end in the same message.
  if (line.empty() || !clip.Available() || !clip.SetText(line)) {
    SetStatus(ScreenText("UI_ExportNoClipboardMsg"));
    return;
  }
  SetStatus(ScreenText("UI_ExportCopiedMsg"));
}

void TransferManager::OnClickSaveFile() {
  Sfx();
  const std::filesystem::path file = ExportFile();
  const std::string line = CurrentLine();
  // With no folder or no loaded save nothing is written, and the status line stays as it is.
  if (file.empty() || line.empty()) return;
  // Written beside and renamed over, so an interrupted write never leaves half a line.
  std::filesystem::path part = file;
  part += ".part";
  bool ok = false;
  {
    // The stream lives in its own block so that the file is closed before the rename below; some
    // platforms refuse to rename a file that is still open.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << line << "\n";
    // Buffered text may fail only when it is pushed out, for example on a full disk, so success is
    // read after the flush and not after the write.
    ok = static_cast<bool>(out.flush());
  }
  std::error_code ec;
  // Runs only after a complete write. If writing fails, an earlier export under the final name is
  // left untouched.
  if (ok) std::filesystem::rename(part, file, ec);
  if (!ok || ec) {
    // Reusing ec keeps the removal from throwing; the failure has already been decided, so its new
    // value is not looked at.
    std::filesystem::remove(part, ec);
    platform::Logger::Get().Warning("save", "the save could not be written to " + file.string());
    SetStatus(ScreenText("UI_ExportFileFailedMsg"));
    return;
  }
  platform::Logger::Get().Info("save", "the save was written to " + file.string());
  SetStatus(ScreenText("UI_ExportWrittenMsg"));
}

void TransferManager::OnClickPaste() {
  Sfx();
  std::optional<std::string> text = platform::CurrentClipboard().GetText();
  // A clipboard without text is passed on as an empty line, so it takes the same checks as any
  // other input.
  Import(text.value_or(""));
}

void TransferManager::OnClickLoadFile() {
  Sfx();
  const std::filesystem::path file = ExportFile();
  std::error_code ec;
  // The error_code form reports a missing file through ec instead of throwing.
  const std::uintmax_t size = file.empty() ? 0 : std::filesystem::file_size(file, ec);
  if (file.empty() || ec) {
    SetStatus(ScreenText("UI_ImportNoFileMsg"));
    return;
  }
  // The size is tested before the file is read, so a huge file is never loaded into memory. The
  // limit is 4 x 1048576 = 4194304 bytes, and a file of exactly that size still passes.
  if (size > kMaxImportBytes) {
    SetStatus(ScreenText("UI_ImportNotASaveMsg"));
    return;
  }
  Import(ReadTextFile(file).value_or(""));
}

// Pasted text and file text both end here. The line is unpacked first, then the save text inside
// it is checked; the second check runs only if the first found no fault, so fault and detail
// describe the first problem met.
void TransferManager::Import(const std::string& line) {
  if (!AtHomeOrWarn() || DM::_ == nullptr) return;
  // Checked completely before the question: a refusal changes nothing and says why.
  ImportedLine read = ReadExportLine(line);
  SaveTextFault fault = read.fault;
  std::string detail = read.detail;
  if (fault == SaveTextFault::None) {
    CheckedSave checked = CheckSaveText(read.saveText, DM::_->isPC);
    fault = checked.fault;
    detail = checked.detail;
  }
  if (fault != SaveTextFault::None) {
    platform::Logger::Get().Warning("save", "an import was refused: " + detail);
    SetStatus(ScreenText(SaveTextFaultKey(fault)));
    return;
  }
  UIManager* u = GM::_ != nullptr ? GM::_->ui.Get() : nullptr;
  // Without a UI manager the question cannot be asked, so the game is not replaced.
  if (u == nullptr) return;
  SetStatus("");
  u->ShowConfirmPopUp(ScreenText(LM::UI_Caution), ScreenText("UI_AskImportMsg"), false);
  platform::World* w = &world();
  // The action runs long after this function has returned, so it owns the save text and holds the
  // world instead of this manager. Being at home is tested again because the game may have moved
  // on between the question and the answer.
  u->OnClickConfirmBtnAction = [w, text = std::move(read.saveText)] {
    if (AtHomeOrWarn()) ReplaceGameAndReload(*w, text);
  };
}

void BuildTransferScreen(platform::World& world, const std::filesystem::path& dataDir) {
  if (platform::GameObject* o = CreateScreen(world, backups_ui::kPackage, transfer_ui::kWindow)) o->SetActive(false);
  world.CreateObject("TransferManager").AddComponent<TransferManager>(dataDir);
}

}  // namespace dd::game
