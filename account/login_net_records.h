// The request and answer records of the account service, with their JSON forms. Ids travel as
// decimal text; the token's expiry is 64-bit Unix seconds.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "account/net/envelope.h"

namespace dd::account {

using net::LoginNetRequestDataBase;

struct LoginNetSendLogin : LoginNetRequestDataBase {
  std::string email, password, phone;
};
struct LoginNetSendRegister : LoginNetRequestDataBase {
  std::string email, phone, password;
};
struct LoginNetSendVistorLogin : LoginNetRequestDataBase {
  std::string uuid, userId, timeZone;
};
struct LoginNetSendGetSecureCode : LoginNetRequestDataBase {
  std::string email;
};
struct LoginNetSendResetPwd : LoginNetRequestDataBase {
  std::string captcha, email, newPassword;
};
struct LoginNetGetGetCoin : LoginNetRequestDataBase {
  std::int64_t goldCoin = 0;
  std::string userId;
};
struct DeleteAccount : LoginNetRequestDataBase {};
// The refresh and logout requests carry only the base fields.
struct LoginNetBareRequest : LoginNetRequestDataBase {};

struct LoginNetBackLogin {
  std::string id, liveUserId;
};
struct LoginNetBackVisitorLogin {
  std::string id, token;
};
struct LoginNetBackRefreshToken {
  std::int64_t expireTime = 0;
  std::string token;
  nlohmann::json basic;
  std::string user_id;
};
struct LoginNetBackRegister {};
struct LoginNetBackResetPwd : LoginNetBackRegister {};
struct LoginEmpty {};
struct LoginNetBackData {
  std::int64_t goldCoin = 0;
  std::int64_t userId = 0;
};

void to_json(nlohmann::json& j, const LoginNetSendLogin& r);
void to_json(nlohmann::json& j, const LoginNetSendRegister& r);
void to_json(nlohmann::json& j, const LoginNetSendVistorLogin& r);
void to_json(nlohmann::json& j, const LoginNetSendGetSecureCode& r);
void to_json(nlohmann::json& j, const LoginNetSendResetPwd& r);
void to_json(nlohmann::json& j, const LoginNetGetGetCoin& r);
void to_json(nlohmann::json& j, const DeleteAccount& r);
void to_json(nlohmann::json& j, const LoginNetBareRequest& r);

// Answers: members missing from the text keep their defaults; a member of another type fails.
void from_json(const nlohmann::json& j, LoginNetBackLogin& r);
void from_json(const nlohmann::json& j, LoginNetBackVisitorLogin& r);
void from_json(const nlohmann::json& j, LoginNetBackRefreshToken& r);
void from_json(const nlohmann::json& j, LoginNetBackRegister& r);
void from_json(const nlohmann::json& j, LoginNetBackResetPwd& r);
void from_json(const nlohmann::json& j, LoginEmpty& r);
void from_json(const nlohmann::json& j, LoginNetBackData& r);

}  // namespace dd::account
