// Leaks one block on purpose: the sanitizer stage checks that the leak check
// made before the libraries are finalised still finds and reports it.
#include <cstdlib>
#include <cstring>

int main() {
  void* lost = std::malloc(4321);
  std::memset(lost, 1, 4321);
  lost = nullptr;
  return 0;
}
