#include "functions/invitation.hpp"

namespace quorel::functions {

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string invitation_html(const EmailPayload& payload) {
    std::string password_paragraph;
    if (payload.session_password) {
        password_paragraph =
            "<p style=\"margin:12px 0;\"><strong style=\"color:#c4b5fd;\">Password:</strong>"
            "<br />" +
            escape_html(*payload.session_password) + "</p>";
    }
    return "\n"
           "    <div style=\"font-family: 'Segoe UI', sans-serif; background-color:#1e1b4b; "
           "color:#f3e8ff; padding:24px; border-radius:12px; max-width:480px; margin:auto; "
           "box-shadow: 0 4px 12px rgba(0,0,0,0.3);\">\n"
           "      <h2 style=\"margin-top:0; font-size:22px; font-weight:600;\">\n"
           "        <span style=\"color:#c084fc;\">" +
           escape_html(payload.inviter_name) +
           "</span> invited you to a session\n"
           "      </h2>\n"
           "      <p style=\"margin:12px 0;\">\n"
           "        <strong style=\"color:#c4b5fd;\">Session Name:</strong><br />\n"
           "        " +
           escape_html(payload.session_name) +
           "\n"
           "      </p>\n"
           "      <p style=\"margin:12px 0;\">\n"
           "        <strong style=\"color:#c4b5fd;\">Session ID:</strong><br />\n"
           "        " +
           escape_html(payload.session_id) +
           "\n"
           "      </p>\n"
           "      " +
           password_paragraph +
           "\n"
           "      <p style=\"margin-top:32px; font-size:12px; color:#a78bfa; "
           "text-align:center;\">\n"
           "        Powered by Quorel \xE2\x80\xA2 Digital Presence, Redefined\n"
           "      </p>\n"
           "    </div>\n"
           "  ";
}

}  // namespace quorel::functions
