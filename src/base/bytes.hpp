#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarnwick {

// Overwrites the memory in a way the compiler may not drop as a dead store.
void cleanse(void* data, std::size_t size);

// Hands out ordinary heap memory and cleanses it before giving it back, so keys,
// passwords and key texts leave no copy in freed memory, even when a buffer grows.
template <class T>
struct CleansingAllocator {
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using is_always_equal = std::true_type;

  CleansingAllocator() = default;
  template <class U>
  CleansingAllocator(const CleansingAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    cleanse(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }

  template <class U>
  bool operator==(const CleansingAllocator<U>&) const noexcept {
    return true;
  }
};

// The one byte-sequence type of key material and of the small files that hold it.
using Bytes = std::vector<std::uint8_t, CleansingAllocator<std::uint8_t>>;

// The bytes of a text: a password's UTF-8, a key text.
Bytes bytes_of(std::string_view text);
// The same bytes seen as text (not checked for UTF-8).
std::string_view text_of(const Bytes& bytes);

}  // namespace tarnwick
