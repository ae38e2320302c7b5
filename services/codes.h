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
  TooManyAttempts = 1002208,  // a client address or account passed its limit of tries
  Busy = 1002209,             // the password workers' queue is full
  InvalidInput = 1002400,     // a field is missing, malformed or out of bounds
  BadEnvelope = 1002401,      // an encrypted envelope that fails its checks
  UnknownConfig = 1003400,    // no remote configuration under that key
  NotPublishable = 1003401,   // the configuration is the operator's data file, not writable by clients
  OrderNotPaid = 1003402,     // a claim of an order that is pending or failed
  NotYourOrder = 1003403,     // a claim or consumption of another account's order or purchase
  NoSuchOrder = 1003404,      // no order or purchase with that id
  NoSuchGood = 1003405,       // no good of the shop sells that count at that amount in that currency
  UnknownProduct = 1003406,   // the sandbox store does not sell that product id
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
    case ResultCode::TooManyAttempts: return "Too many attempts. Please wait a few minutes and try again";
    case ResultCode::Busy: return "The service is busy. Please try again in a minute";
    case ResultCode::InvalidInput: return "Invalid input";
    case ResultCode::BadEnvelope: return "The request could not be read";
    case ResultCode::UnknownConfig: return "No such configuration";
    case ResultCode::NotPublishable: return "The configuration is published by the operator";
    case ResultCode::OrderNotPaid: return "The order is not paid";
    case ResultCode::NotYourOrder: return "The order belongs to another account";
    case ResultCode::NoSuchOrder: return "No such order";
    case ResultCode::NoSuchGood: return "The good, its amount or its currency does not match the shop";
    case ResultCode::UnknownProduct: return "No such store product";
  }
  return "Error";
}

}  // namespace dd::services
