// Making a deployment's keys.
#include "services/key_setup.h"

#include <sys/stat.h>

#include "services/envelope_keys.h"
#include "services/receipt_signer.h"

namespace dd::services {

// Prepares one owner-only folder, refuses it when either key file is present, then makes the
// envelope keys and, only if that worked, the receipt key.
bool InitKeys(const std::filesystem::path& dir, int rsaBits, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The folder's presence decides, because create_directories also returns false for a folder that
  // was already there.
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "cannot make the folder " + dir.string();
    return false;
  }
  ::chmod(dir.c_str(), S_IRWXU);
  DataLayout layout{dir, dir};
  // Both names are checked before anything is written, so one leftover key is enough to refuse.
  for (const auto& file : {layout.ServiceKey(), layout.ReceiptKey()})
    if (std::filesystem::exists(file, ec)) {
      error = "there are keys in " + dir.string() + " already (" + file.filename().string() +
              "); keys are never overwritten";
      return false;
    }
  if (!LoadOrCreateKeys(layout, rsaBits, true, error)) return false;
  return ReceiptSigner::LoadOrCreate(layout, rsaBits, true, error) != nullptr;
}

}  // namespace dd::services
