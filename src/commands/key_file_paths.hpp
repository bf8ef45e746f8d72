/*
 * Holds one data directory and the full path of each key file inside it; the constructor fills
 * every path, so all members are set once constructed.
 */
#pragma once

#include <filesystem>

namespace tarnwick {

// The key files of one data directory.
struct KeyFilePaths {
  explicit KeyFilePaths(const std::filesystem::path& data_dir);

  std::filesystem::path data_dir;
  std::filesystem::path master_key;
  std::filesystem::path salt;
  std::filesystem::path dbkey;
  std::filesystem::path recovery;
  std::filesystem::path security_question;
  std::filesystem::path security_hash;
  std::filesystem::path attempts;
  std::filesystem::path answer_attempts;
};

}  // namespace tarnwick
