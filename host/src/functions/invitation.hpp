#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorel::functions {

// The invitation record handed over by the page.
struct EmailPayload {
    std::string to;
    std::string session_id;
    std::string session_name;
    std::string inviter_name;
    std::optional<std::string> session_password;  // absent or null: no Password paragraph
};

inline constexpr std::string_view kInvitationSubject = "You're Invited to Join a Session on Quorel";

// &, <, >, " and ' replaced by character references.
std::string escape_html(std::string_view text);

// The invitation's HTML body with the payload's values escaped.
std::string invitation_html(const EmailPayload& payload);

}  // namespace quorel::functions
