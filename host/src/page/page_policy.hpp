#pragma once

#include <string_view>

namespace quorel::page {

// What a window does with a navigation or a request for a new window.
enum class Navigation {
    Allow,          // the web view goes on
    OpenInBrowser,  // cancelled here; the address goes to the system browser
    Block,          // cancelled, nothing else happens
};

// The main frame only ever shows the app's own origin, so the host entry point is never offered to
// another site: a link the user follows to an https address opens in the system browser, anything
// else leaving the origin is stopped. Sub-frames (the video call) are governed by the CSP alone.
Navigation decide_navigation(std::string_view url, bool main_frame, bool user_initiated);

// window.open and target=_blank: https addresses (in a local build also the loopback stand-ins'
// http ones) open in the system browser; there is never a second window.
Navigation decide_new_window(std::string_view url);

// Camera and microphone: only for https sub-domains of the video-call service's domain (and, in a
// local build, its stand-in on loopback).
bool grant_media_capture(std::string_view origin);

}  // namespace quorel::page
