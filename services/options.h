// The settings of a deployment: a JSON configuration file and the command line of
// deepdelve-services (the command line wins).
//
//   { "bind": "127.0.0.1", "port": 8080, "threads": 0, "pbkdf2_iterations": 600000,
//     "rsa_bits": 2048, "session_lifetime_seconds": 2592000,
//     "reset_code_lifetime_seconds": 900, "reset_code_attempts": 5,
//     "envelope_window_seconds": 300, "mail_command": ["/usr/sbin/sendmail", "-t"],
//     "mail_command_timeout_seconds": 10, "payment_data_dir": "/srv/shop",
//     "catalogue_file": "/srv/shop/catalogue.json", "public_url": "https://pay.example.com",
//     "sandbox_product_ids": ["test"], "mail_retry_seconds": 30, "mail_attempts": 8,
//     "visitor_idle_days": 180, "store_readers": 4 }
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "services/service.h"

namespace dd::services {

bool ApplyConfigFile(const std::filesystem::path& file, ServiceOptions& options, std::string& error);

// --port P --data-dir D [--bind ADDRESS] [--config FILE] [--threads N]
// [--fault timeout|5xx|garbage|empty]; --config is read first, the other flags override it.
bool ParseCommandLine(const std::vector<std::string>& args, ServiceOptions& options, std::string& error);

// What the program is asked to do: serve, or copy the database of the data folder to a file
// (--backup FILE, while a service may be serving from it).
enum class CliAction : int { Serve = 0, Backup = 1 };
struct CliCommand {
  CliAction action = CliAction::Serve;
  std::filesystem::path target;
};
bool ParseCommandLine(const std::vector<std::string>& args, ServiceOptions& options, CliCommand& command,
                      std::string& error);

extern const char* const kUsage;

}  // namespace dd::services
