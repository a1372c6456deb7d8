#include <gtest/gtest.h>

#include "functions/invitation.hpp"

namespace quorel::functions {
namespace {

std::string expected_html(const std::string& inviter, const std::string& name,
                          const std::string& id, const std::string& password_line) {
    return "\n"
           "    <div style=\"font-family: 'Segoe UI', sans-serif; background-color:#1e1b4b; "
           "color:#f3e8ff; padding:24px; border-radius:12px; max-width:480px; margin:auto; "
           "box-shadow: 0 4px 12px rgba(0,0,0,0.3);\">\n"
           "      <h2 style=\"margin-top:0; font-size:22px; font-weight:600;\">\n"
           "        <span style=\"color:#c084fc;\">" +
           inviter +
           "</span> invited you to a session\n"
           "      </h2>\n"
           "      <p style=\"margin:12px 0;\">\n"
           "        <strong style=\"color:#c4b5fd;\">Session Name:</strong><br />\n"
           "        " +
           name +
           "\n"
           "      </p>\n"
           "      <p style=\"margin:12px 0;\">\n"
           "        <strong style=\"color:#c4b5fd;\">Session ID:</strong><br />\n"
           "        " +
           id +
           "\n"
           "      </p>\n"
           "      " +
           password_line +
           "\n"
           "      <p style=\"margin-top:32px; font-size:12px; color:#a78bfa; "
           "text-align:center;\">\n"
           "        Powered by Quorel \u2022 Digital Presence, Redefined\n"
           "      </p>\n"
           "    </div>\n"
           "  ";
}

TEST(Invitation, TemplateWithAndWithoutPasswordParagraph) {
    const auto password = [](const std::string& text) {
        return "<p style=\"margin:12px 0;\"><strong style=\"color:#c4b5fd;\">Password:</strong>"
               "<br />" +
               text + "</p>";
    };
    const struct {
        const char* name;
        std::optional<std::string> password;
        std::string password_line;
    } cases[] = {
        {"absent", std::nullopt, ""},
        {"empty still shown", std::string{}, password("")},
        {"present", std::string{"aB3dE6gH9jK2"}, password("aB3dE6gH9jK2")},
        {"escaped", std::string{"p&<'\">"}, password("p&amp;&lt;&#39;&quot;&gt;")},
    };
    for (const auto& c : cases) {
        const EmailPayload payload{"cand@example.com", "Ab3De6Gh9Jk2", "Backend round",
                                   "Ada Lovelace", c.password};
        EXPECT_EQ(invitation_html(payload),
                  expected_html("Ada Lovelace", "Backend round", "Ab3De6Gh9Jk2", c.password_line))
            << c.name;
    }
}

TEST(Invitation, PayloadValuesAreInsertedAsEscapedText) {
    const EmailPayload payload{"x@example.com", "id\"'", "R&D <team>",
                               "<script>alert('x')</script>", std::nullopt};
    EXPECT_EQ(invitation_html(payload),
              expected_html("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;",
                            "R&amp;D &lt;team&gt;", "id&quot;&#39;", ""));
}

TEST(Invitation, EscapeHtmlReplacesExactlyTheFiveCharacters) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain text 123", "plain text 123"},
        {"&", "&amp;"},
        {"&amp;", "&amp;amp;"},
        {"<>\"'", "&lt;&gt;&quot;&#39;"},
        {"caf\u00e9 \u2022 \U0001F600", "caf\u00e9 \u2022 \U0001F600"},
    };
    for (const auto& c : cases) EXPECT_EQ(escape_html(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quorel::functions
