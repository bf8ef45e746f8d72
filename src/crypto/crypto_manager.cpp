/*
 * Each operation takes the master-key lock for just its one step, so reads and writes of the held
 * key never overlap.
 */
#include "crypto/crypto_manager.hpp"

#include <utility>

namespace tarnwick {

bool CryptoManager::is_unlocked() const { return hold()->has_value(); }

void CryptoManager::set_key(Bytes key) { *hold() = std::move(key); }

void CryptoManager::lock() { hold()->reset(); }

std::optional<Bytes> CryptoManager::held_key_for_set_up() const { return *hold(); }

}  // namespace tarnwick
