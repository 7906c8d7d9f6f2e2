/*
 * Encodes one-byte colour indices as a PNG in memory with libpng's simplified API: the buffer
 * starts at the worst-case size and is cut to the bytes written.
 */
#include "host/files/png_image.h"

#include <png.h>

namespace bf {

bool encodePng(int width, int height, std::span<const uint8_t> picture, ColourMap colours, std::vector<uint8_t>& png,
    std::string& problem)
{
    // Widened before multiplying, so large sides cannot overflow int. A longer picture passes, its
    // tail unused; a refusal here leaves png untouched.
    if (width <= 0 || height <= 0 ||
        picture.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        problem = "no picture of " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    // Room for the largest PNG the picture can make, so that it is encoded once.
    png.resize(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = png.size();
    // The row stride is width, so rows must follow each other without padding.
    if (png_image_write_to_memory(&image, png.data(), &size, 0, picture.data(), width, colours.data()) == 0) {
        problem = image.message;
        png.clear();
        return false;
    }
    png.resize(size);
    return true;
}

}  // namespace bf
