// Runs each browser library once under node, on data it makes itself, so a library that builds
// but does not work (a wrong configuration header, a codec left out) fails here rather than in
// the program: libs_check <font file>. Prints one line per library; exits non-zero on a fault.
#include <SDL.h>
#include <SDL_image.h>
#include <expat.h>
#include <fast_float/fast_float.h>
#include <fmt/format.h>
#include <fribidi.h>
#include <ft2build.h>
#include <hb-ft.h>
#include <hb.h>
#include <jpeglib.h>
#include <png.h>
#include <sndfile.h>
#include <soxr.h>
#include <zlib.h>

#include <pugixml.hpp>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Shared by all the checks: report() raises it and main turns a non-zero value into exit code 1,
// so one failed check does not keep the later ones from running.
int failures = 0;

// The detail goes through %s rather than serving as the format, so a percent sign in a library's
// message prints as it is.
void report(const char* library, bool ok, const std::string& detail) {
    std::printf("%-10s %s  %s\n", library, ok ? "ok  " : "FAIL", detail.c_str());
    if (!ok) ++failures;
}

// The length is truncated to whole samples: 48000 Hz for 0.5 s gives 24000. The tone peaks at 0.5,
// half of full scale.
std::vector<float> sine(int rate, double seconds, double hz) {
    std::vector<float> samples(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < samples.size(); ++i) {
        // The product is already a double when it is divided by rate, so no integer division takes
        // place. At 440 Hz and 48000 Hz one cycle spans about 109.1 samples.
        samples[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    }
    return samples;
}

// The frequency of a sine from its rising zero crossings, skipping a codec's lead-in.
double frequencyOf(const std::vector<float>& samples, int rate) {
    int crossings = 0;
    size_t first = 0, last = 0;
    // Drops the first and last eighth: of 24000 samples it looks at 3001 to 20999. Starting one
    // past the eighth keeps samples[i - 1] in range, and an empty vector gives a loop that never
    // runs.
    for (size_t i = samples.size() / 8 + 1; i < samples.size() * 7 / 8; ++i) {
        // Strictly below zero, then zero or above, so a sample of exactly 0 on the way up is
        // counted once.
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    // N crossings enclose N - 1 whole periods. Crossings at 100, 209 and 318 at 48000 Hz give 2 *
    // 48000 / 218, about 440.4 Hz. Fewer than two give 0, which avoids dividing by zero and fails
    // the callers' pitch tests.
    return crossings < 2 ? 0 : (crossings - 1) * static_cast<double>(rate) / (last - first);
}

// Root of the mean square, about 0.354 for a sine that peaks at 0.5. An empty vector gives 0
// instead of a division by zero.
double rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += s * s;
    return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

void checkZlib() {
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "kick snare hat " + std::to_string(i % 7);
    // compressBound gives the worst-case size for the 64000 bytes of text (4000 times 16).
    // compress takes packedSize as the room available and overwrites it with the length used,
    // which is what uncompress must be given below.
    uLongf packedSize = compressBound(text.size());
    std::vector<Bytef> packed(packedSize);
    compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size());
    std::string back(text.size(), '\0');
    // Also in and out: the capacity before the call, the unpacked length after it.
    uLongf backSize = back.size();
    const int result =
        uncompress(reinterpret_cast<Bytef*>(back.data()), &backSize, packed.data(), packedSize);
    report("zlib", result == Z_OK && back == text,
           fmt::format("{} bytes -> {} and back", text.size(), packedSize));
}

// Encodes a 24x16 picture, left half red and right half blue, with libpng or libjpeg, then
// loads it through SDL2_image as the program loads its pictures.
std::vector<unsigned char> twoColourPicture(int width, int height, int channels) {
    std::vector<unsigned char> pixels(width * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are packed without padding. Both encoders depend on this: encodePng passes a
            // row stride of 0 and encodeJpeg steps by width * 3.
            unsigned char* p = &pixels[(y * width + x) * channels];
            // At width 24, columns 0 to 11 become (220, 30, 20) and columns 12 to 23 become (20,
            // 30, 200), the values checkPicture looks for. A change here must be made there too.
            p[0] = x < width / 2 ? 220 : 20;
            p[1] = 30;
            p[2] = x < width / 2 ? 20 : 200;
            if (channels == 4) p[3] = 255;
        }
    }
    return pixels;
}

std::vector<unsigned char> encodePng(int width, int height) {
    const std::vector<unsigned char> pixels = twoColourPicture(width, height, 4);
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, this call only works out the size of the file; the second call writes it
    // into a vector of that size.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<unsigned char> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr))
        file.clear();
    // A failed write leaves the vector empty, so checkPicture has nothing to load.
    return file;
}

std::vector<unsigned char> encodeJpeg(int width, int height) {
    std::vector<unsigned char> pixels = twoColourPicture(width, height, 3);
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before jpeg_create_compress, which can already raise an
    // error. The standard handler ends the process on a fatal error instead of returning here.
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory itself and replaces it as the
    // output grows. The pointer and size are therefore to be read only after jpeg_finish_compress.
    jpeg_mem_dest(&encoder, &buffer, &size);
    encoder.image_width = width;
    encoder.image_height = height;
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so that is set first; the quality comes after,
    // because this call resets it.
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 95, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (encoder.next_scanline < encoder.image_height) {
        JSAMPROW row = &pixels[encoder.next_scanline * width * 3];
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    // Copied once the encoder has finished. jpeg_destroy_compress does not release the memory
    // destination's buffer, so it is freed separately below.
    std::vector<unsigned char> file(buffer, buffer + size);
    jpeg_destroy_compress(&encoder);
    std::free(buffer);
    return file;
}

// The tolerance is the largest difference allowed in each of red, green and blue: 0 demands exact
// values, as main does for PNG, while 12 lets JPEG's losses through.
void checkPicture(const char* library, const std::vector<unsigned char>& file, int tolerance) {
    const int width = 24, height = 16;
    SDL_Surface* loaded =
        IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    if (!loaded) {
        report(library, false, fmt::format("SDL2_image cannot load it: {}", IMG_GetError()));
        return;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order, so the indices in
    // pixel() hold whatever format the decoder chose.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    auto pixel = [&](int x, int y) {
        // Steps by pitch and not by width * 4, since a surface may pad its rows.
        const auto* row = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
        return std::vector<int>{row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
    };
    auto near = [&](const std::vector<int>& got, std::vector<int> want) {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(got[i] - want[i]) > tolerance) return false;
        }
        return true;
    };
    // The size is compared first, so a smaller picture is never read at these points. Columns 2
    // and 21 lie well away from the colour edge at column 12, where lossy coding distorts most.
    const bool ok = rgba->w == width && rgba->h == height && near(pixel(2, 8), {220, 30, 20}) &&
                    near(pixel(21, 8), {20, 30, 200});
    report(library, ok,
           fmt::format("{} bytes -> {}x{} through SDL2_image, red left and blue right", file.size(),
                       rgba->w, rgba->h));
    SDL_FreeSurface(rgba);
}

// A growing file in memory for libsndfile's virtual I/O.
struct MemoryFile {
    std::vector<unsigned char> bytes;
    // One position serves reading, writing, seeking and telling, so whoever switches from writing
    // to reading has to rewind it.
    sf_count_t position = 0;
};

// The callbacks capture nothing, so they convert to plain function pointers. Their state is the
// MemoryFile given to sf_open_virtual, which comes back as the last argument and must outlive the
// open handle.
SF_VIRTUAL_IO memoryIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* f) {
        return static_cast<sf_count_t>(static_cast<MemoryFile*>(f)->bytes.size());
    };
    io.seek = [](sf_count_t offset, int whence, void* f) {
        auto* file = static_cast<MemoryFile*>(f);
        // The offset counts from the start, the current position or the end: with 100 bytes, -20
        // from the end lands on 80. A target before the start becomes 0, while one past the end is
        // kept.
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? file->position
                                                     : static_cast<sf_count_t>(file->bytes.size());
        file->position = std::max<sf_count_t>(0, base + offset);
        return file->position;
    };
    io.read = [](void* out, sf_count_t count, void* f) {
        auto* file = static_cast<MemoryFile*>(f);
        const sf_count_t size = static_cast<sf_count_t>(file->bytes.size());
        // Reads no more than is left: at position 90 of 100, a request for 32 bytes yields 10. At
        // the end it yields 0.
        const sf_count_t n = std::clamp<sf_count_t>(size - file->position, 0, count);
        std::memcpy(out, file->bytes.data() + file->position, n);
        file->position += n;
        return n;
    };
    io.write = [](const void* in, sf_count_t count, void* f) {
        auto* file = static_cast<MemoryFile*>(f);
        // Grows only when the write passes the end, so going back to rewrite earlier bytes, such
        // as a header, keeps the data after them.
        if (file->position + count > static_cast<sf_count_t>(file->bytes.size()))
            file->bytes.resize(file->position + count);
        std::memcpy(file->bytes.data() + file->position, in, count);
        file->position += count;
        return count;
    };
    io.tell = [](void* f) { return static_cast<MemoryFile*>(f)->position; };
    return io;
}

// Writes a 440 Hz tone in `format`, reads it back and compares: exact for the lossless formats,
// the same pitch and loudness for the lossy ones.
void checkSound(const char* name, int format, bool lossless) {
    const int rate = 48000;
    const std::vector<float> tone = sine(rate, 0.5, 440);
    MemoryFile file;
    SF_VIRTUAL_IO io = memoryIo();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!out) {
        // No handle exists after a failed open, so the null argument asks libsndfile for the error
        // of that open.
        report("sndfile", false, fmt::format("{}: cannot write: {}", name, sf_strerror(nullptr)));
        return;
    }
    sf_writef_float(out, tone.data(), static_cast<sf_count_t>(tone.size()));
    // Closing flushes the encoder and completes the file, so it must come before reading back.
    sf_close(out);

    file.position = 0;
    // For reading, SF_INFO has to start zeroed; libsndfile fills it in from the file's header.
    SF_INFO readInfo{};
    SNDFILE* in = sf_open_virtual(&io, SFM_READ, &readInfo, &file);
    if (!in) {
        report("sndfile", false,
               fmt::format("{}: cannot read back: {}", name, sf_strerror(nullptr)));
        return;
    }
    // Room for twice the frames, so a codec that adds padding shows up as a longer result instead
    // of being cut to the expected length. The resize then keeps only the frames read.
    std::vector<float> back(tone.size() * 2);
    back.resize(sf_readf_float(in, back.data(), static_cast<sf_count_t>(back.size())));
    sf_close(in);

    bool ok = readInfo.samplerate == rate && readInfo.channels == 1;
    double error = 0;
    if (lossless) {
        // The length test also guards the loop below, which does not index back once ok is false.
        ok = ok && back.size() == tone.size();
        for (size_t i = 0; ok && i < tone.size(); ++i)
            error = std::max(error, double(std::abs(back[i] - tone[i])));
        // One step of 24-bit audio is about 1.2e-7 of full scale, so this limit leaves ample room
        // for rounding.
        ok = ok && error < 1e-4;
    }
    const double hz = frequencyOf(back, rate);
    // The level covers every frame returned, so silent padding lowers it: 2400 silent frames after
    // 24000 of tone give about 0.95.
    const double loudness = rms(back) / rms(tone);
    ok = ok && std::abs(hz - 440) < 2 && loudness > 0.8 && loudness < 1.25;
    report("sndfile", ok,
           fmt::format("{:<11} {:>6} bytes, {} frames back, {:.1f} Hz, level {:.2f}", name,
                       file.bytes.size(), back.size(), hz, loudness));
}

// Streams a tone through soxr in blocks, as the program's resampler does, at the quality the
// program uses (single precision inside) and at a very high one (double precision inside).
void checkSoxr() {
    const std::vector<float> tone = sine(48000, 0.5, 440);
    for (const auto& [name, recipe] : {std::pair{"HQ", SOXR_HQ}, std::pair{"VHQ", SOXR_VHQ}}) {
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
        soxr_error_t error = nullptr;
        soxr_t resampler = soxr_create(48000, 44100, 1, &error, &io, &quality, nullptr);
        // The rate goes down, so room for the input length is enough: 24000 frames become 24000 *
        // 44100 / 48000 = 22050, the count demanded below.
        std::vector<float> out(tone.size());
        size_t made = 0;
        for (size_t taken = 0; !error && taken < tone.size();) {
            size_t used = 0, done = 0;
            const size_t block = std::min<size_t>(1000, tone.size() - taken);
            error = soxr_process(resampler, tone.data() + taken, block, &used, out.data() + made,
                                 out.size() - made, &done);
            // soxr may take fewer frames than it is offered, so the input advances by what was
            // used, not by the block size.
            taken += used;
            made += done;
        }
        // A null input tells soxr that the stream has ended, and the calls repeat until it has no
        // delayed frames left to give. done starts at 1 only to enter the loop; each pass replaces
        // it before it is added to made.
        for (size_t done = 1; !error && done > 0; made += done) {
            error = soxr_process(resampler, nullptr, 0, nullptr, out.data() + made,
                                 out.size() - made, &done);
        }
        soxr_delete(resampler);
        out.resize(made);
        const double hz = frequencyOf(out, 44100);
        report(
            "soxr", !error && made == 22050 && std::abs(hz - 440) < 1,
            fmt::format("{:<3} 48000 -> 44100 Hz in blocks: {} frames, {:.1f} Hz", name, made, hz));
    }
}

void checkFonts(const char* fontPath) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // FreeType returns 0 for success, so either call failing leads into this branch, and the face
    // is opened only if the library started.
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath, 0, &face)) {
        report("freetype", false, fmt::format("cannot open {}", fontPath));
        return;
    }
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, 32);
    const FT_UInt glyph = FT_Get_Char_Index(face, 'D');
    int inked = 0;
    // Glyph index 0 stands for a character the font lacks, so inked then stays 0 and the check
    // fails.
    if (glyph && !FT_Load_Glyph(face, glyph, FT_LOAD_RENDER)) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned i = 0; i < bitmap.rows * static_cast<unsigned>(bitmap.pitch); ++i)
            inked += bitmap.buffer[i] > 128;
    }
    report("freetype", inked > 20,
           fmt::format("{} {}: 'D' at 32 px inks {} pixels", face->family_name, face->style_name,
                       inked));

    // Created after the pixel size is set, because HarfBuzz takes its scale from the face at this
    // point. The font holds its own reference to the face.
    hb_font_t* font = hb_ft_font_create_referenced(face);
    auto shape = [&](const char* text, hb_direction_t direction, hb_script_t script) {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text, -1, 0, -1);
        hb_buffer_set_direction(buffer, direction);
        hb_buffer_set_script(buffer, script);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        // After shaping, codepoint holds a glyph index and no longer a character, and cluster
        // holds the byte offset in the UTF-8 text. The array belongs to the buffer, so it is
        // copied out before the buffer is destroyed.
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        std::vector<std::pair<unsigned, unsigned>> glyphs;  // glyph, cluster
        for (unsigned i = 0; i < count; ++i)
            glyphs.emplace_back(infos[i].codepoint, infos[i].cluster);
        hb_buffer_destroy(buffer);
        return glyphs;
    };
    // One glyph is expected for each of the 8 characters, space included, so a font that joins two
    // of these letters into a ligature would fail.
    const auto latin = shape("Drum kit", HB_DIRECTION_LTR, HB_SCRIPT_LATIN);
    const auto hebrew = shape("\u05e9\u05dc\u05d5\u05dd", HB_DIRECTION_RTL, HB_SCRIPT_HEBREW);
    auto mapped = [](const auto& glyphs) {
        return std::all_of(glyphs.begin(), glyphs.end(), [](auto g) { return g.first != 0; });
    };
    // Right to left, the first glyph is the last letter (cluster 6: four two-byte letters).
    const bool ok = latin.size() == 8 && mapped(latin) && hebrew.size() == 4 && mapped(hebrew) &&
                    hebrew.front().second == 6 && hebrew.back().second == 0;
    report(
        "harfbuzz", ok,
        fmt::format("{}: \"Drum kit\" {} glyphs; Hebrew right to left {} glyphs, clusters {}..{}",
                    hb_version_string(), latin.size(), hebrew.size(),
                    hebrew.empty() ? 0 : hebrew.front().second,
                    hebrew.empty() ? 0 : hebrew.back().second));
    // Released before FreeType shuts down, since FT_Done_FreeType also discards the face this font
    // refers to.
    hb_font_destroy(font);
    FT_Done_FreeType(library);
}

// A colour emoji font holds its glyphs as PNG pictures, which FreeType decodes with libpng.
void checkColourEmoji(const char* fontPath) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath, 0, &face)) {
        report("freetype", false, fmt::format("cannot open {}", fontPath));
        return;
    }
    bool ok = false;
    std::string detail = "no bitmap sizes";
    // Bitmap glyphs come in fixed sizes, so one is selected before the character is loaded. The
    // tests run in order and stop at the first failure, which leaves ok false and detail at its
    // initial text.
    if (face->num_fixed_sizes > 0 && !FT_Select_Size(face, 0) &&
        !FT_Load_Char(face, 0x1F941, FT_LOAD_COLOR | FT_LOAD_RENDER)) {  // DRUM
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        ok = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA && bitmap.width > 16 && bitmap.rows > 16;
        detail =
            fmt::format("{}x{}, {}", bitmap.width, bitmap.rows,
                        bitmap.pixel_mode == FT_PIXEL_MODE_BGRA ? "in colour" : "not in colour");
    }
    report("freetype", ok,
           fmt::format("{}: the drum emoji from its PNG is {}", face->family_name, detail));
    FT_Done_FreeType(library);
}

void checkFribidi() {
    const std::string logical = "abc \u05d0\u05d1\u05d2 def";
    // One entry per byte is always enough, as a UTF-8 character takes at least one byte: here 14
    // bytes hold 11 characters.
    std::vector<FriBidiChar> text(logical.size());
    const FriBidiStrIndex length =
        fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, logical.data(),
                                   static_cast<FriBidiStrIndex>(logical.size()), text.data());
    // The extra entry is for the terminating zero that fribidi_log2vis writes.
    std::vector<FriBidiChar> visual(length + 1);
    FriBidiParType direction = FRIBIDI_PAR_LTR;
    fribidi_log2vis(text.data(), length, &direction, visual.data(), nullptr, nullptr, nullptr);
    // Sized generously for the conversion, then cut to the byte count it returns.
    std::string shown(logical.size() * 2, '\0');
    shown.resize(
        fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, visual.data(), length, shown.data()));
    report(
        "fribidi", shown == "abc \u05d2\u05d1\u05d0 def",
        fmt::format("{}: the Hebrew word of a left-to-right line turned round", FRIBIDI_VERSION));
}

void checkExpat() {
    const std::string xml =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key>"
        "<string>a&amp;b</string></dict></plist>";
    // The expat callbacks are plain functions without captures, so they gather their results here
    // through the user data pointer.
    struct State {
        int elements = 0;
        std::string version, text;
    } state;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto* s = static_cast<State*>(data);
            ++s->elements;
            // Attributes arrive as alternating names and values ended by a null pointer, hence the
            // step of 2.
            for (int i = 0; attributes[i]; i += 2) {
                if (std::strcmp(name, "plist") == 0 && std::strcmp(attributes[i], "version") == 0)
                    s->version = attributes[i + 1];
            }
        },
        [](void*, const XML_Char*) {});
    // Expat may deliver one run of text in several calls, for instance around &amp;, so the pieces
    // are appended. The text of both elements joins up as "frames" + "a&b".
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        static_cast<State*>(data)->text.append(text, length);
    });
    // The final 1 marks this as the last of the input, so an element left open counts as an error.
    const bool parsed =
        XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    report("expat",
           parsed && state.elements == 4 && state.version == "1.0" && state.text == "framesa&b",
           fmt::format("{}: {} elements, text \"{}\"", XML_ExpatVersion(), state.elements,
                       state.text));

    pugi::xml_document document;
    const bool loaded = document.load_string(xml.c_str());
    // A missing child gives an empty node in pugixml, so a failed lookup ends as an empty string
    // and not as a crash.
    const std::string value = document.child("plist").child("dict").child_value("string");
    report("pugixml", loaded && value == "a&b", fmt::format("<string> holds \"{}\"", value));
}

void checkNumbers() {
    // The shortest text that reads back as the same double, both ways.
    const double sum = 0.1 + 0.2;
    const std::string text = fmt::format("{}", sum);
    double back = 0;
    const auto read = fast_float::from_chars(text.data(), text.data() + text.size(), back);
    // The sum needs 17 digits to differ from its neighbouring doubles, while 0.1 must stay short;
    // together they rule out a fixed number of digits. The value read back is compared exactly,
    // with no tolerance.
    const bool ok = text == "0.30000000000000004" && fmt::format("{}", 0.1) == "0.1" &&
                    read.ec == std::errc() && back == sum;
    report("fmt", ok,
           fmt::format("0.1 + 0.2 writes as {} and fast_float reads it back exactly", text));

    const auto json = nlohmann::json::parse(R"({"kit":"rock","pads":[36,38,42]})");
    report("json", json["pads"].size() == 3 && json["kit"] == "rock", json.dump());
}

// SDL built with threads: a thread started, run and joined, counting under SDL's mutex.
void checkSdl() {
    SDL_version linked;
    SDL_GetVersion(&linked);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 1, 2, 3, 255));
    const auto* pixel = static_cast<const unsigned char*>(surface->pixels);
    const bool filled = pixel[0] == 1 && pixel[1] == 2 && pixel[2] == 3;
    SDL_FreeSurface(surface);

    struct Shared {
        // Created as the struct is initialised, so the mutex exists before the thread starts.
        SDL_mutex* mutex = SDL_CreateMutex();
        int count = 0;
    } shared;
    auto count = [](void* data) {
        auto* s = static_cast<Shared*>(data);
        for (int i = 0; i < 1000; ++i) {
            SDL_LockMutex(s->mutex);
            ++s->count;
            SDL_UnlockMutex(s->mutex);
        }
        return 7;
    };
    SDL_Thread* thread = SDL_CreateThread(count, "check", &shared);
    // The same function runs here while the thread runs it too, 1000 counts each for 2000 in all.
    // Without the lock, increments could be lost.
    count(&shared);
    int result = 0;
    // The join comes before the mutex is destroyed and the count is read, so the thread is
    // finished with both. It also fetches the 7 the function returns.
    if (thread) SDL_WaitThread(thread, &result);
    SDL_DestroyMutex(shared.mutex);
    const bool threads = thread && result == 7 && shared.count == 2000;
    // Only the major version has to match the headers.
    report("sdl2", linked.major == SDL_MAJOR_VERSION && filled && threads,
           fmt::format("{}.{}.{}: a surface filled; {}", linked.major, linked.minor, linked.patch,
                       thread ? fmt::format("a thread joined, {} counts", shared.count)
                              : fmt::format("no thread: {}", SDL_GetError())));
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage exits with 2, which sets it apart from the 1 of a failed check.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: libs_check <font file> [<colour emoji font file>]\n");
        return 2;
    }
    if (argc > 99) {
        // Never runs: makes the link pull in SDL's browser video and audio drivers, so a
        // missing piece of them fails this build rather than the program's.
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, 0);
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        SDL_OpenAudioDevice(nullptr, 0, nullptr, nullptr, 0);
    }
    checkZlib();
    // The size must stay 24x16 here and for JPEG, because checkPicture has it fixed.
    checkPicture("png", encodePng(24, 16), 0);
    checkPicture("jpeg", encodeJpeg(24, 16), 12);
    checkSound("wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, true);
    checkSound("flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, true);
    checkSound("ogg vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false);
    checkSound("ogg opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, false);
    checkSound("mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false);
    checkSoxr();
    checkFonts(argv[1]);
    if (argc == 3) checkColourEmoji(argv[2]);
    checkFribidi();
    checkExpat();
    checkNumbers();
    checkSdl();
    std::printf("%s\n", failures ? "libs_check: FAILED" : "libs_check: all libraries work");
    return failures ? 1 : 0;
}
