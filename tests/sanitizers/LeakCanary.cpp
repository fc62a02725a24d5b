// Leaks one block on purpose: the sanitizer stage checks that leak checking,
// with the options every sanitizer build carries, still finds and reports it.
#include <cstdlib>
#include <cstring>

int main() {
  void* lost = std::malloc(4321);
  std::memset(lost, 1, 4321);
  lost = nullptr;
  return 0;
}
