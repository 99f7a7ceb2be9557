// Writes a seed corpus for every fuzz target, made by the engine's own
// writers wherever the engine writes the format (values, text notation, JSON,
// settings, resources, packs, compressed files, packed containers, base64),
// and small hand-made samples where it only reads (XML, PO and MO, HTTP
// responses, expressions, mappings, optimized translation tables).
//
// Usage: fuzz_seeds <folder>; each target's seeds go to <folder>/<target>/.

#include "core/config/project_settings.h"
#include "core/core_bind_marshalls.h"
#include "core/input/controller_mapping.h"
#include "core/io/compression.h"
#include "core/io/config_file.h"
#include "core/io/file_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/image.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/packed_data_container.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_saver.h"
#include "core/io/zip_io.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2i.h"
#include "core/math/vector4i.h"
#include "core/input/input_event.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation.h"
#include "core/variant/variant_parser.h"
#include "drivers/register_driver_types.h"
#include "fuzz_harness.h"

#include <minizip/zip.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::string out_root;

void write_seed(const char *p_target, const std::string &p_name, const uint8_t *p_data, size_t p_size) {
	const std::string dir = out_root + "/" + p_target;
	mkdir(out_root.c_str(), 0755);
	mkdir(dir.c_str(), 0755);
	std::ofstream out(dir + "/" + p_name, std::ios::binary | std::ios::trunc);
	out.write((const char *)p_data, (std::streamsize)p_size);
}

void write_seed(const char *p_target, const std::string &p_name, const Bytes &p_data) {
	write_seed(p_target, p_name, p_data.data(), p_data.size());
}

void write_seed(const char *p_target, const std::string &p_name, const String &p_text) {
	const CharString utf8 = p_text.utf8();
	write_seed(p_target, p_name, (const uint8_t *)utf8.get_data(), (size_t)utf8.length());
}

// A literal's bytes, NUL bytes inside it included.
template <size_t N>
void write_seed(const char *p_target, const std::string &p_name, const char (&p_text)[N]) {
	write_seed(p_target, p_name, (const uint8_t *)p_text, N - 1);
}

Bytes read_file(const String &p_path) {
	std::ifstream in(p_path.utf8().get_data(), std::ios::binary);
	return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes encode(const Variant &p_value, bool p_full_objects) {
	int len = 0;
	if (encode_variant(p_value, nullptr, len, p_full_objects) != OK) {
		return {};
	}
	Bytes out((size_t)len);
	encode_variant(p_value, out.data(), len, len, p_full_objects);
	return out;
}

void put32(Bytes &r_out, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back(uint8_t(p_value >> (8 * i)));
	}
}

// Values of every kind, nested and plain.
Vector<Variant> sample_values() {
	Vector<Variant> values;
	values.push_back(Variant());
	values.push_back(true);
	values.push_back(int64_t(-1234567890123));
	values.push_back(7);
	values.push_back(3.25);
	values.push_back(1e-300);
	values.push_back(String::utf8("text ü \"quoted\"\n"));
	values.push_back(Vector2(1.5, -2));
	values.push_back(Vector2i(3, 4));
	values.push_back(Rect2(1, 2, 3, 4));
	values.push_back(Vector3(1, 2, 3));
	values.push_back(Vector4i(1, 2, 3, 4));
	values.push_back(Transform2D(0.5, Vector2(1, 2)));
	values.push_back(Plane(0, 1, 0, 2));
	values.push_back(Quaternion(0, 0, 0, 1));
	values.push_back(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
	values.push_back(Basis());
	values.push_back(Transform3D());
	values.push_back(Projection());
	values.push_back(Color(0.1, 0.2, 0.3, 0.4));
	values.push_back(StringName("name"));
	values.push_back(NodePath("a/b:c"));
	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(2);
	bytes.push_back(3);
	values.push_back(bytes);
	PackedInt32Array ints;
	ints.push_back(-5);
	ints.push_back(70000);
	values.push_back(ints);
	PackedFloat64Array floats;
	floats.push_back(0.5);
	values.push_back(floats);
	PackedStringArray strings;
	strings.push_back("one");
	strings.push_back("two");
	values.push_back(strings);
	PackedVector2Array v2;
	v2.push_back(Vector2(1, 2));
	values.push_back(v2);
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0));
	values.push_back(colors);
	Array array;
	array.push_back(1);
	array.push_back("two");
	array.push_back(Vector2(3, 4));
	Dictionary dict;
	dict["key"] = "value";
	dict[5] = array;
	Array nested;
	nested.push_back(dict);
	nested.push_back(array);
	values.push_back(array);
	values.push_back(dict);
	values.push_back(nested);
	return values;
}

// The compact multiplayer form: a first byte with the expected value count
// (bits 0-2) and the raw flag (bit 3), then the packet.
void seeds_multiplayer_values() {
	write_seed("multiplayer_values", "bool-and-ints", Bytes{ 0x05, 0x81, 0x01, 0x02, 0x05, 0x42, 0x2C, 0x01, 0x82, 0x70, 0x11, 0x01, 0x00, 0xC2, 0, 0, 0, 0, 0, 1, 0, 0 });
	write_seed("multiplayer_values", "raw-bytes", Bytes{ 0x09, 0xDE, 0xAD, 0xBE, 0xEF });
	write_seed("multiplayer_values", "raw-empty", Bytes{ 0x08 });
}

void seeds_values() {
	const Vector<Variant> values = sample_values();
	for (int i = 0; i < values.size(); i++) {
		const std::string name = "value-" + std::to_string(i);
		write_seed("decode_variant", name, encode(values[i], false));
		write_seed("decode_variant_objects", name, encode(values[i], true));
		// One expected value, not raw: the standard encoding is a valid compact one.
		Bytes compact = { 0x01 };
		const Bytes standard = encode(values[i], false);
		compact.insert(compact.end(), standard.begin(), standard.end());
		write_seed("multiplayer_values", name, compact);
		String text;
		if (VariantWriter::write_to_string(values[i], text) == OK) {
			write_seed("variant_parser", name, text);
		}
		write_seed("json", name, JSON::stringify(JSON::from_native(values[i]), "\t"));
		write_seed("json", name + "-plain", JSON::stringify(values[i]));
		write_seed("base64", name, CoreBind::Marshalls::get_singleton()->variant_to_base64(values[i]));
	}
	// Objects in full.
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(Key::A);
	key->set_pressed(true);
	write_seed("decode_variant_objects", "object-key", encode(Variant(key.ptr()), true));
	Array holder;
	holder.push_back(Variant(key.ptr()));
	write_seed("decode_variant_objects", "object-in-array", encode(holder, true));
	String text;
	if (VariantWriter::write_to_string(holder, text) == OK) {
		write_seed("variant_parser", "object-in-array", text);
	}
	write_seed("base64", "raw", CoreBind::Marshalls::get_singleton()->raw_to_base64(fuzz::to_bytes((const uint8_t *)"\x00\x01\xfe\xff bytes", 10)));
	write_seed("base64", "utf8", CoreBind::Marshalls::get_singleton()->utf8_to_base64(String::utf8("héllo wörld")));
}

void seeds_config_file() {
	Ref<ConfigFile> config;
	config.instantiate();
	const Vector<Variant> values = sample_values();
	for (int i = 0; i < values.size(); i++) {
		config->set_value(i % 2 ? "section" : "other section", "key" + String::num_int64(i), values[i]);
	}
	write_seed("config_file", "all-values", config->encode_to_text());
	Ref<ConfigFile> small;
	small.instantiate();
	small->set_value("a", "b", 1);
	small->set_value("sub/x", "path/key", "v");
	write_seed("config_file", "small", small->encode_to_text());
}

void seeds_resource_binary() {
	// A translation (messages in a dictionary), a packed container, an input
	// event, each plain and compressed.
	Ref<Translation> translation;
	translation.instantiate();
	translation->set_locale("de");
	translation->add_message("Hello", "Hallo");
	translation->add_message("Quit", "Beenden", "menu");
	Ref<PackedDataContainer> packed;
	packed.instantiate();
	packed->pack(sample_values()[sample_values().size() - 1]);
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(Key::ESCAPE);
	key->set_meta("note", "metadata");
	struct Item {
		const char *name;
		Ref<Resource> res;
	} items[] = { { "translation", translation }, { "packed", packed }, { "key", key } };
	Ref<ResourceFormatSaverBinary> saver;
	saver.instantiate();
	for (const Item &item : items) {
		for (uint32_t flags : { uint32_t(0), uint32_t(ResourceSaver::FLAG_COMPRESS) }) {
			const String path = fuzz::scratch_dir() + "/seed.res";
			if (saver->save(item.res, path, flags) == OK) {
				write_seed("resource_binary", std::string(item.name) + (flags ? "-compressed" : ""), read_file(path));
				write_seed("resource_binary_rewrite", std::string(item.name) + (flags ? "-compressed" : ""), read_file(path));
			}
		}
	}
}

// PNG files of each layout that the engine writes, small and with an odd
// size; the first byte of a seed picks the memory hook (0) or the packed form (1).
// PackedByteArray's reading methods: byte 0 picks the method, bytes 1-2 are
// an argument, byte 3 the mode and flags, then the array.
void seeds_packed_byte_decode() {
	const auto seed = [](const std::string &p_name, uint8_t p_pick, int p_arg, uint8_t p_flags, const Bytes &p_array) {
		Bytes bytes = { p_pick, uint8_t(p_arg & 0xff), uint8_t((p_arg >> 8) & 0xff), p_flags };
		bytes.insert(bytes.end(), p_array.begin(), p_array.end());
		write_seed("packed_byte_decode", p_name, bytes);
	};
	const Bytes numbers = { 0x01, 0x80, 0xFF, 0x7F, 0x00, 0x3C, 0x9A, 0x99, 0x99, 0x3F, 0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40 };
	for (uint8_t which = 0; which < 8; which++) {
		seed("read-int-" + std::to_string(which), 0, 2, which, numbers);
	}
	for (uint8_t which = 0; which < 3; which++) {
		seed("read-float-" + std::to_string(which), 1, 4, which, numbers);
		seed("swap-" + std::to_string(which), 7, 1, which | 0xFC, numbers);
	}
	const Vector<Variant> values = sample_values();
	for (int i = 0; i < values.size(); i++) {
		seed("value-" + std::to_string(i), 2, 0, 0, encode(values[i], false));
		seed("value-objects-" + std::to_string(i), 2, 0, 1, encode(values[i], true));
	}
	const std::string text = "Grüße, 世界! Plain text and more plain text.";
	for (uint8_t which = 0; which < 5; which++) {
		seed("text-" + std::to_string(which), 3, 0, which, Bytes(text.begin(), text.end()));
	}
	for (uint8_t which = 0; which < 8; which++) {
		seed("copy-" + std::to_string(which), 6, 0, which, Bytes(numbers.begin(), numbers.begin() + 16));
	}
	for (int mode = 0; mode < 4; mode++) {
		const int64_t bound = Compression::get_max_compressed_buffer_size((int64_t)text.size(), Compression::Mode(mode));
		Bytes packed((size_t)bound);
		const int64_t size = Compression::compress(packed.data(), (const uint8_t *)text.data(), (int64_t)text.size(), Compression::Mode(mode));
		packed.resize(size > 0 ? (size_t)size : 0);
		seed("decompress-" + std::to_string(mode), 4, (int)text.size(), uint8_t(mode), packed);
		seed("decompress-huge-" + std::to_string(mode), 4, 0, uint8_t(mode | 0x40), packed);
		seed("decompress-dynamic-" + std::to_string(mode), 5, 64, uint8_t(mode), packed);
	}
}

void seeds_png() {
	register_core_driver_types();
	const Image::Format formats[] = { Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8 };
	for (Image::Format format : formats) {
		Ref<Image> img = Image::create_empty(13, 7, false, format);
		for (int y = 0; y < 7; y++) {
			for (int x = 0; x < 13; x++) {
				img->set_pixel(x, y, Color(x / 12.0f, y / 6.0f, (x ^ y) / 15.0f, (x + y) / 18.0f));
			}
		}
		const Vector<uint8_t> png = Image::save_png_buffer_func(img);
		for (uint8_t way = 0; way < 2; way++) {
			Bytes seed = { way };
			seed.insert(seed.end(), png.ptr(), png.ptr() + png.size());
			write_seed("png", std::string(Image::get_format_name(format).utf8().get_data()) + "-" + std::to_string(way), seed);
		}
	}
	unregister_core_driver_types();
}

void seeds_compression() {
	std::string text;
	for (int i = 0; i < 40; i++) {
		text += "The quick brown fox " + std::to_string(i * i) + " jumps. ";
	}
	const Compression::Mode modes[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP, Compression::MODE_BROTLI };
	for (Compression::Mode mode : modes) {
		const std::string name = "mode-" + std::to_string((int)mode);
		if (mode != Compression::MODE_BROTLI) {
			const int64_t bound = Compression::get_max_compressed_buffer_size((int64_t)text.size(), mode);
			Bytes packed((size_t)bound);
			const int64_t size = Compression::compress(packed.data(), (const uint8_t *)text.data(), (int64_t)text.size(), mode);
			packed.resize(size > 0 ? (size_t)size : 0);
			// The first byte: mode, and 5 * how (0 fixed, 1 growing, 2 round trip).
			for (int how = 0; how < 2; how++) {
				Bytes seed = { uint8_t(mode + 5 * how), uint8_t(text.size() & 0xff), uint8_t((text.size() >> 8) & 0xff) };
				seed.insert(seed.end(), packed.begin(), packed.end());
				write_seed("compression", name + "-" + std::to_string(how), seed);
			}
			Bytes round = { uint8_t(mode + 10), 0, 0 };
			round.insert(round.end(), text.begin(), text.begin() + 200);
			write_seed("compression", name + "-round", round);
		}

		// The block-compressed file, without its leading magic (the reader
		// starts after it).
		const String path = fuzz::scratch_dir() + "/seed.cmp";
		for (uint32_t block : { 64u, 4096u }) {
			if (mode == Compression::MODE_BROTLI) {
				break; // No Brotli encoder in the engine.
			}
			Ref<FileAccessCompressed> fac;
			fac.instantiate();
			fac->configure("OCMP", mode, block);
			if (fac->open_internal(path, FileAccess::WRITE) != OK) {
				continue;
			}
			fac->store_buffer((const uint8_t *)text.data(), text.size());
			fac->close();
			Bytes file = read_file(path);
			if (file.size() > 4) {
				write_seed("file_access_compressed", name + "-block" + std::to_string(block), Bytes(file.begin() + 4, file.end()));
			}
		}
	}
}

void seeds_packs() {
	const String dir = fuzz::scratch_dir();
	Ref<FileAccess> f = FileAccess::open(dir + "/a.txt", FileAccess::WRITE);
	f->store_string("first file\n");
	f.unref();
	f = FileAccess::open(dir + "/b.bin", FileAccess::WRITE);
	for (int i = 0; i < 300; i++) {
		f->store_8(uint8_t(i));
	}
	f.unref();
	struct Variant_ {
		const char *name;
		bool encrypt_files;
		bool encrypt_directory;
	} kinds[] = { { "plain", false, false }, { "encrypted-files", true, false }, { "encrypted-directory", true, true } };
	for (const Variant_ &kind : kinds) {
		Ref<PCKPacker> packer;
		packer.instantiate();
		const String pack = dir + "/seed.pck";
		if (packer->pck_start(pack, 32, "0000000000000000000000000000000000000000000000000000000000000000", kind.encrypt_directory) != OK) {
			continue;
		}
		packer->add_file("res://a.txt", dir + "/a.txt", kind.encrypt_files);
		packer->add_file("res://sub/dir/b.bin", dir + "/b.bin", false);
		packer->add_file_removal("res://gone.txt");
		if (packer->flush() == OK) {
			write_seed("pack", kind.name, read_file(pack));
		}
	}

	// ZIP archives written through the engine's minizip file layer.
	const int methods[] = { 0, Z_DEFLATED };
	for (int method : methods) {
		Ref<FileAccess> fa;
		zlib_filefunc_def io = zipio_create_io(&fa);
		const String zip = dir + "/seed.zip";
		zipFile zf = zipOpen2(zip.utf8().get_data(), APPEND_STATUS_CREATE, nullptr, &io);
		if (zf == nullptr) {
			continue;
		}
		const char *names[] = { "hello.txt", "dir/inner.txt", "dir/deeper/empty.txt" };
		const char *contents[] = { "hello world\n", "inside a folder, repeated repeated repeated\n", "" };
		for (int i = 0; i < 3; i++) {
			zip_fileinfo zi = {};
			zipOpenNewFileInZip(zf, names[i], &zi, nullptr, 0, nullptr, 0, nullptr, method, Z_DEFAULT_COMPRESSION);
			zipWriteInFileInZip(zf, contents[i], (unsigned)strlen(contents[i]));
			zipCloseFileInZip(zf);
		}
		zipClose(zf, nullptr);
		write_seed("zip_pack", method ? "deflated" : "stored", read_file(zip));
	}
}

void seeds_packed_data_container() {
	const Vector<Variant> values = sample_values();
	for (int i = 0; i < values.size(); i++) {
		if (values[i].get_type() != Variant::ARRAY && values[i].get_type() != Variant::DICTIONARY) {
			continue;
		}
		Ref<PackedDataContainer> packed;
		packed.instantiate();
		if (packed->pack(values[i]) == OK) {
			const PackedByteArray data = packed->get("__data__");
			write_seed("packed_data_container", "value-" + std::to_string(i), Bytes(data.ptr(), data.ptr() + data.size()));
		}
	}
	Array all;
	for (const Variant &v : values) {
		all.push_back(v);
	}
	Ref<PackedDataContainer> packed;
	packed.instantiate();
	if (packed->pack(all) == OK) {
		const PackedByteArray data = packed->get("__data__");
		write_seed("packed_data_container", "all", Bytes(data.ptr(), data.ptr() + data.size()));
	}
}

void seeds_project_binary() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	HashMap<String, Variant> custom;
	custom["application/config/name"] = "Fuzz";
	custom["display/window/size/viewport_width"] = 640;
	custom["input/ui_fuzz"] = sample_values()[sample_values().size() - 2];
	const String path = fuzz::scratch_dir() + "/project.binary";
	if (settings->save_custom(path, custom, Vector<String>(), false) == OK) {
		write_seed("project_binary", "settings", read_file(path));
	}
}

void seeds_optimized_translation() {
	// One slot, one bucket of two elements: "Hello" as is, "Quit" with a
	// text size that asks for Smaz decoding.
	const uint32_t seed = 7;
	Bytes strings;
	const char hola[] = "Hola";
	strings.insert(strings.end(), hola, hola + 5);
	const uint8_t packed_text[] = { 0x00, 0x01, 0xfe, 'x' };
	strings.insert(strings.end(), packed_text, packed_text + 4);
	std::vector<int32_t> hash_table = { 0 };
	std::vector<int32_t> buckets = { 2, (int32_t)seed,
		(int32_t)OptimizedTranslation::text_hash(seed, "Hello"), 0, 5, 5,
		(int32_t)OptimizedTranslation::text_hash(seed, "Quit"), 5, 4, 9 };
	Bytes out = { uint8_t(hash_table.size()), uint8_t(buckets.size()) };
	for (int32_t v : hash_table) {
		put32(out, (uint32_t)v);
	}
	for (int32_t v : buckets) {
		put32(out, (uint32_t)v);
	}
	out.insert(out.end(), strings.begin(), strings.end());
	write_seed("optimized_translation", "two-messages", out);
}

void seeds_translation_po() {
	write_seed("translation_po", "po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
									   "#: file.ov:1\nmsgctxt \"menu\"\nmsgid \"Quit\"\nmsgstr \"Beenden\"\n\n"
									   "msgid \"apple\"\nmsgid_plural \"apples\"\nmsgstr[0] \"Apfel\"\nmsgstr[1] \"\\u00c4pfel \\\"x\\\"\"\n");
	// A little-endian MO file with the header entry and one message.
	const char *ids[] = { "", "Hello" };
	const char *strs[] = { "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n != 1);\n", "Hallo" };
	const uint32_t n = 2;
	const uint32_t ids_at = 28, strs_at = 28 + 8 * n, data_at = 28 + 16 * n;
	Bytes mo;
	put32(mo, 0x950412DE);
	put32(mo, 0);
	put32(mo, n);
	put32(mo, ids_at);
	put32(mo, strs_at);
	put32(mo, 0);
	put32(mo, 0);
	Bytes data;
	std::vector<uint32_t> table;
	for (const char **list : { ids, strs }) {
		for (uint32_t i = 0; i < n; i++) {
			table.push_back((uint32_t)strlen(list[i]));
			table.push_back(data_at + (uint32_t)data.size());
			data.insert(data.end(), list[i], list[i] + strlen(list[i]) + 1);
		}
	}
	for (uint32_t v : table) {
		put32(mo, v);
	}
	mo.insert(mo.end(), data.begin(), data.end());
	write_seed("translation_po", "mo", mo);
}

void seeds_text_samples() {
	write_seed("xml_parser", "doc", "<?xml version=\"1.0\"?>\n<!DOCTYPE x>\n<root a=\"1\" b='two &amp; &#65;'>\n<!-- note -->\n<child/>text &lt;here&gt;<![CDATA[raw <data>]]></root>\n");
	write_seed("xml_parser", "svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\"><path d=\"M0 0L1 1\"/><g><rect x=\"1\"/></g></svg>");
	write_seed("expression", "arith", "a + 2 * (3 - 1) / 4.0 % 3");
	write_seed("expression", "calls", "Vector2(a, 2).length() + sin(PI) + str(b).length() + [1, 2, 3][1] + {\"k\": 1}[\"k\"]");
	write_seed("expression", "logic", "a > 2 and not false or b == \"text\" && 0x1F & 3 | 1 << 2");
	write_seed("string_decoders", "utf8", "\x00héllo wörld \xe2\x82\xac \xf0\x9f\x98\x80 \xc3");
	write_seed("string_decoders", "utf16", Bytes{ 1, 0xff, 0xfe, 'h', 0, 'i', 0, 0x3d, 0xd8, 0x00, 0xde, 0x00, 0xd8 });
	write_seed("string_decoders", "utf32", Bytes{ 2, 'h', 0, 0, 0, 0x00, 0xf6, 0x01, 0x00, 0xff, 0xff, 0x10, 0x00 });
	write_seed("string_decoders", "escapes", "\x03%41%zz%E2%82%AC+file%3A%2F%2F \\n\\t\\u00e9\\U0001F600\\x41 &amp;&lt;&#x41;&#65; 0123abCD");
	write_seed("string_decoders", "numbers", "\x04-12345.678e-9");
	write_seed("string_decoders", "url", "\x05https://user@example.com:8080/path/to?q=1#frag");
	write_seed("string_decoders", "url6", "\x05ws://[::1]:80/x");
	for (int i = 0; i < 4 && i < ControllerMapping::get_builtin_count(); i++) {
		write_seed("controller_mapping", "builtin-" + std::to_string(i), String::utf8(ControllerMapping::get_builtin_mapping(i)));
	}
	write_seed("controller_mapping", "full", "03000000de280000ff11000001000000,Fuzz Pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,leftshoulder:b9,rightshoulder:b10,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1~,rightx:+a2,righty:-a3,lefttrigger:a4,righttrigger:b11,+leftx:b12,-lefty:h0.1,platform:macOS,");
	write_seed("http_client", "length", "\x00HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\nX-A: b\r\n\r\nhello");
	write_seed("http_client", "chunked", "\x02HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3\r\nabc\r\n0\r\nTrailer: x\r\n\r\n");
	write_seed("http_client", "close", "\x04HTTP/1.0 404 Not Found\nConnection: close\n\nbody until the end");
	write_seed("http_client", "head", "\x01HTTP/1.1 204 No Content\r\nContent-Length: 100\r\n\r\n");
	write_seed("http_client", "redirect", "\x00HTTP/1.1 301 Moved\r\nLocation: http://example.com/\r\nContent-Length: 0\r\n\r\n");
}

// Text scenes and resources, as the text format's writer lays them out.
void seeds_resource_text() {
	write_seed("resource_text", "resource",
			"[ov_resource type=\"Resource\" script_class=\"Thing\" format=3 uid=\"uid://btext\"]\n\n"
			"[ext_resource type=\"Texture2D\" uid=\"uid://cimage\" path=\"res://a.png\" id=\"1\"]\n"
			"[ext_resource type=\"Resource\" path=\"other.ovres\" id=\"2\"]\n\n"
			"[sub_resource type=\"Resource\" id=\"Resource_ab12c\"]\n"
			"resource_name = \"sub\"\n\n"
			"[resource]\n"
			"resource_name = \"main\"\n"
			"; a comment\n"
			"metadata/list = [SubResource(\"Resource_ab12c\"), ExtResource(\"1\"), Vector2(1, 2), { \"k\": PackedByteArray(1, 2) }]\n");
	write_seed("resource_text", "scene",
			"[ov_scene format=4 uid=\"uid://dscene\"]\n\n"
			"[ext_resource type=\"PackedScene\" path=\"res://inner.ovscn\" id=\"1_abcde\"]\n\n"
			"[sub_resource type=\"Resource\" id=\"Resource_x\"]\n\n"
			"[node name=\"Root\" type=\"Node\" unique_id=12]\n"
			"metadata/res = SubResource(\"Resource_x\")\n\n"
			"[node name=\"Child\" type=\"Node\" parent=\".\" index=\"0\" groups=[\"a\", \"b\"] node_paths=PackedStringArray(\"target\")]\n"
			"target = NodePath(\"..\")\n\n"
			"[node name=\"Inst\" parent=\".\" instance=ExtResource(\"1_abcde\")]\n\n"
			"[node name=\"Ph\" parent=\".\" instance_placeholder=\"res://ph.ovscn\"]\n\n"
			"[connection signal=\"ready\" from=\"Child\" to=\".\" method=\"_on_ready\" flags=3 from_uid_path=PackedInt32Array(1) unbinds=1 binds= [1, \"x\"]]\n\n"
			"[editable path=\"Inst\"]\n");
	write_seed("resource_text", "inherited",
			"[ov_scene format=3]\n\n"
			"[ext_resource type=\"PackedScene\" path=\"res://input.ovscn\" id=\"1\"]\n\n"
			"[node name=\"Root\" instance=ExtResource(\"1\")]\n"
			"[node name=\"Extra\" parent=\".\"]\n");
}

void seeds_debugger_messages() {
	struct Message {
		const char *name;
		Array data;
	};
	Array bp;
	bp.push_back("res://a.ov");
	bp.push_back(10);
	bp.push_back(true);
	Array one;
	one.push_back(true);
	Array reload;
	reload.push_back("res://script.ov");
	Array profiler;
	profiler.push_back(true);
	profiler.push_back(Array());
	const Message messages[] = {
		{ "breakpoint", bp },
		{ "set_skip_breakpoints", one },
		{ "set_ignore_error_breaks", one },
		{ "reload_scripts", reload },
		{ "reload_all_scripts", Array() },
		{ "profiler:performance", profiler },
		{ "get_stack_dump", Array() },
		{ "get_stack_frame_vars", one },
		{ "evaluate", bp },
		{ "next", Array() },
		{ "step", Array() },
		{ "continue", Array() },
	};
	for (uint8_t break_byte : { uint8_t(0), uint8_t(1) }) {
		Bytes all = { break_byte };
		int i = 0;
		for (const Message &m : messages) {
			Array msg;
			msg.push_back(m.name);
			msg.push_back((int64_t)1);
			msg.push_back(m.data);
			const Bytes payload = encode(msg, false);
			Bytes frame;
			put32(frame, (uint32_t)payload.size());
			frame.insert(frame.end(), payload.begin(), payload.end());
			all.insert(all.end(), frame.begin(), frame.end());
			Bytes single = { break_byte };
			single.insert(single.end(), frame.begin(), frame.end());
			write_seed("debugger_messages", std::string(break_byte ? "break-" : "") + m.name + "-" + std::to_string(i++), single);
		}
		write_seed("debugger_messages", break_byte ? "break-all" : "all", all);
	}
}

} // namespace

int main(int argc, char **argv) {
	if (argc != 2) {
		fprintf(stderr, "Usage: %s <folder>\n", argv[0]);
		return 2;
	}
	out_root = argv[1];
	fuzz::start_with_files();
	seeds_values();
	seeds_multiplayer_values();
	seeds_config_file();
	seeds_resource_binary();
	seeds_compression();
	seeds_packed_byte_decode();
	seeds_png();
	seeds_packs();
	seeds_packed_data_container();
	seeds_project_binary();
	seeds_optimized_translation();
	seeds_translation_po();
	seeds_text_samples();
	seeds_resource_text();
	seeds_debugger_messages();
	printf("Seeds written to %s\n", out_root.c_str());
	return 0;
}
