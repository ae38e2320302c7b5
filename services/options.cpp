// Reading the configuration file and the command line.
#include "services/options.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

namespace dd::services {

// Turns a JSON file and the argument list into one ServiceOptions, checking types and ranges on
// the way. ParseCommandLine first gathers the flags, then lets ApplyConfigFile write its settings,
// and then lays the remaining flags over them. A key or flag that is absent leaves the caller's
// value standing, so the defaults must be in the options beforehand. On failure error holds the
// reason and the options may be partly changed, so the caller should not use them.
const char* const kUsage =
    "usage: deepdelve-services --port P --data-dir D [--bind ADDRESS] [--config FILE] [--threads N]\n"
    "                          [--fault timeout|5xx|garbage|empty]\n"
    "       deepdelve-services --backup FILE --data-dir D [--config FILE]\n";

namespace {

// An absent key counts as success and leaves out untouched. The caller's min and max must fit in
// Int, because the cast after the range check relies on them.
template <typename Int>
bool ReadInt(const nlohmann::json& j, const char* name, Int& out, std::int64_t min, std::int64_t max,
             std::string& error) {
  auto it = j.find(name);
  if (it == j.end()) return true;
  // The type test comes first, so get is not reached for a text. Both 8080.0 and "8080" are
  // refused where 8080 is accepted.
  if (!it->is_number_integer() || it->get<std::int64_t>() < min || it->get<std::int64_t>() > max) {
    error = std::string("configuration: \"") + name + "\" must be a whole number from " + std::to_string(min) +
            " to " + std::to_string(max);
    return false;
  }
  out = static_cast<Int>(it->get<std::int64_t>());
  return true;
}

// The whole text must be the number: from_chars stops at the x of "80x", and the end test then
// refuses it. A number out of range is still written to out, so out counts only when the result is
// true.
bool ParseNumber(const std::string& text, std::int64_t min, std::int64_t max, std::int64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= min && out <= max;
}

// An unknown word leaves out unchanged.
bool ParseFault(const std::string& text, Fault& out) {
  if (text == "timeout") out = Fault::Timeout;
  else if (text == "5xx") out = Fault::ServerError;
  else if (text == "garbage") out = Fault::Garbage;
  else if (text == "empty") out = Fault::EmptyAnswer;
  else if (text == "none") out = Fault::None;
  else return false;
  return true;
}

}  // namespace

bool ApplyConfigFile(const std::filesystem::path& file, ServiceOptions& o, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the configuration " + file.string();
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions switched off, bad syntax gives a discarded value, which is no object either,
  // so the one test below covers both cases.
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (!j.is_object()) {
    error = "the configuration " + file.string() + " is not a JSON object";
    return false;
  }
  if (auto it = j.find("bind"); it != j.end()) {
    if (!it->is_string() || it->get<std::string>().empty()) {
      error = "configuration: \"bind\" must be an address";
      return false;
    }
    o.bindAddress = it->get<std::string>();
  }
  // These four settings are stored in other units than their keys use. Loading the current values
  // first means an absent key writes the same value back, provided the value is a whole number of
  // seconds or days.
  std::int64_t windowSeconds = o.envelopeWindowMillis / 1000;
  std::int64_t mailTimeout = o.mailCommandTimeout.count() / 1000;
  std::int64_t mailRetry = o.mailRetry.count() / 1000;
  std::int64_t idleDays = o.visitorIdleSeconds / (24 * 3600);
  constexpr std::int64_t kYear = 366LL * 24 * 3600;
  // The chain stops at the first bad key, so error names that one, while the keys read before it
  // have already been stored.
  if (!ReadInt(j, "port", o.port, 0, 65535, error) || !ReadInt(j, "threads", o.threads, 0, 1024, error) ||
      !ReadInt(j, "pbkdf2_iterations", o.pbkdf2Iterations, 1000, 100000000, error) ||
      !ReadInt(j, "rsa_bits", o.rsaBits, 1024, 8192, error) ||
      !ReadInt(j, "session_lifetime_seconds", o.sessionLifetimeSeconds, 60, 10 * kYear, error) ||
      !ReadInt(j, "reset_code_lifetime_seconds", o.resetCodeLifetimeSeconds, 60, 24 * 3600, error) ||
      !ReadInt(j, "reset_code_attempts", o.resetCodeAttempts, 1, 100, error) ||
      !ReadInt(j, "envelope_window_seconds", windowSeconds, 1, 24 * 3600, error) ||
      !ReadInt(j, "mail_command_timeout_seconds", mailTimeout, 1, 600, error) ||
      !ReadInt(j, "mail_retry_seconds", mailRetry, 1, 24 * 3600, error) ||
      !ReadInt(j, "mail_attempts", o.mailAttempts, 1, 100, error) ||
      !ReadInt(j, "visitor_idle_days", idleDays, 1, 100 * 366, error) ||
      !ReadInt(j, "store_readers", o.storeReaders, 1, 256, error))
    return false;
  // Back to the stored units: 30 seconds become 30000 ms, and 180 days become 15552000 seconds.
  o.mailRetry = std::chrono::milliseconds(mailRetry * 1000);
  o.visitorIdleSeconds = idleDays * 24 * 3600;
  o.envelopeWindowMillis = windowSeconds * 1000;
  o.mailCommandTimeout = std::chrono::milliseconds(mailTimeout * 1000);
  // Both fields are handled through pointers in one loop, which requires them to have the same
  // type.
  for (auto [name, field] : {std::pair{"payment_data_dir", &o.paymentDataDir}, std::pair{"catalogue_file", &o.catalogueFile}}) {
    if (auto it = j.find(name); it != j.end()) {
      if (!it->is_string() || it->get<std::string>().empty()) {
        error = std::string("configuration: \"") + name + "\" must be a path";
        return false;
      }
      *field = it->get<std::string>();
    }
  }
  if (auto it = j.find("public_url"); it != j.end()) {
    // Unlike the bind address and the paths, an empty text is accepted here.
    if (!it->is_string()) {
      error = "configuration: \"public_url\" must be an address";
      return false;
    }
    o.publicUrl = it->get<std::string>();
  }
  if (auto it = j.find("sandbox_product_ids"); it != j.end()) {
    if (!it->is_array()) {
      error = "configuration: \"sandbox_product_ids\" must be a list of texts";
      return false;
    }
    // The list replaces the earlier one instead of adding to it, so an empty list removes every
    // id.
    o.sandboxProductIds.clear();
    for (const auto& id : *it) {
      if (!id.is_string() || id.get<std::string>().empty()) {
        error = "configuration: \"sandbox_product_ids\" must be a list of texts";
        return false;
      }
      o.sandboxProductIds.push_back(id.get<std::string>());
    }
  }
  if (auto it = j.find("mail_command"); it != j.end()) {
    if (!it->is_array()) {
      error = "configuration: \"mail_command\" must be a list of texts (program first)";
      return false;
    }
    // Collected aside, so a bad entry leaves the previous command in place.
    std::vector<std::string> argv;
    for (const auto& a : *it) {
      // A program's arguments are C strings and would be cut at an embedded zero byte, so such a
      // text is refused.
      if (!a.is_string() || a.get<std::string>().find('\0') != std::string::npos) {
        error = "configuration: \"mail_command\" must be a list of texts (program first)";
        return false;
      }
      argv.push_back(a.get<std::string>());
    }
    // An empty list is valid and clears the command; a list whose first text is empty is not.
    // Later arguments may be empty.
    if (!argv.empty() && argv.front().empty()) {
      error = "configuration: \"mail_command\" names no program";
      return false;
    }
    o.mailCommand = std::move(argv);
  }
  return true;
}

// For callers that can only serve: it runs the full parser and then refuses a backup request, by
// which time the options have been filled in.
bool ParseCommandLine(const std::vector<std::string>& args, ServiceOptions& o, std::string& error) {
  CliCommand command;
  if (!ParseCommandLine(args, o, command, error)) return false;
  if (command.action != CliAction::Serve) {
    error = "only serving is possible here";
    return false;
  }
  return true;
}

bool ParseCommandLine(const std::vector<std::string>& args, ServiceOptions& o, CliCommand& command,
                      std::string& error) {
  // Gathering the flags first makes their order irrelevant, and the last of a repeated flag wins:
  // "--port 80 --port 81" gives 81.
  std::map<std::string, std::string> flags;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a != "--port" && a != "--data-dir" && a != "--bind" && a != "--config" && a != "--threads" && a != "--fault" &&
        a != "--backup") {
      error = "unknown argument " + a;
      return false;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    // The next argument is taken as the value whatever it looks like, so "--bind --port" sets the
    // address to "--port". The increment keeps it from being read as a flag.
    flags[a] = args[++i];
  }
  // This must stay ahead of the other flags, or the file's values would replace theirs. A failure
  // passes on the error that ApplyConfigFile set.
  if (auto it = flags.find("--config"); it != flags.end() && !ApplyConfigFile(it->second, o, error)) return false;
  if (auto it = flags.find("--data-dir"); it != flags.end()) o.dataDir = it->second;
  if (auto it = flags.find("--bind"); it != flags.end()) o.bindAddress = it->second;
  std::int64_t n = 0;
  if (auto it = flags.find("--port"); it != flags.end()) {
    if (!ParseNumber(it->second, 0, 65535, n)) {
      error = "--port must be a number from 0 to 65535";
      return false;
    }
    o.port = static_cast<int>(n);
  }
  if (auto it = flags.find("--threads"); it != flags.end()) {
    if (!ParseNumber(it->second, 0, 1024, n)) {
      error = "--threads must be a number from 0 to 1024";
      return false;
    }
    o.threads = static_cast<int>(n);
  }
  // The configuration file has no key for this setting, so it comes from the flag or from the
  // caller's options.
  if (auto it = flags.find("--fault"); it != flags.end() && !ParseFault(it->second, o.fault)) {
    error = "--fault must be timeout, 5xx, garbage, empty or none";
    return false;
  }
  if (auto it = flags.find("--backup"); it != flags.end()) {
    command.action = CliAction::Backup;
    command.target = it->second;
  }
  // Tested last and on the options, so a folder the caller had already set is enough without the
  // flag. A backup needs it as well.
  if (o.dataDir.empty()) {
    error = "--data-dir is required";
    return false;
  }
  return true;
}

}  // namespace dd::services
