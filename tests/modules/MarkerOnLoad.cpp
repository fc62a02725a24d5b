// A shared library that announces being loaded: its constructor writes the
// file named by QVX_MARKER_FILE. It has no plugMain, so fxhost refuses it
// once loaded; the tests use it to show that a library fxhost must not load
// (one named as a picture, a video or anything else) never ran.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void AnnounceLoading() {
  const char* marker = std::getenv("QVX_MARKER_FILE");
  if (marker == nullptr) return;
  if (FILE* file = std::fopen(marker, "w")) {
    std::fputs("loaded\n", file);
    std::fclose(file);
  }
}

}  // namespace
