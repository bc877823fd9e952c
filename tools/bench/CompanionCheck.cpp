// What the check of a delivered companion costs, for scripts/bench: holds
// FILE and hashes it with the program's own check (CCompanion), ROUNDS
// times, and prints the median milliseconds of one check. The expected
// digest is one no file has, so every byte is read and hashed as for a
// match, and the file is let go after each round.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "installer/product/Companions.h"
#include "platform/Win32.h"

// No digest is delivered with this program: the check never matches.
const CompanionDigests& DeliveredDigests() {
  static const CompanionDigests none{};
  return none;
}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: bench-companion-check FILE [ROUNDS]\n", stderr);
    return 10;
  }
  const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
  Vantu::CFSPath path;
  path.SetLocal(argv[1]);  // an ASCII path: the bench's own folder
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    CCompanion companion;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    const CCompanion::State state = companion.Check(path, DeliveredDigests().archive);
    QueryPerformanceCounter(&end);
    if (state != CCompanion::State::kNotOurs) {
      std::fprintf(stderr, "bench-companion-check: the file was not read to its end (state %d)\n",
                   static_cast<int>(state));
      return 3;
    }
    times.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                    static_cast<double>(frequency.QuadPart));
  }
  std::sort(times.begin(), times.end());
  std::printf("%.2f\n", times[times.size() / 2]);
  return 0;
}
