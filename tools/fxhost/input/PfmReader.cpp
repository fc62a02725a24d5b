// PFM read by fxhost itself: the header first, then the file's length is
// checked against the pixels it declares before any pixel memory is taken.
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/input/PfmFormat.h"
#include "tools/fxhost/input/Readers.h"

namespace fxhost {
namespace {

class PfmReader : public FrameReader {
 public:
  std::string FormatName() const override { return "PFM"; }
  RawFrame Read(const std::string& path, const std::string& name, const ReadChoice&) const override {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Error("cannot open '" + name + "'");
    std::string head(kPfmLongestHeader, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the limit gives fewer bytes, and the parser takes those as the whole of
    // its header text.
    head.resize(static_cast<size_t>(file.gcount()));
    const PfmHeader header = ParsePfmHeader(head, name);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw Error("cannot read '" + name + "': " + error.message());
    // A file that ends at or before dataOffset counts as holding 0 pixel bytes instead of wrapping
    // the unsigned subtraction.
    const uint64_t held = size > header.dataOffset ? size - header.dataOffset : 0;
    // The check comes before any pixel memory is taken: a 4x2 "Pf" file needs 32 bytes after its
    // header, whatever size the header declares.
    if (held < header.DataBytes()) {
      throw Error("'" + name + "' is a truncated PFM file: its header declares " + std::to_string(header.width) + "x" +
                  std::to_string(header.height) + " with " + std::to_string(header.channels) + " channel" +
                  (header.channels == 1 ? "" : "s") + " (" + std::to_string(header.DataBytes()) +
                  " bytes of pixels), and it holds " + std::to_string(held));
    }
    std::vector<char> data(static_cast<size_t>(header.DataBytes()));
    // Reading the header from a short file sets eof and fail, which would make the seek that
    // follows fail.
    file.clear();
    // The header read may have gone past dataOffset into the pixels, so the read starts again at
    // the exact offset.
    file.seekg(static_cast<std::streamoff>(header.dataOffset));
    file.read(data.data(), static_cast<std::streamsize>(data.size()));
    // The file can still come up short here, for example if it shrank after its size was taken.
    if (static_cast<size_t>(file.gcount()) != data.size()) throw Error("cannot read the pixels of '" + name + "'");
    RawFrame frame;
    frame.picture = DecodePfmPixels(header, data.data());
    frame.sampleType = SampleType::kFloat32;
    return frame;
  }
};

}  // namespace

std::unique_ptr<FrameReader> MakePfmReader() { return std::make_unique<PfmReader>(); }

}  // namespace fxhost
