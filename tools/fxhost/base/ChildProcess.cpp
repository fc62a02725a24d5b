#include "tools/fxhost/base/ChildProcess.h"

namespace fxhost {

bool ChildProcess::ReadAll(void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const size_t got = Read(bytes, size);
    if (got == 0) return false;
    bytes += got;
    size -= got;
  }
  return true;
}

}  // namespace fxhost
