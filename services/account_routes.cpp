// The account routes in the plain envelope: registration, sign-in, visitor sign-in, password
// recovery and reset, token refresh, sign-out, deletion and the coin balance. Requests name
// the account by id without proof of ownership; what can be checked is: the account exists,
// a write names the same account in both of its id fields, and deletions, refreshes and
// coin top-ups need a sign-in of that account that has not expired or ended.
#include <string>

#include "services/credentials.h"
#include "services/routes.h"
#include "services/validation.h"

namespace dd::services {

using nlohmann::json;

namespace {

// Each route checks the fields of a JSON request, finds the account in the shared store and
// returns a Reply with an error code or the account's id and data. AddAccountRoutes binds the
// methods of one AccountRoutes object, which holds only a reference to the context, so lasting
// state lives in the store. Device ids, reset codes and session tokens reach the store as hashes.
// Login and VisitorLogin create the sessions that RefreshToken, DeleteAccount and AddCoin ask for,
// and GetSecureCode stores the code that ResetPwd checks.
constexpr int kResetCodeDigits = 6;

// The "device:" and "reset:" prefixes keep the two kinds of hash apart. Changing this one would
// stop visitors already stored from being found by their device.
std::string DeviceHash(const std::string& deviceId) { return Sha256Hex("device:" + deviceId); }
// The account id is part of the hashed text, so the same digits give different hashes for accounts
// 7 and 8, and a code fits only the account it was made for.
std::string CodeHash(std::int64_t account, const std::string& code) {
  return Sha256Hex("reset:" + std::to_string(account) + ":" + code);
}

// A device id that names no device: empty or only zeros and hyphens (tracking switched off).
bool IsAnonymousDevice(const std::string& id) {
  // "0000-0000" is anonymous, while "0000-0001" names a device because of its last digit.
  return id.find_first_not_of("0-") == std::string::npos;
}

class AccountRoutes {
 public:
  explicit AccountRoutes(ServiceContext& c) : c_(c) {}

  Reply Register(const json& r) {
    auto emailText = TextField(r, "email");
    auto phoneText = TextField(r, "phone");
    auto password = TextField(r, "password");
    // Either the e-mail or the phone may be empty, but not both; one that is given must also
    // normalise below.
    if (!emailText || !phoneText || !password || (emailText->empty() && phoneText->empty()) ||
        !IsValidPassword(*password))
      return Reply::Error(ResultCode::InvalidInput);
    std::string email;
    if (!emailText->empty()) {
      auto normal = NormalizeEmail(*emailText);
      if (!normal) return Reply::Error(ResultCode::InvalidInput);
      email = *normal;
    }
    std::string phone;
    if (!phoneText->empty()) {
      auto normal = NormalizePhone(*phoneText);
      if (!normal) return Reply::Error(ResultCode::InvalidInput);
      phone = *normal;
    }
    if (c_.store->FindByEmail(email) || c_.store->FindByPhone(phone)) return Reply::Error(ResultCode::AccountExists);
    auto id = c_.store->CreateRegistered(email, phone, HashPassword(*password, c_.options.pbkdf2Iterations),
                                         c_.NowSeconds());
    // The lookup above does not settle it: another request can take the same e-mail or phone
    // before this insert, so an empty result gets the same answer.
    if (!id) return Reply::Error(ResultCode::AccountExists);
    Reply reply;
    reply.account = *id;
    return reply;
  }

  Reply Login(const json& r) {
    auto emailText = TextField(r, "email");
    auto phone = TextField(r, "phone");
    auto password = TextField(r, "password");
    if (!emailText || !phone || !password || (emailText->empty() && phone->empty()) || password->empty())
      return Reply::Error(ResultCode::InvalidInput);
    std::optional<Account> account;
    // Unlike in Register, an e-mail that does not normalise is no error here; the phone is tried
    // next. The phone counts only when the e-mail found no account.
    if (auto email = NormalizeEmail(*emailText)) account = c_.store->FindByEmail(*email);
    if (auto number = NormalizePhone(*phone); !account && number) account = c_.store->FindByPhone(*number);
    // The order matters: the account must exist before its fields are read, and a visitor account
    // is turned away before the password check. All three cases give the same answer.
    if (!account || account->kind != AccountKind::Registered || !VerifyPassword(*password, account->passwordHash))
      return Reply::Error(ResultCode::WrongCredentials);
    auto session = NewSession(account->id);
    Reply reply;
    reply.account = account->id;
    // The session's id is sent here, not its token; RefreshToken issues a token to an account that
    // is signed in.
    reply.data = json{{"id", std::to_string(account->id)}, {"liveUserId", std::to_string(session.id)}};
    reply.goldCoin = account->gems;
    return reply;
  }

  Reply VisitorLogin(const json& r) {
    auto uuid = TextField(r, "uuid");
    auto userId = TextField(r, "userId");
    auto timeZone = TextField(r, "timeZone");
    if (!uuid || !userId || !timeZone || !IsValidDeviceId(*uuid) || timeZone->size() > 16)
      return Reply::Error(ResultCode::InvalidInput);
    std::string device = DeviceHash(*uuid);
    std::optional<Account> account;
    // The last visitor id counts only together with the device it was made on.
    if (auto id = ParseAccountId(*userId)) {
      auto known = c_.store->FindById(*id);
      if (known && known->kind == AccountKind::Visitor && ConstantTimeEqual(known->deviceHash, device)) account = known;
    }
    // Anonymous ids are shared by many devices and can hash alike, so looking one up could hand a
    // player someone else's account. Such a player returns only through the remembered user id
    // above, and otherwise gets a new visitor.
    if (!account && !IsAnonymousDevice(*uuid)) account = c_.store->FindVisitorByDevice(device);
    if (!account) account = c_.store->FindById(c_.store->CreateVisitor(device, c_.NowSeconds()));
    if (!account) return Reply::Error(ResultCode::InternalError);
    auto session = NewSession(account->id);
    Reply reply;
    reply.account = account->id;
    reply.data = json{{"id", std::to_string(account->id)}, {"token", session.token}};
    reply.goldCoin = account->gems;
    return reply;
  }

  Reply GetSecureCode(const json& r) {
    auto emailText = TextField(r, "email");
    if (!emailText) return Reply::Error(ResultCode::InvalidInput);
    auto email = NormalizeEmail(*emailText);
    if (!email) return Reply::Error(ResultCode::InvalidInput);
    auto account = c_.store->FindByEmail(*email);
    if (!account) return Reply::Error(ResultCode::UnknownAccount);
    std::string code = NewNumericCode(kResetCodeDigits);
    std::int64_t minutes = c_.options.resetCodeLifetimeSeconds / 60;
    c_.store->PutResetCode(account->id, CodeHash(account->id, code),
                           c_.NowSeconds() + c_.options.resetCodeLifetimeSeconds);
    MailMessage mail{*email, "Your Deepdelve password reset code",
                     "Your code to reset your Deepdelve password is " + code + ".\nIt expires in " +
                         std::to_string(minutes) + " minutes.\nIf you did not ask for it, ignore this mail.\n"};
    // Queued in the store; the background thread delivers it, with retries.
    if (!c_.background->Queue(mail)) return Reply::Error(ResultCode::InternalError, account->id);
    Reply reply;
    reply.account = account->id;
    return reply;
  }

  Reply ResetPwd(const json& r) {
    auto captcha = TextField(r, "captcha");
    auto emailText = TextField(r, "email");
    auto password = TextField(r, "newPassword");
    if (!captcha || !emailText || !password || !IsValidPassword(*password))
      return Reply::Error(ResultCode::InvalidInput);
    auto email = NormalizeEmail(*emailText);
    if (!email) return Reply::Error(ResultCode::InvalidInput);
    auto account = c_.store->FindByEmail(*email);
    if (!account) return Reply::Error(ResultCode::UnknownAccount);
    // Text this long cannot be one of the six-digit codes, so it is refused before the slow
    // password hash and without calling ResetPassword.
    if (captcha->size() > 32) return Reply::Error(ResultCode::WrongCode, account->id);
    // Code check and password change are one store call, given the time and the attempt limit.
    // Every outcome but Done is answered as WrongCode, so the client cannot tell a wrong code from
    // an expired one.
    auto outcome = c_.store->ResetPassword(account->id, CodeHash(account->id, *captcha),
                                           HashPassword(*password, c_.options.pbkdf2Iterations), c_.NowSeconds(),
                                           c_.options.resetCodeAttempts);
    if (outcome != ResetOutcome::Done) return Reply::Error(ResultCode::WrongCode, account->id);
    Reply reply;
    reply.account = account->id;
    return reply;
  }

  Reply RefreshToken(const json& r) {
    auto account = AccountOf(r, "user_id");
    if (!account) return Reply::Error(ResultCode::UnknownAccount);
    std::string token = NewToken();
    std::int64_t expires = c_.NowSeconds() + c_.options.sessionLifetimeSeconds;
    // The new token is returned only once the store has accepted its hash; a refused refresh sends
    // no token.
    if (!c_.store->RefreshSession(account->id, Sha256Hex(token), expires, c_.NowSeconds()))
      return Reply::Error(ResultCode::NotSignedIn, account->id);
    Reply reply;
    reply.account = account->id;
    // The expiry is an absolute time in seconds, the same value the store received, not a
    // remaining duration.
    reply.data = json{{"expireTime", expires},
                      {"token", token},
                      {"basic", json::object()},
                      {"user_id", std::to_string(account->id)}};
    return reply;
  }

  Reply Logout(const json& r) {
    auto account = AccountOf(r, "user_id");
    if (!account) return Reply::Error(ResultCode::UnknownAccount);
    // The request names no session, so sign-out is done for the account as a whole.
    c_.store->EndSessions(account->id);
    Reply reply;
    reply.account = account->id;
    return reply;
  }

  Reply DeleteAccount(const json& r) {
    auto account = AccountOf(r, "user_id");
    if (!account) return Reply::Error(ResultCode::UnknownAccount);
    if (!c_.store->HasLiveSession(account->id, c_.NowSeconds()))
      return Reply::Error(ResultCode::NotSignedIn, account->id);
    // The account can disappear between the lookup and this call, so a failed deletion is answered
    // like an unknown account.
    if (!c_.store->DeleteAccount(account->id)) return Reply::Error(ResultCode::UnknownAccount, account->id);
    Reply reply;
    reply.account = account->id;
    return reply;
  }

  Reply GetCoin(const json& r) {
    auto account = CoinAccount(r);
    if (!account) return Reply::Error(ResultCode::UnknownAccount);
    return CoinReply(account->id, account->gems);
  }

  Reply AddCoin(const json& r) {
    auto gold = IntegerField(r, "goldCoin");
    // Checked before the account is looked up. A negative amount would turn the top-up into a
    // withdrawal; 0 is accepted.
    if (!gold || *gold < 0 || *gold > kMaxGems) return Reply::Error(ResultCode::InvalidInput);
    auto account = CoinAccount(r);
    if (!account) return Reply::Error(account.error);
    if (!c_.store->HasLiveSession(account->id, c_.NowSeconds()))
      return Reply::Error(ResultCode::NotSignedIn, account->id);
    // The limit goes along with the amount because two valid values can exceed it together, as
    // 2147483647 + 1 does. The reply uses the returned balance, since account->gems was read
    // before the addition.
    auto balance = c_.store->AddGems(account->id, *gold, kMaxGems);
    if (!balance) return Reply::Error(ResultCode::UnknownAccount, account->id);
    return CoinReply(account->id, *balance);
  }

 private:
  struct Session {
    std::int64_t id = 0;
    std::string token;
  };

  Session NewSession(std::int64_t account) {
    Session s;
    s.token = NewToken();
    // The plain token exists only in the returned Session, so a caller that does not send it on
    // cannot get it back from the store.
    s.id = c_.store->CreateSession(account, Sha256Hex(s.token), c_.NowSeconds() + c_.options.sessionLifetimeSeconds,
                                   c_.NowSeconds());
    return s;
  }

  // An unreadable id and an id without an account both come back empty, so callers answer
  // UnknownAccount for either.
  std::optional<Account> AccountOf(const json& r, const char* field) {
    auto id = AccountIdField(r, field);
    if (!id) return std::nullopt;
    return c_.store->FindById(*id);
  }

  // The account of a coin request, named by "userId"; "user_id", when the envelope set it,
  // must name the same account.
  struct CoinLookup {
    std::optional<Account> account;
    // This default stands for a missing id and for an id the store does not know; only mismatched
    // ids change it.
    ResultCode error = ResultCode::UnknownAccount;
    explicit operator bool() const { return account.has_value(); }
    // Valid only after the bool test has passed, as it dereferences the optional.
    const Account* operator->() const { return &*account; }
  };
  CoinLookup CoinAccount(const json& r) {
    CoinLookup out;
    auto id = AccountIdField(r, "userId");
    auto envelopeText = TextField(r, "user_id");
    if (!id || !envelopeText) return out;
    // With userId 7, a user_id of "7" or an empty one passes and "8" is refused. Text that does
    // not parse gives an empty optional, which never equals the id set here.
    if (!envelopeText->empty() && ParseAccountId(*envelopeText) != id) {
      out.error = ResultCode::InvalidInput;
      return out;
    }
    out.account = c_.store->FindById(*id);
    return out;
  }

  Reply CoinReply(std::int64_t account, std::int64_t gems) {
    Reply reply;
    reply.account = account;
    reply.goldCoin = gems;
    // The account id is a number here, while the sign-in and refresh replies send it as text.
    reply.data = json{{"goldCoin", gems}, {"userId", account}};
    return reply;
  }

  ServiceContext& c_;
};

}  // namespace

void AddAccountRoutes(RouteTable& table, ServiceContext& context) {
  // Each bound handler holds a share of this object, so it lives as long as the table keeps one of
  // them. The context is held by reference and must outlive the handlers.
  auto routes = std::make_shared<AccountRoutes>(context);
  auto bind = [routes](Reply (AccountRoutes::*method)(const json&)) {
    return [routes, method](const json& r) { return ((*routes).*method)(r); };
  };
  table.Plain(paths::kRegister, bind(&AccountRoutes::Register));
  table.Plain(paths::kLogin, bind(&AccountRoutes::Login));
  table.Plain(paths::kVisitorLogin, bind(&AccountRoutes::VisitorLogin));
  table.Plain(paths::kGetSecureCode, bind(&AccountRoutes::GetSecureCode));
  table.Plain(paths::kResetPwd, bind(&AccountRoutes::ResetPwd));
  table.Plain(paths::kRefreshToken, bind(&AccountRoutes::RefreshToken));
  table.Plain(paths::kLogout, bind(&AccountRoutes::Logout));
  table.Plain(paths::kDeleteAccount, bind(&AccountRoutes::DeleteAccount));
  table.Plain(paths::kGetCoin, bind(&AccountRoutes::GetCoin));
  table.Plain(paths::kAddCoin, bind(&AccountRoutes::AddCoin));
}

}  // namespace dd::services
