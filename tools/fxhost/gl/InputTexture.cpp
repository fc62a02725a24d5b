/*
 * Creates the GL texture that carries the input picture to the module and refills it for each
 * picture. The constructor fixes the size, internal format, pixel format and sample type from a
 * sample picture and fills the TextureDescriptor the module reads; Upload must then get pictures
 * of that same format, since it reuses those saved types. Float pictures upload as 32-bit floats
 * and 16-bit ones as unsigned shorts straight from the picture's storage, while 8-bit samples are
 * narrowed band by band through a staging buffer. The GL context must be current for construction,
 * Upload and destruction.
 */
#include "tools/fxhost/gl/InputTexture.h"

#include <algorithm>

#include "tools/fxhost/base/Error.h"
#include "tools/fxhost/gl/GLFunctions.h"

namespace fxhost {
namespace {

struct TextureFormat {
  GLint internalFormat;
  GLenum pixelFormat;
};

// Channel counts other than 1 to 3 take the four-channel format, and any depth but 16 takes the
// 8-bit formats.
TextureFormat FormatFor(uint32_t channels, uint32_t bitDepth, bool isFloat) {
  if (isFloat) {
    switch (channels) {
      case 1: return {GL_R32F, GL_RED};
      case 2: return {GL_RG32F, GL_RG};
      case 3: return {GL_RGB32F, GL_RGB};
      default: return {GL_RGBA32F, GL_RGBA};
    }
  }
  const bool wide = bitDepth == 16;
  switch (channels) {
    case 1: return {wide ? GL_R16 : GL_R8, GL_RED};
    case 2: return {wide ? GL_RG16 : GL_RG8, GL_RG};
    case 3: return {wide ? GL_RGB16 : GL_RGB8, GL_RGB};
    default: return {wide ? GL_RGBA16 : GL_RGBA8, GL_RGBA};
  }
}

}  // namespace

uint32_t InputTexture::NextPowerOfTwo(uint32_t value) {
  uint32_t power = 1;
  while (power < value) power <<= 1;
  return power;
}

InputTexture::InputTexture(const Image& format, bool pad, bool nearestFiltering) {
  descriptor.width = format.width;
  descriptor.height = format.height;
  descriptor.hardwareWidth = pad ? NextPowerOfTwo(format.width) : format.width;
  descriptor.hardwareHeight = pad ? NextPowerOfTwo(format.height) : format.height;
  channels = format.channels;
  // The sample type chosen here also decides, in Upload, which storage the pixels come from.
  sampleType = format.IsFloat() ? GL_FLOAT : format.bitDepth == 16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE;
  const TextureFormat textureFormat = FormatFor(format.channels, format.bitDepth, format.IsFloat());
  pixelFormat = textureFormat.pixelFormat;

  glGenTextures(1, &texture);
  descriptor.textureName = texture;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearestFiltering ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearestFiltering ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Only level 0 exists, so the texture is complete without mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  if (format.channels <= 2) {
    // Grey reads as (g, g, g), with alpha from the second channel or 1.
    const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, format.channels == 2 ? GL_GREEN : GL_ONE};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  // Padded, the texture is zeros everywhere first, so the padding holds
  // defined values; unpadded, every texel is uploaded before any frame, and
  // a texture of the picture's size is not filled twice.
  const bool padded = descriptor.hardwareWidth != format.width || descriptor.hardwareHeight != format.height;
  const size_t bytesPerSample = format.IsFloat() ? 4 : format.bitDepth == 16 ? 2 : 1;
  // A 1000x600 RGB 8-bit picture padded to 1024x1024 needs 1024*1024*3 bytes, 3 MiB of zeros,
  // freed when the constructor returns.
  const std::vector<uint8_t> zeros(padded ? static_cast<size_t>(descriptor.hardwareWidth) *
                                                descriptor.hardwareHeight * channels * bytesPerSample
                                          : 0);
  // Rows are tightly packed: a 3-channel 8-bit row of odd width is not a multiple of 4 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, textureFormat.internalFormat, static_cast<GLsizei>(descriptor.hardwareWidth),
               static_cast<GLsizei>(descriptor.hardwareHeight), 0, pixelFormat, sampleType,
               padded ? zeros.data() : nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  CheckGLError("allocating the input texture");
}

InputTexture::~InputTexture() { glDeleteTextures(1, &texture); }

void InputTexture::Upload(const Image& picture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Picture row 0 (its top) goes to texture row 0, which the module samples at v = 0.
  if (sampleType != GL_UNSIGNED_BYTE) {
    const void* pixels = sampleType == GL_FLOAT ? static_cast<const void*>(picture.floats.data())
                                                : static_cast<const void*>(picture.samples.data());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(picture.width),
                    static_cast<GLsizei>(picture.height), pixelFormat, sampleType, pixels);
  } else {
    // 8-bit samples are held in 16-bit storage: narrowed a band of rows at a
    // time, so the narrowed copy stays small whatever the picture's size.
    const size_t rowSamples = static_cast<size_t>(picture.width) * picture.channels;
    // Rows per band fit kStagingBytes: a 1920-wide RGB picture has 5760 samples a row, and 4194304
    // / 5760 gives 728 rows; at least one row, at most the picture's height.
    const uint32_t bandRows =
        static_cast<uint32_t>(std::max<size_t>(1, std::min<size_t>(picture.height, kStagingBytes / rowSamples)));
    staging.resize(rowSamples * bandRows);
    for (uint32_t top = 0; top < picture.height; top += bandRows) {
      const uint32_t rows = std::min(bandRows, picture.height - top);
      const uint16_t* from = picture.samples.data() + static_cast<size_t>(top) * rowSamples;
      // The copy converts each 16-bit sample to uint8_t as it goes.
      std::copy(from, from + static_cast<size_t>(rows) * rowSamples, staging.begin());
      // Each band goes to its own rows starting at top, from column 0, so a padded texture keeps
      // its zeros beyond the picture.
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(top), static_cast<GLsizei>(picture.width),
                      static_cast<GLsizei>(rows), pixelFormat, sampleType, staging.data());
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  CheckGLError("uploading the input picture");
}

}  // namespace fxhost
