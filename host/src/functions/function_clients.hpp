#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "functions/invitation.hpp"
#include "net/http_client.hpp"
#include "process/process_info.hpp"

namespace quorel::functions {

struct Config {
    std::string base_url;  // the address the three functions are published under
};

// Each call makes one POST with a client of its own; a non-empty `id_token` is sent as a bearer
// credential. Failures carry the exact text the page is given.

// POST /analyzeProcesses; the model's recommendations.
Result<std::vector<std::string>> analyze_processes(
    const net::ClientFactory& make_client, const Config& config,
    const std::vector<process::ProcessInfo>& processes, const std::optional<std::string>& id_token);

// POST /sendEmail naming the session, the recipient and the password the invitation shows (the
// function writes the e-mail); "✅ Email sent successfully".
Result<std::string> send_invitation(const net::ClientFactory& make_client, const Config& config,
                                    const EmailPayload& payload,
                                    const std::optional<std::string>& id_token);

// POST /createVideoRoom; the room's URL.
Result<std::string> create_video_room(const net::ClientFactory& make_client, const Config& config,
                                      const std::string& room_name,
                                      const std::optional<std::string>& id_token);

}  // namespace quorel::functions
