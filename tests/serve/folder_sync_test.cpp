// A folder the program creates reaches the disk in its parent before anything inside it
// is synced: a power cut cannot keep a key file whose folder it loses.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "password_books.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

class FolderSync : public PasswordBooks {};

TEST_F(FolderSync, EveryCreatedFolderIsSyncedIntoItsParentBeforeWhatItHolds) {
  const std::string log = (config_home().parent_path() / "strace.log").string();
  {
    Bridge bridge({"strace", "-f", "-qq", "-y", "-o", log, "-e", "trace=mkdir,fsync"}, false);
    ASSERT_TRUE(bridge.succeeds("cmd_set_password", {{"password", NEW_PASSWORD}}));
  }
  // The calls in order: a created folder, or the path of what was synced.
  const std::regex created(R"re(mkdir\("([^"]+)", 0[0-7]+\) = 0)re");
  const std::regex synced(R"re(fsync\(\d+<([^>]+)>\) = 0)re");
  std::vector<std::pair<bool, fs::path>> calls;
  std::istringstream lines(read_bytes(log));
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, created)) calls.push_back({true, match[1].str()});
    if (std::regex_search(line, match, synced)) calls.push_back({false, match[1].str()});
  }

  std::vector<fs::path> folders;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!calls[i].first) continue;
    const fs::path folder = calls[i].second;
    folders.push_back(folder);
    bool parent_synced = false;
    for (std::size_t j = i + 1; j < calls.size() && !parent_synced; ++j) {
      if (calls[j].first) continue;
      const fs::path& path = calls[j].second;
      parent_synced = path == folder.parent_path();
      const bool inside = path == folder || path.string().starts_with(folder.string() + "/");
      EXPECT_FALSE(inside && !parent_synced) << path << " was synced before " << folder;
      if (inside) break;
    }
    EXPECT_TRUE(parent_synced) << folder << " was never synced into its parent";
  }
  // The data folder and the protection key's folder, with the parents they lacked.
  EXPECT_NE(std::find(folders.begin(), folders.end(), dir()), folders.end());
  EXPECT_NE(std::find(folders.begin(), folders.end(), config_home() / BUNDLE_IDENTIFIER),
            folders.end());
}

}  // namespace
}  // namespace tarnwick
