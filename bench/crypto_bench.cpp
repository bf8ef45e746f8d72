// The cost of the key operations that run while every other command waits.
#include <benchmark/benchmark.h>

#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"
#include "crypto/random.hpp"

namespace tarnwick {
namespace {

void DeriveKey(benchmark::State& state) {
  const Bytes password = bytes_of("20000101");
  const Bytes salt = generate_salt();
  for (auto _ : state) benchmark::DoNotOptimize(derive_key(password, salt));
}
BENCHMARK(DeriveKey)->Unit(benchmark::kMillisecond)->Iterations(5);

void WrapAndUnwrapMasterKey(benchmark::State& state) {
  const Bytes master_key = random_bytes(32);
  const Bytes key = random_bytes(32);
  for (auto _ : state) {
    auto blob = wrap_key(master_key, key);
    benchmark::DoNotOptimize(unwrap_key(*blob, key));
  }
}
BENCHMARK(WrapAndUnwrapMasterKey)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnwick
