#include "ledger/account_tree.hpp"

#include <unordered_set>

#include "db/columns.hpp"

namespace tarnwick {
namespace {

Result<std::vector<std::int64_t>> child_ids(Statement& children, std::int64_t account_id) {
  children.reset();
  TRY(children.bind(1, account_id));
  return collect_child_ids(children);
}

}  // namespace

Result<std::vector<std::int64_t>> collect_child_ids(Statement& children) {
  std::vector<std::int64_t> ids;
  while (TRY(children.step())) {
    if (auto id = read_integer(children, 0)) ids.push_back(*id);
  }
  return ids;
}

// A work list instead of the call stack, since a tree may be any number of levels deep.
// Parents never change once set, but a file edited by hand can still hold a cycle:
// `visited` makes the walk end on any stored data.
Result<std::vector<std::int64_t>> get_descendant_ids(Connection& conn, std::int64_t account_id) {
  auto children = conn.prepare("SELECT id FROM accounts WHERE parent_id = ?1");
  if (!children) return fail("查询子账户失败: " + children.error());
  auto top = child_ids(*children, account_id);
  if (!top) return fail("查询子账户失败: " + top.error());

  std::vector<std::int64_t> result;
  std::unordered_set<std::int64_t> visited{account_id};
  // The accounts still to visit, the next one last, so that each child comes right
  // before its own descendants.
  std::vector<std::int64_t> pending(top->rbegin(), top->rend());
  while (!pending.empty()) {
    const std::int64_t id = pending.back();
    pending.pop_back();
    if (!visited.insert(id).second) continue;
    result.push_back(id);
    // A subtree that cannot be read fails the walk: a balance without it would be wrong.
    auto below = child_ids(*children, id);
    if (!below) return fail("查询子账户失败: " + below.error());
    pending.insert(pending.end(), below->rbegin(), below->rend());
  }
  return result;
}

}  // namespace tarnwick
