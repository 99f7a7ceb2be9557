#include "drivers/png/image_loader_png.h"

#include "core/io/image_loader.h"
#include "core/object/class_db_binding.h"
#include "core/io/resource_saver.h"
#include "drivers/png/resource_saver_png.h"
#include "drivers/register_driver_types.h"

#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>

namespace {

// Writes one PNG of every colour type and bit depth, 7x5 pixels, into the
// folder given, each beside a ".exp" file: the Image format that decoding must
// give, a newline, and the 8-bit pixels it must give. Pillow writes what it
// can write; the few layouts it cannot (gray at 2 and 4 bits, 16-bit gray
// with alpha, 16-bit RGB and RGBA) come from a plain chunk writer.
const char *PNG_MAKER_PY = R"PY(
import os, struct, sys, zlib
from PIL import Image

out = sys.argv[1]
W, H = 7, 5

def v(x, y, c):
    return (x * 37 + y * 91 + c * 53 + 11) % 256

def pixels(channels):
    return [[v(x, y, c) for c in range(channels)] for y in range(H) for x in range(W)]

def exp(name, tag, values):
    with open(os.path.join(out, name + '.exp'), 'wb') as f:
        f.write(tag.encode() + b'\n' + bytes(values))

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

def raw_png(name, color_type, depth, rows):
    ihdr = struct.pack('>IIBBBBB', W, H, depth, color_type, 0, 0, 0)
    idat = zlib.compress(b''.join(b'\0' + r for r in rows))
    with open(os.path.join(out, name + '.png'), 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', idat) + chunk(b'IEND', b''))

def pack_bits(samples, depth):
    packed, acc, n = bytearray(), 0, 0
    for s in samples:
        acc, n = (acc << depth) | s, n + depth
        if n == 8:
            packed.append(acc)
            acc, n = 0, 0
    if n:
        packed.append(acc << (8 - n))
    return bytes(packed)

def flat(px):
    return [c for p in px for c in p]

# Gray, 1 bit (Pillow mode "1").
bits = [(x + y * 2) % 3 == 0 for y in range(H) for x in range(W)]
im = Image.new('1', (W, H))
im.putdata([255 if b else 0 for b in bits])
im.save(os.path.join(out, 'gray1.png'))
exp('gray1', 'L8', [255 if b else 0 for b in bits])

# Gray, 2 and 4 bits.
for depth in (2, 4):
    top = (1 << depth) - 1
    samples = [[(x * 3 + y) % (top + 1) for x in range(W)] for y in range(H)]
    raw_png('gray%d' % depth, 0, depth, [pack_bits(r, depth) for r in samples])
    exp('gray%d' % depth, 'L8', [s * 255 // top for r in samples for s in r])

# Gray, 8 bits; with a transparent gray value; 16 bits.
gray = [p[0] for p in pixels(1)]
im = Image.new('L', (W, H))
im.putdata(gray)
im.save(os.path.join(out, 'gray8.png'))
exp('gray8', 'L8', gray)
key = gray[3]
im.save(os.path.join(out, 'gray8_trns.png'), transparency=key)
exp('gray8_trns', 'LA8', flat([[g, 0 if g == key else 255] for g in gray]))
im = Image.frombytes('I;16', (W, H), b''.join(struct.pack('<H', g * 257) for g in gray))
im.save(os.path.join(out, 'gray16.png'))
exp('gray16', 'L8', gray)

# Gray with alpha, 8 and 16 bits.
ga = pixels(2)
im = Image.new('LA', (W, H))
im.putdata([tuple(p) for p in ga])
im.save(os.path.join(out, 'ga8.png'))
exp('ga8', 'LA8', flat(ga))
raw_png('ga16', 4, 16, [b''.join(struct.pack('>HH', *(c * 257 for c in ga[y * W + x])) for x in range(W)) for y in range(H)])
exp('ga16', 'LA8', flat(ga))

# RGB, 8 bits; with a transparent colour; 16 bits.
rgb = pixels(3)
im = Image.new('RGB', (W, H))
im.putdata([tuple(p) for p in rgb])
im.save(os.path.join(out, 'rgb8.png'))
exp('rgb8', 'RGB8', flat(rgb))
key = tuple(rgb[8])
im.save(os.path.join(out, 'rgb8_trns.png'), transparency=key)
exp('rgb8_trns', 'RGBA8', flat([p + [0 if tuple(p) == key else 255] for p in rgb]))
raw_png('rgb16', 2, 16, [b''.join(struct.pack('>HHH', *(c * 257 for c in rgb[y * W + x])) for x in range(W)) for y in range(H)])
exp('rgb16', 'RGB8', flat(rgb))

# RGBA, 8 and 16 bits.
rgba = pixels(4)
im = Image.new('RGBA', (W, H))
im.putdata([tuple(p) for p in rgba])
im.save(os.path.join(out, 'rgba8.png'))
exp('rgba8', 'RGBA8', flat(rgba))
raw_png('rgba16', 6, 16, [b''.join(struct.pack('>HHHH', *(c * 257 for c in rgba[y * W + x])) for x in range(W)) for y in range(H)])
exp('rgba16', 'RGBA8', flat(rgba))

# Palette, 1, 2, 4 and 8 bits; 4 bits with per-entry alpha.
def colour(k):
    return [(k * 17 + 3) % 256, (k * 71 + 5) % 256, (k * 131 + 7) % 256]
for depth in (1, 2, 4, 8):
    n = 1 << depth
    index = [(x * 5 + y * 3) % n for y in range(H) for x in range(W)]
    im = Image.new('P', (W, H))
    im.putpalette(flat([colour(k) for k in range(n)]))
    im.putdata(index)
    im.save(os.path.join(out, 'palette%d.png' % depth), bits=depth)
    exp('palette%d' % depth, 'RGB8', flat([colour(i) for i in index]))
    if depth == 4:
        alpha = bytes((k * 40 + 15) % 256 for k in range(n))
        im.save(os.path.join(out, 'palette4_trns.png'), bits=4, transparency=alpha)
        exp('palette4_trns', 'RGBA8', flat([colour(i) + [alpha[i]] for i in index]))
)PY";

// Reads every "<name>.png" of the folder given with Pillow and compares it to
// "<name>.exp" (Pillow's mode, a newline, the pixels); prints one line per
// file that differs, and exits with 1 when one did.
const char *PNG_CHECK_PY = R"PY(
import os, sys
from PIL import Image

folder = sys.argv[1]
bad = 0
for name in sorted(os.listdir(folder)):
    if not name.endswith('.png'):
        continue
    with open(os.path.join(folder, name[:-4] + '.exp'), 'rb') as f:
        mode, pixels = f.read().split(b'\n', 1)
    im = Image.open(os.path.join(folder, name))
    im.load()
    if im.mode != mode.decode() or im.size != (7, 5) or im.tobytes() != pixels:
        print('%s: mode %s size %s' % (name, im.mode, im.size))
        bad = 1
sys.exit(bad)
)PY";

int run_shell(const std::string &p_command) {
	return std::system(p_command.c_str());
}

// The Python that has Pillow: the first python3 on the path, else the
// system's, where Debian's python3-pil installs (a python3 of a version
// manager may come first on the path).
std::string pillow_python() {
	for (const char *python : { "python3", "/usr/bin/python3" }) {
		if (run_shell(std::string(python) + " -c 'import PIL' >/dev/null 2>&1") == 0) {
			return python;
		}
	}
	return std::string();
}

Vector<uint8_t> png_test_bytes(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> out;
	out.resize(int64_t(p_bytes.size()));
	if (!p_bytes.empty()) {
		memcpy(out.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return out;
}

std::vector<uint8_t> png_std_bytes(const Vector<uint8_t> &p_bytes) {
	return std::vector<uint8_t>(p_bytes.ptr(), p_bytes.ptr() + p_bytes.size());
}

Image::Format png_format_from_tag(const std::string &p_tag) {
	static const std::map<std::string, Image::Format> tags = {
		{ "L8", Image::FORMAT_L8 }, { "LA8", Image::FORMAT_LA8 }, { "RGB8", Image::FORMAT_RGB8 }, { "RGBA8", Image::FORMAT_RGBA8 }
	};
	return tags.at(p_tag);
}

// Pseudo-random pixels of any uncompressed format.
Ref<Image> png_noise_image(int p_width, int p_height, Image::Format p_format, uint32_t p_seed) {
	Vector<uint8_t> data;
	data.resize(Image::compute_data_size(p_width, p_height, p_format, false));
	uint32_t state = p_seed;
	for (int64_t i = 0; i < data.size(); i++) {
		state = state * 1664525u + 1013904223u;
		data.write[i] = uint8_t(state >> 24);
	}
	return Image::create_from_data(p_width, p_height, false, p_format, data);
}

// Decodes PNG bytes with libpng itself, in the layout that the file declares.
struct LibpngDecoded {
	bool ok = false;
	png_uint_32 format = 0;
	std::vector<uint8_t> pixels;
};

LibpngDecoded decode_with_libpng(const uint8_t *p_data, size_t p_size) {
	LibpngDecoded out;
	png_image img;
	memset(&img, 0, sizeof(img));
	img.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&img, p_data, p_size)) {
		return out;
	}
	out.format = img.format;
	out.pixels.resize(PNG_IMAGE_SIZE(img));
	out.ok = png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr) != 0;
	return out;
}

void png_put_be32(std::vector<uint8_t> &r_out, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back(uint8_t(p_value >> (24 - 8 * i)));
	}
}

void png_put_chunk(std::vector<uint8_t> &r_out, const char *p_kind, const std::vector<uint8_t> &p_data) {
	png_put_be32(r_out, uint32_t(p_data.size()));
	const size_t start = r_out.size();
	r_out.insert(r_out.end(), p_kind, p_kind + 4);
	r_out.insert(r_out.end(), p_data.begin(), p_data.end());
	png_put_be32(r_out, uint32_t(crc32(0, r_out.data() + start, uInt(r_out.size() - start))));
}

// A PNG of the three chunks IHDR, IDAT and IEND only; p_rows holds the
// filtered rows (a filter byte before each).
std::vector<uint8_t> png_from_chunks(uint32_t p_width, uint32_t p_height, uint8_t p_color_type, uint8_t p_depth, const std::vector<uint8_t> &p_rows) {
	std::vector<uint8_t> out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
	std::vector<uint8_t> ihdr;
	png_put_be32(ihdr, p_width);
	png_put_be32(ihdr, p_height);
	ihdr.insert(ihdr.end(), { p_depth, p_color_type, 0, 0, 0 });
	png_put_chunk(out, "IHDR", ihdr);
	uLongf packed_size = compressBound(uLong(p_rows.size()));
	std::vector<uint8_t> packed(packed_size);
	compress(packed.data(), &packed_size, p_rows.data(), uLong(p_rows.size()));
	packed.resize(packed_size);
	png_put_chunk(out, "IDAT", packed);
	png_put_chunk(out, "IEND", {});
	return out;
}

// The texture class lives in a later layer; the saver reaches a texture
// through its bound methods, which this stand-in of the same class name offers.
class ImageTexture : public Resource {
	OVCLASS(ImageTexture, Resource);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("get_width"), &ImageTexture::get_width);
		ClassDB::bind_method(D_METHOD("get_image"), &ImageTexture::get_image);
	}

public:
	Ref<Image> image;
	int get_width() const { return image.is_valid() ? image->get_width() : 0; }
	Ref<Image> get_image() const { return image; }
};

class PNGDriverTest : public ::testing::Test {
protected:
	UnixFileAccessScope files;
	TempDir dir{ "orvex-png" };

	void SetUp() override { register_core_driver_types(); }
	void TearDown() override { unregister_core_driver_types(); }
};

TEST_F(PNGDriverTest, EncodedFilesReadBackWithLibpngAndPillow) {
	const std::string python = pillow_python();
	if (python.empty()) {
		GTEST_FAIL() << "python3 with Pillow (python3-pil) is missing (tools/setup.sh installs it)";
	}
	struct Case {
		const char *name;
		Image::Format format;
		bool opaque; // alpha forced to full in the source
		png_uint_32 png_format;
		Image::Format reference; // the source converted to this gives the written pixels
		const char *pillow_mode;
	} cases[] = {
		{ "l8", Image::FORMAT_L8, false, PNG_FORMAT_GRAY, Image::FORMAT_L8, "L" },
		{ "la8", Image::FORMAT_LA8, false, PNG_FORMAT_GA, Image::FORMAT_LA8, "LA" },
		{ "rgb8", Image::FORMAT_RGB8, false, PNG_FORMAT_RGB, Image::FORMAT_RGB8, "RGB" },
		{ "rgba8", Image::FORMAT_RGBA8, false, PNG_FORMAT_RGBA, Image::FORMAT_RGBA8, "RGBA" },
		// RGBA8 stays RGBA even when every pixel is opaque.
		{ "rgba8_opaque", Image::FORMAT_RGBA8, true, PNG_FORMAT_RGBA, Image::FORMAT_RGBA8, "RGBA" },
		// Other formats: RGBA when they hold alpha, else RGB.
		{ "rgba4444", Image::FORMAT_RGBA4444, false, PNG_FORMAT_RGBA, Image::FORMAT_RGBA8, "RGBA" },
		{ "rgba4444_opaque", Image::FORMAT_RGBA4444, true, PNG_FORMAT_RGB, Image::FORMAT_RGB8, "RGB" },
		{ "rgbaf", Image::FORMAT_RGBAF, true, PNG_FORMAT_RGB, Image::FORMAT_RGB8, "RGB" },
		{ "rg8", Image::FORMAT_RG8, false, PNG_FORMAT_RGB, Image::FORMAT_RGB8, "RGB" },
		// Half floats with transparency keep it.
		{ "rgbah", Image::FORMAT_RGBAH, false, PNG_FORMAT_RGBA, Image::FORMAT_RGBA8, "RGBA" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> source;
		if (c.format == Image::FORMAT_RGBAF || c.format == Image::FORMAT_RGBAH) {
			// Float formats from 8-bit pixels, so that they convert back exactly.
			source = png_noise_image(7, 5, Image::FORMAT_RGBA8, 7);
			if (c.opaque) {
				source->fill_rect(Rect2i(0, 0, 7, 5), Color(0.25, 0.5, 0.75, 1.0));
			}
			source->convert(c.format);
		} else {
			source = png_noise_image(7, 5, c.format, 11);
		}
		if (c.opaque && c.format != Image::FORMAT_RGBAF && c.format != Image::FORMAT_RGBAH) {
			for (int y = 0; y < 5; y++) {
				for (int x = 0; x < 7; x++) {
					Color col = source->get_pixel(x, y);
					col.a = 1.0;
					source->set_pixel(x, y, col);
				}
			}
		}
		const Vector<uint8_t> before = source->get_data();

		const Vector<uint8_t> png = source->save_png_to_buffer();
		ASSERT_FALSE(png.is_empty());
		EXPECT_EQ(source->get_format(), c.format);
		EXPECT_EQ(png_std_bytes(source->get_data()), png_std_bytes(before));

		Ref<Image> reference = source->duplicate();
		reference->convert(c.reference);
		const LibpngDecoded decoded = decode_with_libpng(png.ptr(), size_t(png.size()));
		ASSERT_TRUE(decoded.ok);
		EXPECT_EQ(decoded.format, c.png_format);
		EXPECT_EQ(decoded.pixels, png_std_bytes(reference->get_data()));

		write_file(dir.file(std::string(c.name) + ".png"), png_std_bytes(png));
		std::vector<uint8_t> expected(c.pillow_mode, c.pillow_mode + strlen(c.pillow_mode));
		expected.push_back('\n');
		const std::vector<uint8_t> pixels = png_std_bytes(reference->get_data());
		expected.insert(expected.end(), pixels.begin(), pixels.end());
		write_file(dir.file(std::string(c.name) + ".exp"), expected);
	}
	write_file(dir.file("check.py"), PNG_CHECK_PY);
	EXPECT_EQ(run_shell(python + " " + dir.file("check.py") + " " + dir.path()), 0);
}

TEST_F(PNGDriverTest, FilesOfEveryColourTypeAndDepthDecode) {
	const std::string python = pillow_python();
	if (python.empty()) {
		GTEST_FAIL() << "python3 with Pillow (python3-pil) is missing (tools/setup.sh installs it)";
	}
	write_file(dir.file("make.py"), PNG_MAKER_PY);
	ASSERT_EQ(run_shell(python + " " + dir.file("make.py") + " " + dir.path()), 0);

	int count = 0;
	for (const std::string &name : list_dir(dir.path())) {
		if (name.size() < 4 || name.substr(name.size() - 4) != ".png") {
			continue;
		}
		SCOPED_TRACE(name);
		count++;
		const std::vector<uint8_t> exp = read_file_bytes(dir.file(name.substr(0, name.size() - 4) + ".exp"));
		const auto newline = std::find(exp.begin(), exp.end(), uint8_t('\n'));
		const Image::Format format = png_format_from_tag(std::string(exp.begin(), newline));
		const std::vector<uint8_t> pixels(newline + 1, exp.end());

		// Through the image loader registry, as a ".png" file.
		Ref<Image> img;
		img.instantiate();
		ASSERT_EQ(ImageLoader::load_image(String::utf8(dir.file(name).c_str()), img), OK);
		EXPECT_EQ(img->get_width(), 7);
		EXPECT_EQ(img->get_height(), 5);
		EXPECT_FALSE(img->has_mipmaps());
		EXPECT_EQ(img->get_format(), format);
		EXPECT_EQ(png_std_bytes(img->get_data()), pixels);

		// Through the memory hook.
		const Vector<uint8_t> bytes = png_test_bytes(read_file_bytes(dir.file(name)));
		Ref<Image> from_memory = Image::_png_mem_loader_func(bytes.ptr(), int(bytes.size()));
		ASSERT_TRUE(from_memory.is_valid());
		EXPECT_EQ(png_std_bytes(from_memory->get_data()), pixels);
	}
	EXPECT_EQ(count, 18);
}

TEST_F(PNGDriverTest, SixteenBitSamplesAreSRGBUnlessForcedLinear) {
	// 16-bit gray samples (v * 257) in a file without gAMA or sRGB chunk.
	const uint8_t levels[4] = { 0, 64, 128, 255 };
	std::vector<uint8_t> row = { 0 };
	for (uint8_t v : levels) {
		row.push_back(v);
		row.push_back(v);
	}
	const std::vector<uint8_t> png = png_from_chunks(4, 1, 0, 16, row);
	const std::string path = dir.file("linear16.png");
	write_file(path, png);

	Ref<Image> as_srgb;
	as_srgb.instantiate();
	ASSERT_EQ(ImageLoader::load_image(String::utf8(path.c_str()), as_srgb), OK);
	Ref<Image> as_linear;
	as_linear.instantiate();
	ASSERT_EQ(ImageLoader::load_image(String::utf8(path.c_str()), as_linear, Ref<FileAccess>(), ImageFormatLoader::FLAG_FORCE_LINEAR), OK);
	ASSERT_EQ(as_srgb->get_format(), Image::FORMAT_L8);
	ASSERT_EQ(as_linear->get_format(), Image::FORMAT_L8);
	for (int i = 0; i < 4; i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(as_srgb->get_data()[i], levels[i]);
		const double l = levels[i] / 255.0;
		const double encoded = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
		// libpng encodes through its own sRGB tables, within two steps of the exact curve.
		EXPECT_NEAR(as_linear->get_data()[i], encoded * 255.0, 2.0);
	}
}

// A valid PNG of the given size whose pixel data is cut off.
std::vector<uint8_t> png_with_header(uint32_t p_width, uint32_t p_height) {
	Ref<Image> small = png_noise_image(4, 4, Image::FORMAT_RGB8, 3);
	std::vector<uint8_t> png = png_std_bytes(small->save_png_to_buffer());
	// IHDR data starts at byte 16: width, height; its CRC follows the 13 bytes.
	for (int i = 0; i < 4; i++) {
		png[16 + i] = uint8_t(p_width >> (24 - 8 * i));
		png[20 + i] = uint8_t(p_height >> (24 - 8 * i));
	}
	const uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
	for (int i = 0; i < 4; i++) {
		png[29 + i] = uint8_t(crc >> (24 - 8 * i));
	}
	return png;
}

TEST_F(PNGDriverTest, DamagedFilesAreRefusedAndLeaveTheImage) {
	ErrorCapture capture;
	const std::vector<uint8_t> good = png_std_bytes(png_noise_image(9, 6, Image::FORMAT_RGBA8, 5)->save_png_to_buffer());
	ASSERT_GT(good.size(), 60u);

	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
	};
	std::vector<Case> cases;
	cases.push_back({ "empty", {} });
	cases.push_back({ "signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8) });
	cases.push_back({ "not a png", std::vector<uint8_t>(200, 0x41) });
	cases.push_back({ "cut in the pixel data", std::vector<uint8_t>(good.begin(), good.end() - 30) });
	std::vector<uint8_t> bad_crc = good;
	bad_crc[20] ^= 0x01;
	cases.push_back({ "header checksum wrong", bad_crc });
	std::vector<uint8_t> bad_data = good;
	for (size_t i = 45; i < bad_data.size() - 12; i++) {
		bad_data[i] ^= 0x5a;
	}
	cases.push_back({ "pixel data scrambled", bad_data });
	cases.push_back({ "huge size, no data", png_with_header(1000000, 1000000) });
	cases.push_back({ "zero width", png_with_header(0, 4) });
	cases.push_back({ "more rows than data", png_with_header(4, 4000) });

	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string path = dir.file("damaged.png");
		write_file(path, c.bytes);
		Ref<Image> img = png_noise_image(3, 2, Image::FORMAT_RG8, 1);
		const Vector<uint8_t> before = img->get_data();
		capture.clear();
		const Error err = ImageLoader::load_image(String::utf8(path.c_str()), img);
		EXPECT_NE(err, OK);
		EXPECT_FALSE(capture.errors.empty());
		EXPECT_EQ(img->get_format(), Image::FORMAT_RG8);
		EXPECT_EQ(png_std_bytes(img->get_data()), png_std_bytes(before));

		const Vector<uint8_t> bytes = png_test_bytes(c.bytes);
		capture.clear();
		EXPECT_TRUE(Image::_png_mem_loader_func(bytes.ptr(), int(bytes.size())).is_null());
		EXPECT_GE(count_text(capture, "Condition \"err\" is true. Returning: Ref<Image>()"), 1);
	}

	// An empty file: libpng's message as a warning, then the corrupt-file error.
	write_file(dir.file("empty.png"), std::vector<uint8_t>());
	Ref<Image> img;
	img.instantiate();
	capture.clear();
	EXPECT_EQ(ImageLoader::load_image(String::utf8(dir.file("empty.png").c_str()), img), ERR_FILE_CORRUPT);
	ASSERT_GE(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[0].function, "check_error");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!success\" is true. Returning: ERR_FILE_CORRUPT");
}

TEST_F(PNGDriverTest, PackedFormRoundTripsAndRefusesBadPrefixes) {
	ErrorCapture capture;
	Ref<Image> source = png_noise_image(5, 3, Image::FORMAT_LA8, 9);
	const Vector<uint8_t> packed = Image::png_packer(source);
	ASSERT_GT(packed.size(), 12);
	EXPECT_EQ(memcmp(packed.ptr(), "PNG \x89PNG\r\n\x1a\n", 12), 0);

	for (Ref<Image> unpacked : { Image::png_unpacker(packed), Image::_png_mem_unpacker_func(packed.ptr(), int(packed.size())) }) {
		ASSERT_TRUE(unpacked.is_valid());
		EXPECT_EQ(unpacked->get_format(), Image::FORMAT_LA8);
		EXPECT_EQ(png_std_bytes(unpacked->get_data()), png_std_bytes(source->get_data()));
	}

	const struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		const char *error;
	} cases[] = {
		{ "three bytes", { 'P', 'N', 'G' }, "Condition \"p_size < 4\" is true. Returning: Ref<Image>()" },
		{ "empty", {}, "Condition \"p_size < 4\" is true. Returning: Ref<Image>()" },
		{ "no space", { 'P', 'N', 'G', '_', 0x89, 'P' }, "Condition \"p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' '\" is true. Returning: Ref<Image>()" },
		{ "prefix only", { 'P', 'N', 'G', ' ' }, "Condition \"err\" is true. Returning: Ref<Image>()" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		capture.clear();
		EXPECT_TRUE(Image::png_unpacker(png_test_bytes(c.bytes)).is_null());
		ASSERT_FALSE(capture.errors.empty());
		EXPECT_EQ(capture.errors.back().error, c.error);
		if (std::string(c.name) != "prefix only") {
			EXPECT_EQ(capture.errors.back().function, "unpack_mem_png");
		}
	}
}

TEST_F(PNGDriverTest, SavingRefusesWhatItCannotWrite) {
	ErrorCapture capture;

	// A compressed image without a decompressor.
	Vector<uint8_t> block;
	block.resize(8);
	Ref<Image> compressed = Image::create_from_data(4, 4, false, Image::FORMAT_DXT1, block);
	ASSERT_TRUE(compressed.is_valid());
	capture.clear();
	EXPECT_TRUE(compressed->save_png_to_buffer().is_empty());
	EXPECT_EQ(count_text(capture, "Condition \"source_image->is_compressed()\" is true. Returning: FAILED"), 1);
	EXPECT_TRUE(Image::png_packer(compressed).is_empty());
	EXPECT_EQ(compressed->get_format(), Image::FORMAT_DXT1);

	// An empty image.
	Ref<Image> empty;
	empty.instantiate();
	capture.clear();
	EXPECT_TRUE(empty->save_png_to_buffer().is_empty());
	EXPECT_FALSE(capture.errors.empty());

	// A path that cannot be created.
	Ref<Image> img = png_noise_image(2, 2, Image::FORMAT_RGB8, 4);
	capture.clear();
	const String bad_path = String::utf8(dir.file("missing/folder/x.png").c_str());
	EXPECT_NE(img->save_png(bad_path), OK);
	EXPECT_EQ(count_text(capture, "Can't save PNG at path: '" + to_std(bad_path) + "'."), 1);

	// Saving to a file and reading it back.
	const String good_path = String::utf8(dir.file("saved.png").c_str());
	ASSERT_EQ(img->save_png(good_path), OK);
	Ref<Image> loaded = Image::load_from_file(good_path);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(png_std_bytes(loaded->get_data()), png_std_bytes(img->get_data()));

	// The resource saver takes image textures only.
	Ref<ResourceSaverPNG> saver;
	saver.instantiate();
	EXPECT_FALSE(saver->recognize(img));
	List<String> extensions;
	extensions.push_back("keep");
	saver->get_recognized_extensions(img, &extensions);
	EXPECT_EQ(to_std_list(extensions), std::vector<std::string>{ "keep" });
	capture.clear();
	EXPECT_EQ(saver->save(img, good_path), ERR_INVALID_PARAMETER);
	EXPECT_EQ(count_text(capture, "Can't save invalid texture as PNG."), 1);
}

TEST_F(PNGDriverTest, RegistrationAddsAndRemovesTheLoader) {
	ErrorCapture capture;
	const String path = String::utf8(dir.file("reg.png").c_str());
	Ref<Image> img = png_noise_image(3, 3, Image::FORMAT_RGBA8, 2);
	ASSERT_EQ(img->save_png(path), OK);

	List<String> extensions;
	extensions.push_back("keep");
	Ref<ImageLoaderPNG> loader;
	loader.instantiate();
	loader->get_recognized_extensions(&extensions);
	EXPECT_EQ(to_std_list(extensions), (std::vector<std::string>{ "keep", "png" }));
	EXPECT_TRUE(loader->recognize("PNG"));

	unregister_core_driver_types();
	Ref<Image> target;
	target.instantiate();
	EXPECT_EQ(ImageLoader::load_image(path, target), ERR_FILE_UNRECOGNIZED);
	// The hooks stay: they name functions of the program.
	EXPECT_NE(Image::_png_mem_loader_func, nullptr);
	EXPECT_NE(Image::save_png_func, nullptr);

	register_core_driver_types();
	EXPECT_EQ(ImageLoader::load_image(path, target), OK);
	EXPECT_EQ(png_std_bytes(target->get_data()), png_std_bytes(img->get_data()));
}

TEST_F(PNGDriverTest, EncodingAppendsAfterExistingBytesForLargeImages) {
	// Noise does not compress: the encoded size comes close to libpng's bound.
	Ref<Image> img = png_noise_image(301, 257, Image::FORMAT_RGBA8, 13);
	const Vector<uint8_t> packed = Image::png_packer(img);
	ASSERT_FALSE(packed.is_empty());
	Ref<Image> back = Image::png_unpacker(packed);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(png_std_bytes(back->get_data()), png_std_bytes(img->get_data()));
	const Vector<uint8_t> plain = img->save_png_to_buffer();
	EXPECT_EQ(plain.size() + 4, packed.size());
}

TEST_F(PNGDriverTest, TexturesSaveThroughTheResourceSaver) {
	ErrorCapture capture;
	ClassDB::register_class<ImageTexture>();
	Ref<ImageTexture> texture;
	texture.instantiate();
	texture->image = png_noise_image(6, 4, Image::FORMAT_RGBA8, 21);

	const String path = String::utf8(dir.file("texture.png").c_str());
	ASSERT_EQ(ResourceSaver::save(texture, path), OK);
	Ref<Image> back = Image::load_from_file(path);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(png_std_bytes(back->get_data()), png_std_bytes(texture->image->get_data()));

	Ref<ResourceSaverPNG> saver;
	saver.instantiate();
	EXPECT_TRUE(saver->recognize(texture));
	List<String> extensions;
	saver->get_recognized_extensions(texture, &extensions);
	EXPECT_EQ(to_std_list(extensions), std::vector<std::string>{ "png" });

	Ref<ImageTexture> empty;
	empty.instantiate();
	capture.clear();
	EXPECT_EQ(saver->save(empty, path), ERR_INVALID_PARAMETER);
	EXPECT_EQ(count_text(capture, "Can't save empty texture as PNG."), 1);

	// Without the driver types no saver takes the texture.
	unregister_core_driver_types();
	const String other = String::utf8(dir.file("other.png").c_str());
	capture.clear();
	EXPECT_NE(ResourceSaver::save(texture, other), OK);
	EXPECT_TRUE(read_file_bytes(dir.file("other.png")).empty());
}

} // namespace
