#pragma once

#include <optional>
#include <string>

namespace quorel::functions {

// The invitation record handed over by the page. The sendEmail function writes the e-mail itself
// from the session (its name, and the inviter from the caller's account), so only the session ID,
// the recipient and the password it shows travel; the other members are kept for the page's call.
struct EmailPayload {
    std::string to;
    std::string session_id;
    std::string session_name;
    std::string inviter_name;
    std::optional<std::string> session_password;  // absent or null: no Password paragraph
};

}  // namespace quorel::functions
