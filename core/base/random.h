// Random values for salts, tokens and shuffle seeds. The generator is seeded
// once per process from the system's random source, so launches differ.
//
// Thread safety: callable from any thread.

#ifndef TULK_CORE_BASE_RANDOM_H_
#define TULK_CORE_BASE_RANDOM_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tulk {

// count characters, each a digit or an ASCII letter.
std::string randomAlphanumeric(std::size_t count);

// A uniformly distributed 32-bit value.
std::uint32_t randomUint32();

}  // namespace Tulk

#endif  // TULK_CORE_BASE_RANDOM_H_
