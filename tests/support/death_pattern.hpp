#pragma once

#include <regex>
#include <string>

// The message as a death-test pattern that matches it literally.
inline std::string literally(const std::string& message) {
  return std::regex_replace(message, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}
