#include "platform/Png.h"

#include <stdexcept>
#include <string>

#include "platform/FileOutput.h"

#ifndef SL_NO_LIBPNG
#include <png.h>
#endif

namespace engine {

namespace {

void checkSize(int width, int height, std::span<const uint8_t> rgba) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("encodePng: size must be at least 1 x 1, got " + std::to_string(width) + " x " +
                                    std::to_string(height));
    const size_t need = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (rgba.size() != need)
        throw std::invalid_argument("encodePng: " + std::to_string(width) + " x " + std::to_string(height) +
                                    " RGBA needs " + std::to_string(need) + " bytes, got " + std::to_string(rgba.size()));
}

#ifdef SL_NO_LIBPNG

[[noreturn]] void noLibpng() { throw std::runtime_error("PNG pictures are not made in this build (it has no libpng)"); }

}  // namespace

bool pngSupported() { return false; }

std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba) {
    checkSize(width, height, rgba);
    noLibpng();
}

PngImage decodePng(std::span<const uint8_t>) { noLibpng(); }

#else

// One file being made: libpng's state, the bytes so far and libpng's reason when it fails.
struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t> out;
    std::string error;
    ~Writer() { png_destroy_write_struct(&png, &info); }
};

// libpng's errors must not return into it: the reason is kept and libpng jumps back to write().
[[noreturn]] void failed(png_structp png, png_const_charp message) {
    static_cast<Writer*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}
void warned(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* w = static_cast<Writer*>(png_get_io_ptr(png));
    w->out.insert(w->out.end(), data, data + length);
}

void writeRows(png_structp png, png_uint_32 width, png_uint_32 height, const uint8_t* rgba) {
    const size_t row = size_t{width} * 4;
    for (size_t y = 0; y < height; ++y) png_write_row(png, rgba + y * row);
}

// Everything libpng may fail in, with nothing of C++'s to unwind between here and the jump.
bool write(Writer& w, png_uint_32 width, png_uint_32 height, const uint8_t* rgba) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_write_fn(w.png, &w, appendBytes, nullptr);
    png_set_IHDR(w.png, w.info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(w.png, 9);
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(w.png, w.info);
    writeRows(w.png, width, height, rgba);
    png_write_end(w.png, nullptr);
    return true;
}

}  // namespace

bool pngSupported() { return true; }

std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba) {
    checkSize(width, height, rgba);
    Writer w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, failed, warned);
    if (w.png) w.info = png_create_info_struct(w.png);
    if (!w.png || !w.info) throw std::runtime_error("encodePng: libpng could not start");
    if (!write(w, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), rgba.data()))
        throw std::runtime_error("encodePng: " + w.error);
    return std::move(w.out);
}

PngImage decodePng(std::span<const uint8_t> file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    auto fail = [&](const char* what) {
        std::string reason = std::string("PNG ") + what + ": " + image.message;
        png_image_free(&image);
        throw std::runtime_error(reason);
    };
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) fail("unreadable");
    image.format = PNG_FORMAT_RGBA;
    PngImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) fail("damaged");
    return out;
}

#endif

void writePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgba) {
    const std::vector<uint8_t> png = encodePng(width, height, rgba);
    if (auto failure = replaceFileAtomically(path, {reinterpret_cast<const char*>(png.data()), png.size()}))
        throw std::runtime_error(failure->refused ? failure->message : "cannot write " + path.string() + ": " + failure->message);
}

}  // namespace engine
