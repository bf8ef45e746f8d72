#pragma once

#include <optional>
#include <string>

#include "app/app_state.hpp"
#include "base/result.hpp"

namespace tarnwick {

// Sets the password up; answers the salt of the password key in base64.
Result<std::string> cmd_set_password(AppStateLock& state, const std::string& password,
                                     const std::optional<std::string>& security_question,
                                     const std::optional<std::string>& security_answer);

// Re-wraps the one master key under a new password, with the current one or through
// the security answer.
Result<bool> cmd_change_password(AppStateLock& state, const std::string& current_password,
                                 const std::string& new_password);
Result<std::string> cmd_get_security_question(AppStateLock& state);
Result<std::string> cmd_forgot_password_verify(AppStateLock& state,
                                               const std::string& security_answer);
Result<bool> cmd_forgot_password_reset(AppStateLock& state, const std::string& security_answer,
                                       const std::string& new_password,
                                       const std::optional<std::string>& new_security_question,
                                       const std::optional<std::string>& new_security_answer);

}  // namespace tarnwick
