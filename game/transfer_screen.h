// The export and import window, reached from the settings: the save as one line of text copied
// to the clipboard or written to a file in the data folder (its path is shown), and a line taken
// back from the clipboard or that file. An imported line is checked completely first: a wrong or
// damaged one is refused with the reason and changes nothing; a good one asks to confirm, then
// replaces the game (the game as it is becomes a backup first) and reloads the scene. Only at
// home.
#pragma once

#include <filesystem>
#include <string>

#include "platform/scene.h"

namespace dd::game {

namespace transfer_ui {
inline constexpr const char* kWindow = "TransferWindow";
inline constexpr const char* kCloseBtn = "TransferCloseBtn";
inline constexpr const char* kTitleTxt = "TransferTitleTxt";
inline constexpr const char* kInfoTxt = "TransferInfoTxt";
inline constexpr const char* kCopyBtn = "ExportCopyBtn";
inline constexpr const char* kFileBtn = "ExportFileBtn";
inline constexpr const char* kPasteBtn = "ImportPasteBtn";
inline constexpr const char* kLoadBtn = "ImportFileBtn";
inline constexpr const char* kStatusTxt = "TransferStatusTxt";
inline constexpr const char* kFileLabelTxt = "TransferFileLabelTxt";
inline constexpr const char* kPathTxt = "TransferPathTxt";
// The settings' entry.
inline constexpr const char* kSettingTransferBtn = "TransferBtn";
}  // namespace transfer_ui

// The export file's name inside the data folder.
inline constexpr const char* kExportFileName = "deepdelve-save.txt";

class TransferManager : public platform::Component {
 public:
  // `dataDir` empty: no file export or import (headless runs without a folder).
  explicit TransferManager(std::filesystem::path dataDir = {}) : dataDir_(std::move(dataDir)) {}

  // Where the export file goes and the import file is read from; empty without a data folder.
  std::filesystem::path ExportFile() const;

  void Show();
  void Close();
  void OnClickCopy();
  void OnClickSaveFile();
  void OnClickPaste();
  void OnClickLoadFile();
  // The status line as shown (tests).
  const std::string& Status() const { return status_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void SetStatus(const std::string& text);
  // Checks the line; a good one asks to confirm, then replaces the game.
  void Import(const std::string& line);
  std::string CurrentLine() const;

  std::filesystem::path dataDir_;
  platform::Handle<platform::GameObject> window_;
  std::string status_;
};

// The window (hidden), the settings' entry label and the manager object TransferManager.
void BuildTransferScreen(platform::World& world, const std::filesystem::path& dataDir);

}  // namespace dd::game
