/*
 * Turns PNG and JPEG bytes into bottom-up RGBA8 pixels and back, using libpng's simplified API and
 * libjpeg. Decoding picks a decoder by signature, reads the header, checks the claimed size
 * against the caps and the caller's byte limit, and only then allocates pixels. Both JPEG
 * directions run in helper functions that hold the setjmp point, while their callers own the
 * buffers and results that must outlive a jump. Failures come back as an empty result, and the
 * decoders add a reason when the caller passes an error string.
 */
#include "engine/assets/ImageCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace engine {

namespace {

void setError(std::string* error, std::string reason) {
    // A null error means the caller does not want the reason, which is then dropped.
    if (error) *error = std::move(reason);
}

// Empty when the size is acceptable, else the reason.
std::string sizeProblem(const char* format, uint64_t w, uint64_t h, uint64_t maxBytes) {
    const std::string size = std::string(format) + " size " + std::to_string(w) + "x" + std::to_string(h);
    // Both sides are tested before the product, so w * h is computed only for sides up to 16384
    // and cannot overflow. 8192x8192 is exactly 67108864 pixels and passes, while 16384x16384 has
    // acceptable sides but four times too many pixels.
    if (w == 0 || h == 0 || w > uint64_t(ImageCodec::kMaxSide) || h > uint64_t(ImageCodec::kMaxSide) ||
        w * h > ImageCodec::kMaxPixels)
        return size + " is out of range";
    // Four bytes a pixel, whatever the file stores: 1000x500 needs 2000000 bytes, so a maxBytes of
    // 2000000 accepts it and 1999999 refuses it.
    if (w * h * 4 > maxBytes)
        return size + " needs " + std::to_string(w * h * 4) + " bytes of pixels, more than the limit of " +
               std::to_string(maxBytes);
    return {};
}

// libjpeg reports fatal errors through error_exit, which must not return: we
// jump back to the decoder's frame, which owns nothing with a destructor
// between setjmp and the jump.
struct JpegErrorManager {
    // Must stay the first member: libjpeg only knows a pointer to base, and the callbacks cast it
    // back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int warnings;
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* mgr = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    mgr->base.format_message(cinfo, mgr->message);
    // The message is formatted before the jump, since the code at the setjmp point destroys cinfo
    // before it builds the reason.
    std::longjmp(mgr->jump, 1);
}

void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // level -1 is a warning about corrupt or truncated data; libjpeg would
    // fill the rest with grey, which we count as a failed decode.
    if (level < 0) {
        auto* mgr = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        // Only the first warning's text is kept, as later ones tend to follow from it; the count
        // is what makes the decode fail. Trace messages, level 0 and up, are dropped.
        if (mgr->warnings++ == 0) mgr->base.format_message(cinfo, mgr->message);
    }
}

}  // namespace

ImageFormat ImageCodec::Sniff(std::span<const uint8_t> bytes) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Each length test comes before the bytes are read, so an empty or very short span ends up as
    // Unknown.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), png, 8) == 0) return ImageFormat::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

std::optional<Image> ImageCodec::Decode(std::span<const uint8_t> bytes, std::string* error, uint64_t maxBytes) {
    switch (Sniff(bytes)) {
        case ImageFormat::Png:
            return DecodePng(bytes, error, maxBytes);
        case ImageFormat::Jpeg:
            return DecodeJpeg(bytes, error, maxBytes);
        default:
            setError(error, "not a PNG or JPEG image");
            return std::nullopt;
    }
}

std::optional<Image> ImageCodec::DecodePng(std::span<const uint8_t> bytes, std::string* error, uint64_t maxBytes) {
    png_image img;
    // libpng requires a zeroed struct with version set before the first call. From begin_read on,
    // img may hold libpng state, so each way out below calls png_image_free.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        setError(error, std::string("bad PNG: ") + img.message);
        png_image_free(&img);
        return std::nullopt;
    }
    // At this point only the header has been read, so an oversized claim costs no pixel memory.
    if (auto problem = sizeProblem("PNG", img.width, img.height, maxBytes); !problem.empty()) {
        setError(error, std::move(problem));
        png_image_free(&img);
        return std::nullopt;
    }
    // Asks libpng to convert any PNG to 8-bit RGBA. It has to be set before PNG_IMAGE_ROW_STRIDE,
    // which derives the row length from the format.
    img.format = PNG_FORMAT_RGBA;
    Image out;
    out.width = int(img.width);
    out.height = int(img.height);
    out.pixels.resize(size_t(out.width) * out.height);
    // A negative stride stores the rows bottom-up, as textures keep them.
    const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(img));
    if (!png_image_finish_read(&img, nullptr, out.pixels.data(), stride, nullptr)) {
        setError(error, std::string("bad PNG: ") + img.message);
        png_image_free(&img);
        return std::nullopt;
    }
    png_image_free(&img);
    return out;
}

namespace {

// Returns false with mgr.message set; out is filled on success.
bool decodeJpegInto(std::span<const uint8_t> bytes, uint64_t maxBytes, Image& out, JpegErrorManager& mgr,
                    std::string& reason) {
    jpeg_decompress_struct cinfo;
    // jpeg_std_error fills in the default handlers, so ours are installed after it. All of this
    // precedes jpeg_create_decompress, which can itself report an error.
    cinfo.err = jpeg_std_error(&mgr.base);
    mgr.base.error_exit = jpegErrorExit;
    mgr.base.emit_message = jpegEmitMessage;
    mgr.warnings = 0;
    mgr.message[0] = 0;
    std::vector<uint8_t> row;
    // setjmp returns 0 the first time; a fatal error in any libjpeg call below comes back here
    // with 1. Declaring row above this point means the jump skips no destructor, and the normal
    // return frees it.
    if (setjmp(mgr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        reason = std::string("bad JPEG: ") + mgr.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Limits libjpeg's own working memory, which can be large for progressive files because their
    // coefficients are buffered for the whole image. It is set after jpeg_create_decompress, which
    // creates cinfo.mem.
    cinfo.mem->max_memory_to_use = 512l * 1024 * 1024;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (reason = sizeProblem("JPEG", cinfo.image_width, cinfo.image_height, maxBytes); !reason.empty()) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Set after jpeg_read_header, which chooses a default output space from the file. Greyscale
    // and YCbCr files are converted to RGB, so a row is three bytes a pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    out.width = w;
    out.height = h;
    out.pixels.assign(size_t(w) * h, Color32{});
    row.resize(size_t(w) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Read before jpeg_read_scanlines advances output_scanline. With h = 4, the first line (y
        // = 0) lands in row 3 and the last (y = 3) in row 0.
        const int y = int(cinfo.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        // JPEG rows run top-down; ours bottom-up.
        Color32* dst = out.pixels.data() + size_t(h - 1 - y) * w;
        for (int x = 0; x < w; ++x) dst[x] = {row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255};
        if (mgr.warnings > 0) break;
    }
    // Also catches warnings raised while reading the header or starting the decompressor, before
    // the loop ran.
    if (mgr.warnings > 0) {
        reason = std::string("bad JPEG: ") + mgr.message;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

std::optional<Image> ImageCodec::DecodeJpeg(std::span<const uint8_t> bytes, std::string* error, uint64_t maxBytes) {
    // Decode never gets here with empty input, as Sniff would have said Unknown; this covers
    // direct callers.
    if (bytes.empty()) {
        setError(error, "bad JPEG: no data");
        return std::nullopt;
    }
    // These live outside the frame that calls setjmp, so they stay valid after a jump. A partly
    // filled out is discarded on failure.
    JpegErrorManager mgr;
    Image out;
    std::string reason;
    if (!decodeJpegInto(bytes, maxBytes, out, mgr, reason)) {
        setError(error, reason);
        return std::nullopt;
    }
    return out;
}

std::vector<uint8_t> ImageCodec::EncodePng(int width, int height, std::span<const Color32> pixels) {
    // Too few pixels gives an empty result; surplus ones are ignored. The pixels go to libpng as
    // they are, so Color32 must remain four packed bytes in r, g, b, a order.
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * height) return {};
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width);
    img.height = png_uint_32(height);
    img.format = PNG_FORMAT_RGBA;
    const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(img));
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call writes into a buffer
    // of that size and updates size to the bytes written.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), stride, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), stride, nullptr)) return {};
    out.resize(size);
    return out;
}

std::vector<uint8_t> ImageCodec::EncodePngRgb(int width, int height, std::span<const uint8_t> rgb) {
    // Rows are tightly packed, without padding: 100x50 needs 15000 bytes, and the stride below is
    // 300.
    if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * height * 3) return {};
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width);
    img.height = png_uint_32(height);
    img.format = PNG_FORMAT_RGB;
    const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(img));
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgb.data(), stride, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgb.data(), stride, nullptr)) return {};
    out.resize(size);
    return out;
}

namespace {

// Kept in the caller's frame, so that mem and size, which libjpeg changes after setjmp, still have
// defined values after a jump.
struct JpegEncodeState {
    jpeg_compress_struct cinfo;
    unsigned char* mem = nullptr;
    unsigned long size = 0;
};

// Returns false on a libjpeg error, without passing on the message. row must already hold width *
// 3 bytes; sizing it in the caller keeps allocations out of the setjmp frame.
bool encodeJpegInto(int width, int height, std::span<const Color32> pixels, int quality, JpegEncodeState& st,
                    JpegErrorManager& mgr, std::vector<uint8_t>& row) {
    st.cinfo.err = jpeg_std_error(&mgr.base);
    mgr.base.error_exit = jpegErrorExit;
    mgr.warnings = 0;
    if (setjmp(mgr.jump)) {
        jpeg_destroy_compress(&st.cinfo);
        return false;
    }
    jpeg_create_compress(&st.cinfo);
    // mem is null and size 0 here, so libjpeg allocates the output buffer itself and grows it as
    // needed.
    jpeg_mem_dest(&st.cinfo, &st.mem, &st.size);
    st.cinfo.image_width = JDIMENSION(width);
    st.cinfo.image_height = JDIMENSION(height);
    st.cinfo.input_components = 3;
    st.cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality comes after,
    // because the defaults would overwrite it.
    jpeg_set_defaults(&st.cinfo);
    jpeg_set_quality(&st.cinfo, quality, TRUE);
    jpeg_start_compress(&st.cinfo, TRUE);
    while (st.cinfo.next_scanline < st.cinfo.image_height) {
        // Reads our rows from the end, since JPEG wants the top row first: with height 4, scanline
        // 0 comes from row 3.
        const Color32* src = pixels.data() + size_t(height - 1 - int(st.cinfo.next_scanline)) * width;
        for (int x = 0; x < width; ++x) {
            row[x * 3] = src[x].r;
            row[x * 3 + 1] = src[x].g;
            row[x * 3 + 2] = src[x].b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&st.cinfo, rows, 1);
    }
    // Flushes the remaining data and stores the final buffer and length in st, so neither is
    // usable before this.
    jpeg_finish_compress(&st.cinfo);
    jpeg_destroy_compress(&st.cinfo);
    return true;
}

}  // namespace

std::vector<uint8_t> ImageCodec::EncodeJpeg(int width, int height, std::span<const Color32> pixels, int quality) {
    if (width <= 0 || height <= 0 || width > 65500 || height > 65500 || pixels.size() < size_t(width) * height)
        return {};
    JpegEncodeState st;
    JpegErrorManager mgr;
    std::vector<uint8_t> row(size_t(width) * 3);
    std::vector<uint8_t> out;
    // Out-of-range quality is clamped, not refused: 0 becomes 1 and 150 becomes 100.
    if (encodeJpegInto(width, height, pixels, std::clamp(quality, 1, 100), st, mgr, row))
        out.assign(st.mem, st.mem + st.size);
    std::free(st.mem);
    return out;
}

TexturePtr ImageCodec::LoadTexture(std::span<const uint8_t> bytes, const std::string& name, bool readable,
                                   std::string* error) {
    // Uses the default byte limit, as callers cannot pass their own here.
    auto img = Decode(bytes, error);
    if (!img) return nullptr;
    auto tex = std::make_shared<Texture>(img->width, img->height, readable);
    tex->setName(name);
    // The pixels are moved, not copied, and must be in place before Apply.
    tex->raw() = std::move(img->pixels);
    tex->Apply();
    return tex;
}

}  // namespace engine
