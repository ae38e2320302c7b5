// Delivery of the service's mails (the password reset code). By default a mail is appended to
// the outbox file of the data folder, where a person can read it; in a deployment the operator
// configures a command (program and fixed arguments, run without a shell) that receives the
// whole message, headers included, on its standard input, like "sendmail -t". Nothing from the
// request goes into the command's arguments or environment.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dd::services {

class ServiceLog;

struct MailMessage {
  std::string to;  // a validated address: no spaces or line breaks
  std::string subject;
  std::string body;
  // "To: ...\nSubject: ...\n\n<body>"
  std::string Text() const;
};

class MailHook {
 public:
  virtual ~MailHook() = default;
  // True when the mail was handed over.
  virtual bool Send(const MailMessage& message) = 0;
};

class OutboxFileHook : public MailHook {
 public:
  OutboxFileHook(std::filesystem::path file, ServiceLog& log) : file_(std::move(file)), log_(log) {}
  bool Send(const MailMessage& message) override;

 private:
  std::filesystem::path file_;
  ServiceLog& log_;
  std::mutex mutex_;
};

class CommandHook : public MailHook {
 public:
  CommandHook(std::vector<std::string> argv, std::chrono::milliseconds timeout, ServiceLog& log)
      : argv_(std::move(argv)), timeout_(timeout), log_(log) {}
  bool Send(const MailMessage& message) override;

 private:
  std::vector<std::string> argv_;
  std::chrono::milliseconds timeout_;
  ServiceLog& log_;
};

std::unique_ptr<MailHook> MakeMailHook(const std::vector<std::string>& command, std::chrono::milliseconds timeout,
                                       const std::filesystem::path& outbox, ServiceLog& log);

}  // namespace dd::services
