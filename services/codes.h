// The result codes of the service's answers. Application errors travel in an HTTP 200 answer
// with one of these codes and a non-empty message, since the client reads a failure without a
// message as a lost connection.
#pragma once

#include <string_view>

namespace dd::services {

enum class ResultCode : int {
  Ok = 200,
  InternalError = 500,
  WrongCode = 1002201,        // reset code wrong, expired or used up
  UnknownAccount = 1002204,   // no such account (or it was deleted)
  AccountExists = 1002205,    // registration with an e-mail or phone already taken
  WrongCredentials = 1002206, // sign-in with an unknown account or a wrong password
  NotSignedIn = 1002207,      // the account has no sign-in that is still valid
  InvalidInput = 1002400,     // a field is missing, malformed or out of bounds
  BadEnvelope = 1002401,      // an encrypted envelope that fails its checks
};

// The message that goes with a code.
constexpr std::string_view MessageOf(ResultCode code) {
  switch (code) {
    case ResultCode::Ok: return "";
    case ResultCode::InternalError: return "The service failed, please try again later";
    case ResultCode::WrongCode: return "The code is wrong or has expired";
    case ResultCode::UnknownAccount: return "No such account";
    case ResultCode::AccountExists: return "An account with this e-mail or phone already exists";
    case ResultCode::WrongCredentials: return "Wrong e-mail, phone or password";
    case ResultCode::NotSignedIn: return "Please sign in again";
    case ResultCode::InvalidInput: return "Invalid input";
    case ResultCode::BadEnvelope: return "The request could not be read";
  }
  return "Error";
}

}  // namespace dd::services
