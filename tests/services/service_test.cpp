// The service as a whole: injected faults as the client sees them, restarts on the same data
// folder, the files it writes, the mail command, and a log free of secrets after a session.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "services/options.h"
#include "services/store.h"
#include "tests/services/service_fixture.h"

namespace dd::services::testing {
namespace {

using ServiceLifecycleTest = ServiceTest;

// Runs each fault against both clients: the plain request must read as code -1 and the form
// request must end without a payload. The HTTP status tells apart where the failure arose.
TEST_F(ServiceLifecycleTest, InjectedFaultsReachTheClientAsFailures) {
  std::string id = SignedIn("lea@example.com");
  struct Case {
    Fault fault;
    long httpStatus;
  };
  // Garbage and EmptyAnswer arrive with status 200, so the failure there comes from reading the
  // body. With Timeout no HTTP answer arrives at all, and the status is 0.
  for (auto [fault, status] : {Case{Fault::ServerError, 503}, Case{Fault::Garbage, 200}, Case{Fault::EmptyAnswer, 200},
                               Case{Fault::Timeout, 0}}) {
    SCOPED_TRACE(static_cast<int>(fault));
    service->InjectFault(fault);
    // Half a second is shorter than the fixture's fault delay of 3000 ms, so in the Timeout case
    // the client gives up first.
    auto r = Plain(paths::kLogin, Login("lea@example.com", "secret-1"), "", 0.5);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(lastHttpStatus, status);
    EXPECT_FALSE(LoadWallet(id, 0.5));
    // Clearing the fault and signing in shows that it left the service and the account usable, and
    // gives the next round a normal start.
    service->InjectFault(Fault::None);
    EXPECT_EQ(Plain(paths::kLogin, Login("lea@example.com", "secret-1")).code, 200);
  }
  // A counted fault hits only that many answers.
  service->InjectFault(Fault::ServerError, 2);
  // The login uses up the first of the two faults and the wallet load the second, so the count
  // runs across routes and the third request gets a normal answer.
  EXPECT_EQ(Plain(paths::kLogin, Login("lea@example.com", "secret-1")).code, -1);
  EXPECT_FALSE(LoadWallet(id));
  EXPECT_EQ(Plain(paths::kLogin, Login("lea@example.com", "secret-1")).code, 200);
}

TEST_F(ServiceLifecycleTest, StopEndsAWaitingTimeoutPromptly) {
  service->InjectFault(Fault::Timeout);
  std::thread client([&] { platform::HttpClient().Perform({platform::HttpRequest::Method::Post, Url(paths::kLogin), {}, "{}", 10.0}); });
  // Gives the request time to reach the service and start waiting in the fault before Stop is
  // called.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto start = std::chrono::steady_clock::now();
  service->Stop();
  // A second Stop must be harmless.
  service->Stop();
  // The bound lies below the 3 second fault delay, so a Stop that sat the delay out would fail
  // here. It is an EXPECT so that the join below is reached in any case; destroying a thread that
  // is still joinable ends the process.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  client.join();
}

TEST_F(ServiceLifecycleTest, ATakenPortOrAnUnusableFolderStopsTheStart) {
  auto options = Options();
  // A folder of its own, so the only conflict with the running service is the port.
  options.dataDir = dir.path / "second";
  options.port = service->Port();
  std::string error;
  EXPECT_FALSE(Service::Start(options, error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
  std::ofstream(dir.path / "a-file") << "x";
  // The parent of this path is a regular file, so the folder cannot be created. Port 0 asks for a
  // free port, which rules out the port as the cause.
  options.dataDir = dir.path / "a-file" / "data";
  options.port = 0;
  EXPECT_FALSE(Service::Start(options, error));
  options.dataDir.clear();
  EXPECT_FALSE(Service::Start(options, error));
}

TEST_F(ServiceLifecycleTest, RestartKeepsAccountsKeysAndWallets) {
  std::string id = SignedIn("max@example.com");
  ASSERT_TRUE(UploadWallet(id, 77));
  // A copy, because the paths are still needed after the service is gone.
  auto layout = service->Layout();
  std::string publicKey = envelope.publicKeyXml;
  struct stat st {};
  for (auto path : {layout.ServiceKey(), layout.EnvelopeSettings(), layout.Database()}) {
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type bits from the mode. What remains must be read and write for the
    // owner and nothing for others; the folder also needs the owner's search bit, hence 0700.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
  }
  ASSERT_EQ(::stat(layout.dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(ReadFile(layout.Endpoint()).find(service->BaseUrl()), std::string::npos);
  EXPECT_EQ(service->BaseUrl().rfind("http://127.0.0.1:", 0), 0u);

  Restart();
  // Restart has reloaded `envelope` from the file, so this compares the key now in use with the
  // one from before.
  EXPECT_EQ(envelope.publicKeyXml, publicKey);
  EXPECT_EQ(Plain(paths::kLogin, Login("max@example.com", "secret-1")).code, 200);
  EXPECT_EQ(LoadWallet(id), (json{{"clientData", {{"wallet", {{"gem", 77}}}}}}));

  // A damaged key file stops the start instead of making new keys the clients do not have.
  service.reset();
  // Still valid JSON but without any key, so the start has to notice the missing content and not
  // just a parse error. The temporary stream closes at the end of the statement, before the next
  // start reads the file.
  std::ofstream(layout.ServiceKey()) << "{}";
  std::string error;
  EXPECT_FALSE(Service::Start(Options(), error));
  EXPECT_NE(error.find("key file"), std::string::npos);
}

TEST_F(ServiceLifecycleTest, DamagedKeysOrDatabaseOrABusyFolderStopTheStart) {
  std::string id = SignedIn("ida@example.com");
  auto layout = service->Layout();
  std::string error;
  // A second service on the folder while the first serves.
  EXPECT_FALSE(Service::Start(Options(), error));
  EXPECT_NE(error.find("in use by another service process"), std::string::npos) << error;
  // The folder must be released first; otherwise the starts below would fail because it is in use
  // and not because of the key.
  service.reset();

  // One character of the modulus changed: the file still reads, the pair no longer works.
  std::string keyText = ReadFile(layout.ServiceKey());
  auto key = json::parse(keyText);
  std::string modulus = key["rsa"]["modulus"];
  // An 'A' becomes 'B' and anything else becomes 'A', so the character does change and stays
  // within the Base64 alphabet. The middle is clear of any padding at the end.
  modulus[modulus.size() / 2] = modulus[modulus.size() / 2] == 'A' ? 'B' : 'A';
  key["rsa"]["modulus"] = modulus;
  std::ofstream(layout.ServiceKey()) << key.dump();
  EXPECT_FALSE(Service::Start(Options(), error));
  EXPECT_NE(error.find("does not hold a working key pair"), std::string::npos) << error;
  // Puts the good key back byte for byte, so that Restart can succeed.
  std::ofstream(layout.ServiceKey()) << keyText;

  // Damaged pages of the database (the header left whole).
  Restart();
  // The accounts make the database grow beyond three pages of 4096 bytes, so the second page
  // exists and can be damaged.
  for (int i = 0; i < 40; ++i) SignedIn("page" + std::to_string(i) + "@example.com");
  service.reset();
  {
    // Opening for both reading and writing keeps the existing content; an output stream alone
    // would truncate the file.
    std::fstream db(layout.Database(), std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(db);
    db.seekg(0, std::ios::end);
    auto size = static_cast<std::streamoff>(db.tellg());
    ASSERT_GT(size, 3 * 4096);
    std::string garbage(4096 - 16, '\x5a');
    // Writing starts at 4096 + 16 = 4112 and covers 4080 bytes up to 8192. With pages of 4096
    // bytes that is the second page except its first 16 bytes, while the first page with the file
    // header stays whole.
    db.seekp(4096 + 16);
    db.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  ::unlink((layout.Database().string() + "-wal").c_str());
  // With the write-ahead log gone, no intact copy of a page can be replayed over the damage.
  EXPECT_FALSE(Service::Start(Options(), error));
  EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
}

TEST_F(ServiceLifecycleTest, LogAndDatabaseHoldNoSecretsAfterASession) {
  const std::string email = "nia@example.com", password = "Pa55-word-xyz", newPassword = "N3w-pass-abc";
  std::string id = SignedIn(email, password);
  auto visitor = Plain(paths::kVisitorLogin, json{{"uuid", "device-nia"}, {"userId", ""}, {"timeZone", "0"}});
  // A failed answer becomes an empty string here instead of a crash; the check in the loop below
  // then reports it.
  std::string visitorToken = visitor.dataObject.value_or(json::object()).value("token", "");
  auto refresh = Plain(paths::kRefreshToken, json::object(), id);
  std::string token = refresh.dataObject.value_or(json::object()).value("token", "");
  ASSERT_TRUE(UploadWallet(id, 5));
  ASSERT_EQ(Plain(paths::kGetSecureCode, json{{"email", email}}).code, 200);
  std::string code = LastResetCode(email);
  ASSERT_EQ(Plain(paths::kResetPwd, json{{"email", email}, {"captcha", code}, {"newPassword", newPassword}}).code, 200);
  ASSERT_EQ(Plain(paths::kLogin, Login(email, newPassword)).code, 200);
  ASSERT_EQ(Plain(paths::kDeleteAccount, json::object(), id).code, 200);
  // Stopping first closes the log and the database, so the files are read in their final state.
  service.reset();

  std::string log = ReadFile(dir.path / "data" / "services.log");
  // The log has to contain the login path, so that finding no secret in it does not just mean it
  // is empty.
  EXPECT_NE(log.find(paths::kLogin), std::string::npos);
  // Recent pages may stand only in the write-ahead log, so both files are searched.
  std::string database = ReadFile(dir.path / "data" / "services.sqlite") + ReadFile(dir.path / "data" / "services.sqlite-wal");
  for (const std::string& secret : {password, newPassword, token, visitorToken, code, email, std::string("device-nia")}) {
    // An empty string is found in any text, so a value that was not obtained would give a
    // misleading failure further down.
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds " << secret;
    // The e-mail address is held to the log check alone: the store looks accounts up by it, and
    // SQLite can leave bytes of deleted rows in its file.
    if (secret != email) {
      EXPECT_EQ(database.find(secret), std::string::npos) << "the database holds " << secret;
    }
  }
}

TEST_F(ServiceLifecycleTest, MailCommandGetsTheMessageOnItsInput) {
  auto received = dir.path / "received.txt";
  auto options = Options();
  // A fixed command line; the message arrives on standard input only.
  options.mailCommand = {"/bin/sh", "-c", "cat > \"$1\"", "mail", received.string()};
  // After `sh -c` the word behind the script becomes $0, here "mail", and the path becomes $1, so
  // the path reaches the script as an argument and not as shell text.
  Restart(options);
  SignedIn("oli@example.com");
  ASSERT_EQ(Plain(paths::kGetSecureCode, json{{"email", "oli@example.com"}}).code, 200);
  ASSERT_TRUE(service->DrainMail(std::chrono::seconds(10)));
  std::string mail = ReadFile(received);
  EXPECT_EQ(mail.rfind("To: oli@example.com\n", 0), 0u);
  EXPECT_NE(mail.find("password is "), std::string::npos);
  // With a command configured, the mail goes there instead of to the outbox file.
  EXPECT_FALSE(std::filesystem::exists(service->Layout().MailOutbox()));
}

TEST_F(ServiceLifecycleTest, MailLeavesTheRequestAndIsRetriedUntilDelivered) {
  // A command that blocks until the test reads the pipe: the request answers meanwhile.
  auto pipe = dir.path / "mail.fifo";
  // Opening a FIFO for writing blocks until someone opens it for reading, so the shell hangs in
  // its redirection until the test reads.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto options = Options();
  options.mailCommand = {"/bin/sh", "-c", "cat > \"$1\"", "mail", pipe.string()};
  options.mailRetry = std::chrono::milliseconds(50);
  Restart(options);
  SignedIn("pia@example.com");
  ASSERT_EQ(Plain(paths::kGetSecureCode, json{{"email", "pia@example.com"}}).code, 200);
  // A zero wait only asks for the present state, and the mail is still pending although the
  // request has already answered.
  EXPECT_FALSE(service->DrainMail(std::chrono::milliseconds(0))) << "the mail waits for its command";
  // Reading the pipe lets the command go on and returns its text once the writer closes, after
  // which the queue can drain.
  EXPECT_NE(ReadFile(pipe).find("To: pia@example.com"), std::string::npos);
  ASSERT_TRUE(service->DrainMail(std::chrono::seconds(10)));

  // A command failing its first two tries: the mail stays queued and the third try delivers it.
  auto received = dir.path / "received.txt";
  auto tries = dir.path / "tries";
  // Each run adds a line to `tries` and then counts the lines. In runs one and two the test for at
  // least 3 fails, so the script exits with an error and writes no mail; the third run reaches
  // cat.
  options.mailCommand = {"/bin/sh", "-c", "echo x >> \"$2\"; [ $(wc -l < \"$2\") -ge 3 ] && cat > \"$1\"",
                         "mail", received.string(), tries.string()};
  options.mailRetry = std::chrono::milliseconds(20);
  Restart(options);
  ASSERT_EQ(Plain(paths::kGetSecureCode, json{{"email", "pia@example.com"}}).code, 200);
  ASSERT_TRUE(service->DrainMail(std::chrono::seconds(10)));
  EXPECT_NE(ReadFile(received).find("To: pia@example.com"), std::string::npos);
  // Exactly three lines: two failed tries and the delivery, with no further run once it succeeded.
  EXPECT_EQ(ReadFile(tries), "x\nx\nx\n");
}

TEST(ServiceOptionsTest, CommandLineAndConfigurationFile) {
  TempDir dir;
  auto config = dir.path / "services.json";
  std::ofstream(config) << R"({"port": 9000, "bind": "::1", "mail_command": ["/usr/sbin/sendmail", "-t"],
                               "pbkdf2_iterations": 200000, "envelope_window_seconds": 60})";
  ServiceOptions o;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"--config", config.string(), "--port", "9100", "--data-dir", "/srv/dd"}, o, error))
      << error;
  EXPECT_EQ(o.port, 9100);
  EXPECT_EQ(o.bindAddress, "::1");
  EXPECT_EQ(o.dataDir, "/srv/dd");
  EXPECT_EQ(o.mailCommand, (std::vector<std::string>{"/usr/sbin/sendmail", "-t"}));
  EXPECT_EQ(o.pbkdf2Iterations, 200000);
  EXPECT_EQ(o.envelopeWindowMillis, 60000);

  // One reason for refusal per row: no data folder, a port above 65535, an option without its
  // value, an unknown fault name, an unknown option.
  const std::vector<std::vector<std::string>> refused = {
      {"--port", "9000"},
      {"--data-dir", "/d", "--port", "70000"},
      {"--data-dir", "/d", "--port"},
      {"--data-dir", "/d", "--fault", "fire"},
      {"--data-dir", "/d", "--verbose", "1"},
  };
  for (const auto& args : refused) {
    // Fresh options for each row, so nothing a refused row may have set reaches the next.
    ServiceOptions fresh;
    EXPECT_FALSE(ParseCommandLine(args, fresh, error)) << args.size();
  }
  // Refused in turn: a command given as one string instead of a list, a port given as text, an
  // iteration count that is too low, and text that is not JSON.
  for (const char* text : {R"({"mail_command": "sendmail -t"})", R"({"port": "80"})", R"({"pbkdf2_iterations": 1})",
                           "not json"}) {
    std::ofstream(config) << text;
    ServiceOptions fresh;
    EXPECT_FALSE(ApplyConfigFile(config, fresh, error)) << text;
  }
}

}  // namespace
}  // namespace dd::services::testing
