#pragma once

#include <filesystem>
#include <string>

namespace tarnwick {

// How the start words a database key or a books file that it cannot open; the books
// opened again while the program runs fail with the same words.

inline std::string unreadable_key_message(const std::string& cause) {
  return "数据库密钥存在但无法读取：" + cause + "（请勿删除数据目录）";
}

inline std::string empty_key_message(const std::filesystem::path& key_path) {
  return "数据库密钥文件为空：" + key_path.string();
}

inline std::string unreadable_books_message(const std::string& cause) {
  return "无法读取数据库文件：" + cause;
}

inline std::string unopenable_books_message(const std::string& cause) {
  return "无法打开加密数据库（密钥不匹配或数据库损坏）: " + cause;
}

}  // namespace tarnwick
