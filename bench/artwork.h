// Card artwork for the benchmarks: a photographic-like picture with lines of
// black text, made the same way on every run.
#pragma once
#include <cstdint>
#include <vector>

namespace t65::bench {

// 32-bit pixels as the driver's surface holds them (R, G, B in bytes 0..2;
// byte 3 set where black text was marked for the resin panel), rows top
// first. `seed` varies the picture between the two sides of a card.
std::vector<std::uint32_t> MakeArtwork(int width, int height, unsigned seed);

}  // namespace t65::bench
