#include "ledger/account_tree.hpp"

#include <unordered_set>

#include "db/columns.hpp"

namespace tarnwick {
namespace {

Result<std::vector<std::int64_t>> child_ids(Connection& conn, std::int64_t account_id) {
  auto query = conn.prepare("SELECT id FROM accounts WHERE parent_id = ?1");
  if (!query) return fail("查询子账户失败: " + query.error());
  if (auto bound = query->bind(1, account_id); !bound) {
    return fail("查询子账户失败: " + bound.error());
  }
  return collect_child_ids(*query);
}

// Parents never change once set, but a file edited by hand can still hold a cycle;
// `visited` makes the walk end on any stored data.
Result<std::vector<std::int64_t>> descendants(Connection& conn, std::int64_t account_id,
                                              std::unordered_set<std::int64_t>& visited) {
  std::vector<std::int64_t> result;
  for (std::int64_t child : TRY(child_ids(conn, account_id))) {
    if (!visited.insert(child).second) continue;
    result.push_back(child);
    if (auto below = descendants(conn, child, visited)) {
      result.insert(result.end(), below->begin(), below->end());
    }
  }
  return result;
}

}  // namespace

std::vector<std::int64_t> collect_child_ids(Statement& children) {
  std::vector<std::int64_t> ids;
  for (;;) {
    auto stepped = children.step();
    if (!stepped || !*stepped) return ids;
    if (auto id = read_integer(children, 0)) ids.push_back(*id);
  }
}

Result<std::vector<std::int64_t>> get_descendant_ids(Connection& conn, std::int64_t account_id) {
  std::unordered_set<std::int64_t> visited{account_id};
  return descendants(conn, account_id, visited);
}

}  // namespace tarnwick
