#pragma once

#include <string>
#include <string_view>

namespace quorel::page {

// The page's origin in both windows: a secure custom scheme answered from the embedded assets.
// It stays the same across versions and platforms: the page's sign-in is stored per origin.
inline constexpr std::string_view kScheme = "app";
inline constexpr std::string_view kHost = "quorel";

// app://quorel/ (or the development server when the build names one).
std::string start_url();

// Whether `url` is on the start URL's origin (scheme, host and port).
bool is_app_url(std::string_view url);

}  // namespace quorel::page
