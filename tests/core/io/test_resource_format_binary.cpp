// The binary resource format as written by the saver and read back by the
// loader, with an independent Python reader checking what was written.

#include "core/io/resource_format_binary.h"

#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "tests/core/io/binary_resource_oracle.h"
#include "tests/core/io/binary_resource_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

struct ValueCase {
	const char *label;
	Variant value;
	Variant expected; // What reads back; nil means the value itself.
	uint32_t code;
	bool expect_nil = false;
};

template <typename T>
Vector<T> vec(std::initializer_list<T> p_items) {
	Vector<T> v;
	for (const T &item : p_items) {
		v.push_back(item);
	}
	return v;
}

std::vector<ValueCase> value_cases(Object *p_owner) {
	Dictionary dict;
	dict[1] = "one";
	dict["k"] = Array({ 1, 2 });
	dict[Vector2(1, 2)] = Dictionary();
	Array nested = { 1, "two", Array({ 3, Array({ 4 }) }), Dictionary() };

	Projection proj;
	for (int i = 0; i < 4; i++) {
		proj.columns[i] = Vector4(i + 0.5f, i * 2.0f, -i, 1.0f / (i + 1));
	}

	return {
		{ "nil", Variant(), Variant(), 1, true },
		{ "bool true", true, Variant(), 2 },
		{ "bool false", false, Variant(), 2 },
		{ "int zero", 0, Variant(), 3 },
		{ "int min32", int64_t(INT32_MIN), Variant(), 3 },
		{ "int max32", int64_t(INT32_MAX), Variant(), 3 },
		{ "int 2^31", int64_t(2147483648LL), Variant(), 40 },
		{ "int min64", std::numeric_limits<int64_t>::min(), Variant(), 40 },
		{ "float half", 0.5, Variant(), 4 },
		{ "float tenth", 0.1, Variant(), 41 },
		{ "float huge", 1e300, Variant(), 41 },
		{ "float infinity", std::numeric_limits<double>::infinity(), Variant(), 4 },
		{ "string empty", String(), Variant(), 5 },
		{ "string unicode", String::utf8("h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9D\x84\x9E"), Variant(), 5 },
		{ "string name", StringName("a_name"), Variant(), 44 },
		{ "vector2", Vector2(1.5, -2), Variant(), 10 },
		{ "vector2i", Vector2i(-3, 4), Variant(), 45 },
		{ "rect2", Rect2(1, 2, 3, 4.25), Variant(), 11 },
		{ "rect2i", Rect2i(-1, -2, 30, 40), Variant(), 46 },
		{ "vector3", Vector3(1, 2.5, -3), Variant(), 12 },
		{ "vector3i", Vector3i(7, 8, -9), Variant(), 47 },
		{ "vector4", Vector4(1, 2, 3, 4.5), Variant(), 50 },
		{ "vector4i", Vector4i(1, -2, 3, -4), Variant(), 51 },
		{ "transform2d", Transform2D(0.5, Vector2(3, 4)), Variant(), 18 },
		{ "plane", Plane(Vector3(0, 1, 0), 2.5), Variant(), 13 },
		{ "quaternion", Quaternion(0.5, 0.5, 0.5, 0.5), Variant(), 14 },
		{ "aabb", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), Variant(), 15 },
		{ "basis", Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Variant(), 16 },
		{ "transform3d", Transform3D(Basis(Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 3)), Vector3(4, 5, 6)), Variant(), 17 },
		{ "projection", proj, Variant(), 52 },
		{ "color", Color(0.25, 0.5, 0.75, 1), Variant(), 20 },
		{ "node path relative", NodePath("a/b:c:d"), Variant(), 22 },
		{ "node path absolute", NodePath("/root/x"), Variant(), 22 },
		{ "node path empty", NodePath(), Variant(), 22 },
		{ "rid", RID::from_uint64(0x100000007ULL), int64_t(7), 23 },
		{ "callable", Callable(p_owner, "get_name"), Callable(), 42 },
		{ "signal", Signal(p_owner, "changed"), Signal(), 43 },
		{ "dictionary", dict, Variant(), 26 },
		{ "array", nested, Variant(), 30 },
		{ "bytes 5", vec<uint8_t>({ 1, 2, 3, 4, 5 }), Variant(), 31 },
		{ "bytes 8", vec<uint8_t>({ 1, 2, 3, 4, 5, 6, 7, 8 }), Variant(), 31 },
		{ "bytes empty", Vector<uint8_t>(), Variant(), 31 },
		{ "int32s", vec<int32_t>({ 1, -2, INT32_MAX }), Variant(), 32 },
		{ "int64s", vec<int64_t>({ 1, -2, INT64_MAX }), Variant(), 48 },
		{ "float32s", vec<float>({ 0.5f, -1.25f }), Variant(), 33 },
		{ "float64s", vec<double>({ 0.1, -1e300 }), Variant(), 49 },
		{ "strings", vec<String>({ "", "x", String::utf8("\xC3\xBC") }), Variant(), 34 },
		{ "vector2s", vec<Vector2>({ Vector2(1, 2), Vector2(-3, 4) }), Variant(), 37 },
		{ "vector3s", vec<Vector3>({ Vector3(1, 2, 3) }), Variant(), 35 },
		{ "colors", vec<Color>({ Color(1, 0, 0, 0.5) }), Variant(), 36 },
		{ "vector4s", vec<Vector4>({ Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8) }), Variant(), 53 },
	};
}

Dictionary dict_of(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
	Dictionary d;
	for (const auto &entry : p_entries) {
		d[entry.first] = entry.second;
	}
	return d;
}

std::string prop_name(size_t p_index) {
	char name[16];
	snprintf(name, sizeof(name), "v_%02zu", p_index);
	return name;
}

std::vector<uint8_t> decompressed_stream(const String &p_path) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->configure("RSCC");
	EXPECT_EQ(fac->open_internal(p_path, FileAccess::READ), OK);
	std::vector<uint8_t> out(fac->get_length());
	fac->get_buffer(out.data(), out.size());
	return out;
}

} // namespace

class BinaryFormatTest : public BinaryResourceFixture {};

// Every value type, written plain, compressed and big-endian: the Python
// reader sees the expected code for each, and the loader gives the value back.
TEST_F(BinaryFormatTest, EveryValueTypeRoundTripsInEveryForm) {
	struct Form {
		const char *label;
		uint32_t flags;
	};
	const Form forms[] = {
		{ "plain", 0 },
		{ "compressed", ResourceSaver::FLAG_COMPRESS },
		{ "big-endian", ResourceSaver::FLAG_SAVE_BIG_ENDIAN },
	};

	Ref<BinaryBagResource> res = bag();
	const std::vector<ValueCase> cases = value_cases(res.ptr());
	for (size_t i = 0; i < cases.size(); i++) {
		res->put(prop_name(i).c_str(), cases[i].value);
	}
	res->put("v_nan", std::numeric_limits<double>::quiet_NaN());

	for (const Form &form : forms) {
		SCOPED_TRACE(form.label);
		ErrorCapture capture;
		const String path = vformat("res://values_%d.res", form.flags);
		Ref<BinaryBagResource> loaded = round_trip(res, path, form.flags);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Can't save RIDs.", "Can't save Callables.", "Can't save Signals." }));

		for (size_t i = 0; i < cases.size(); i++) {
			SCOPED_TRACE(cases[i].label);
			const Variant expected = cases[i].expected.get_type() == Variant::NIL && !cases[i].expect_nil ? cases[i].value : cases[i].expected;
			const Variant got = loaded->take(prop_name(i).c_str());
			EXPECT_EQ(got.get_type(), expected.get_type());
			EXPECT_TRUE(got == expected) << to_std(got.stringify()) << " != " << to_std(expected.stringify());
		}
		const Variant nan = loaded->take("v_nan");
		EXPECT_EQ(nan.get_type(), Variant::FLOAT);
		EXPECT_TRUE(std::isnan(double(nan)));

		std::string oracle_file = disk(to_std(path).substr(6));
		int bias = 0;
		if (form.flags & ResourceSaver::FLAG_COMPRESS) {
			// The Python reader takes the decompressed stream behind a magic of its own.
			std::vector<uint8_t> stream = decompressed_stream(path);
			stream.insert(stream.begin(), { 'R', 'S', 'R', 'C' });
			oracle_file = disk("stream.bin");
			write_file(oracle_file, stream);
			bias = 4;
		}
		const BinaryOracleDump dump = read_with_oracle(oracle_file, bias);
		ASSERT_TRUE(dump.ok);
		EXPECT_EQ(dump.big_endian, (form.flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN) ? 1u : 0u);
		ASSERT_FALSE(dump.bodies.empty());
		std::map<std::string, BinaryOracleValue> props;
		for (const BinaryOracleProperty &prop : dump.bodies.back().properties) {
			props[prop.name] = prop.value;
		}
		for (size_t i = 0; i < cases.size(); i++) {
			SCOPED_TRACE(cases[i].label);
			ASSERT_TRUE(props.count(prop_name(i)));
			EXPECT_EQ(props[prop_name(i)].code, cases[i].code);
		}
		EXPECT_EQ(props["v_nan"].json, R"([41,"nan"])");
		EXPECT_EQ(props[prop_name(11)].json, R"([4,"inf"])");
		// The integers and floats as Python decodes them.
		EXPECT_EQ(props[prop_name(6)].first_int, 2147483648LL);
		EXPECT_EQ(props[prop_name(4)].first_int, INT32_MIN);
		EXPECT_EQ(props[prop_name(9)].first_float, 0.1);
		EXPECT_EQ(props[prop_name(34)].first_int, 7); // The RID's low word.
	}
}

// The header and tables of a file with a sub-resource and an external
// reference, as the Python reader sees them.
TEST_F(BinaryFormatTest, HeaderAndTablesMatchTheLayout) {
	Ref<BinaryBagResource> ext = bag();
	ext->put("v_x", 1);
	ASSERT_EQ(binary_saver->save(ext, "res://ext.res"), OK);
	ext->set_path("res://ext.res");

	Ref<BinaryBagResource> sub = bag();
	sub->put("v_sub", "inner");
	Ref<BinaryBagResource> main = bag();
	main->put("v_path", NodePath("a/b:c"));
	main->put("v_sub", sub);
	main->put("v_again", sub);
	main->put("v_ext", ext);
	main->put("v_unlisted", NodePath("zz"));
	main->set_path_cache("res://main.res");
	ASSERT_EQ(binary_saver->save(main, "res://main.res"), OK);

	const BinaryOracleDump dump = read_with_oracle(disk("main.res"));
	ASSERT_TRUE(dump.ok);
	EXPECT_EQ(dump.big_endian, 0u);
	EXPECT_EQ(dump.reserved, 0u);
	EXPECT_EQ(dump.major, 4u);
	EXPECT_EQ(dump.minor, 6u);
	EXPECT_EQ(dump.format, 6u);
	EXPECT_EQ(dump.class_name, "BinaryBagResource");
	EXPECT_EQ(dump.import_md, 0u);
	EXPECT_EQ(dump.flags, 3u);
	EXPECT_EQ(dump.uid, -1); // No id provider.
	EXPECT_EQ(dump.reserved_words, std::vector<uint32_t>(11, 0));
	EXPECT_EQ(dump.trailing, "RSRC");

	// Node-path parts first, in the order met, then the property names.
	const std::vector<std::string> &strings = dump.strings;
	ASSERT_GE(strings.size(), 4u);
	EXPECT_EQ(std::vector<std::string>(strings.begin(), strings.begin() + 4), (std::vector<std::string>{ "a", "b", "c", "zz" }));
	// A name enters the table even when its value is left out as the default.
	EXPECT_NE(std::find(strings.begin(), strings.end(), "resource_name"), strings.end());

	EXPECT_EQ(dump.external, (std::vector<BinaryOracleExternal>{ { "BinaryBagResource", "res://ext.res", -1 } }));

	// The sub-resource first, under a generated id; the main resource last, under its path.
	ASSERT_EQ(dump.internal.size(), 2u);
	const std::string sub_entry = dump.internal[0].path;
	EXPECT_EQ(sub_entry.rfind("local://BinaryBagResource_", 0), 0u);
	EXPECT_EQ(sub_entry.size(), strlen("local://BinaryBagResource_") + 5);
	EXPECT_EQ(dump.internal[1].path, "res://main.res");
	EXPECT_EQ("local://" + to_std(sub->get_scene_unique_id()), sub_entry);

	ASSERT_EQ(dump.bodies.size(), 2u);
	std::map<std::string, BinaryOracleValue> props;
	for (const BinaryOracleProperty &prop : dump.bodies[1].properties) {
		props[prop.name] = prop.value;
	}
	EXPECT_EQ(props["v_sub"].json, "[24,2,0]");
	EXPECT_EQ(props["v_again"].json, "[24,2,0]");
	EXPECT_EQ(props["v_ext"].json, "[24,3,0]");
	EXPECT_EQ(props["v_path"].json, R"([22,0,["a","b","c"]])");
	EXPECT_EQ(props["v_unlisted"].json, R"([22,0,["zz"]])");
	// The script property is stored whatever its value.
	EXPECT_EQ(props["script"].json, "[1]");
	EXPECT_EQ(props.count("resource_name"), 0u);

	// Loaded back: one object for both references, the external file from its path.
	Ref<BinaryBagResource> loaded = load_file("res://main.res");
	ASSERT_TRUE(loaded.is_valid());
	Ref<BinaryBagResource> lsub = res_of(loaded->take("v_sub"));
	ASSERT_TRUE(lsub.is_valid());
	EXPECT_EQ(lsub->take("v_sub"), Variant("inner"));
	EXPECT_EQ(loaded->take("v_again").get_validated_object(), lsub.ptr());
	EXPECT_EQ(lsub->get_path(), "res://main.res::" + sub->get_scene_unique_id());
	EXPECT_EQ(loaded->take("v_ext").get_validated_object(), ext.ptr());
}

// Saving, loading and saving again gives the same bytes, in every form.
TEST_F(BinaryFormatTest, SaveLoadSaveGivesTheSameBytes) {
	Ref<BinaryBagResource> ext = bag();
	ext->put("v_x", 1);
	ASSERT_EQ(binary_saver->save(ext, "res://ext.res"), OK);
	ext->set_path("res://ext.res");

	const uint32_t flag_sets[] = { 0, ResourceSaver::FLAG_COMPRESS, ResourceSaver::FLAG_SAVE_BIG_ENDIAN };
	for (uint32_t flags : flag_sets) {
		SCOPED_TRACE(flags);
		Ref<BinaryBagResource> leaf = bag();
		leaf->put("v_values", vec<float>({ 1, 2, 3 }));
		Ref<BinaryBagResource> sub = bag();
		sub->put("v_leaf", leaf);
		sub->put("v_list", Array({ as_variant(leaf), as_variant(ext), NodePath("p/q") }));
		Ref<BinaryBagResource> main = bag();
		main->put("v_sub", sub);
		main->put("v_map", Dictionary());
		main->put("v_ext", ext);
		const String path = vformat("res://same_%d.res", flags);
		main->set_path_cache(path);
		ASSERT_EQ(binary_saver->save(main, path, flags), OK);
		const std::vector<uint8_t> first = read_file_bytes(disk(to_std(path).substr(6)));

		Ref<Resource> loaded = load_file(path);
		ASSERT_TRUE(loaded.is_valid());
		loaded->set_path_cache(path);
		ASSERT_EQ(binary_saver->save(loaded, path, flags), OK);
		EXPECT_EQ(read_file_bytes(disk(to_std(path).substr(6))), first);
	}
}

// The compressed form: the container's header, and body offsets that count
// from the big-endian word, 4 less than in the plain file.
TEST_F(BinaryFormatTest, CompressedFileHoldsThePlainStreamWithoutItsMagic) {
	Ref<BinaryBagResource> sub = bag();
	sub->put("v_bytes", vec<uint8_t>({ 9, 9, 9 }));
	Ref<BinaryBagResource> main = bag();
	main->put("v_sub", sub);
	main->put("v_text", "compressed");
	main->set_path_cache("res://c.res");
	ASSERT_EQ(binary_saver->save(main, "res://c.res", ResourceSaver::FLAG_COMPRESS), OK);
	ASSERT_EQ(binary_saver->save(main, "res://plain.res"), OK);

	const std::vector<uint8_t> bytes = read_file_bytes(disk("c.res"));
	ASSERT_GE(bytes.size(), 16u);
	EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RSCC");
	uint32_t mode, block;
	memcpy(&mode, bytes.data() + 4, 4);
	memcpy(&block, bytes.data() + 8, 4);
	EXPECT_EQ(mode, 2u); // zstd
	EXPECT_EQ(block, 4096u);

	std::vector<uint8_t> stream = decompressed_stream("res://c.res");
	ASSERT_GE(stream.size(), 4u);
	EXPECT_EQ(std::string(stream.end() - 4, stream.end()), "RSRC");
	stream.insert(stream.begin(), { 'R', 'S', 'R', 'C' });
	write_file(disk("stream.bin"), stream);
	// Read as a plain file, the offsets are 4 short.
	const BinaryOracleDump compressed = read_with_oracle(disk("stream.bin"), 4);
	const BinaryOracleDump plain = read_with_oracle(disk("plain.res"));
	ASSERT_TRUE(compressed.ok && plain.ok);
	ASSERT_EQ(compressed.internal.size(), plain.internal.size());
	for (size_t i = 0; i < plain.internal.size(); i++) {
		EXPECT_EQ(compressed.internal[i].offset + 4, plain.internal[i].offset);
	}
	ASSERT_GE(plain.bodies.size(), 2u);
	ASSERT_GE(compressed.bodies.size(), 2u);
	EXPECT_EQ(compressed.bodies[1].properties.size(), plain.bodies[1].properties.size());

	Ref<BinaryBagResource> loaded = load_file("res://c.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->take("v_text"), Variant("compressed"));
}

// In a big-endian file every word from the engine major version on is
// swapped, the two words before it are not, and packed arrays follow the
// file's byte order on both sides.
TEST_F(BinaryFormatTest, BigEndianFilesSwapEveryWordAfterTheFirstTwo) {
	Ref<BinaryBagResource> res = bag();
	res->put("v_ints", vec<int32_t>({ 0x01020304 }));
	ASSERT_EQ(binary_saver->save(res, "res://be.res", ResourceSaver::FLAG_SAVE_BIG_ENDIAN), OK);
	const std::vector<uint8_t> bytes = read_file_bytes(disk("be.res"));
	ASSERT_GE(bytes.size(), 24u);
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 24),
			(std::vector<uint8_t>{ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0, 6 }));
	const std::string text(bytes.begin(), bytes.end());
	EXPECT_NE(text.find(std::string("\x01\x02\x03\x04", 4)), std::string::npos);

	Ref<BinaryBagResource> loaded = load_file("res://be.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->take("v_ints"), Variant(vec<int32_t>({ 0x01020304 })));
}

// Values that only hand-made files hold: lengths of zero, bytes after a
// string's zero, inline node-path parts, counts with bit 31 set, RIDs,
// 64-bit reals and the node paths of format version 2.
TEST_F(BinaryFormatTest, HandMadeValuesDecode) {
	struct Crafted {
		const char *label;
		std::vector<uint8_t> value;
		Variant expected;
		uint32_t flags = 3;
		uint32_t format = 6;
	};
	auto bytes = [](const std::function<void(ByteBuilder &)> &p_fill) {
		ByteBuilder b;
		p_fill(b);
		return b.bytes;
	};
	const std::vector<Crafted> cases = {
		{ "string of length 0", bytes([](ByteBuilder &b) { b.u32(5).u32(0); }), String() },
		{ "bytes after the zero", bytes([](ByteBuilder &b) { b.u32(5).u32(6).raw("ab\0cd\0", 6); }), String("ab") },
		{ "string with a byte-order mark", bytes([](ByteBuilder &b) { b.u32(5).u32(4).raw("\xEF\xBB\xBFz", 4); }), String("z") },
		{ "inline node path parts", bytes([](ByteBuilder &b) { b.u32(22).u16(1).u16(1).u32(0x80000002).raw("n\0", 2).u32(0x80000000); }), NodePath(vec<StringName>({ "n" }), vec<StringName>({ StringName() }), false) },
		{ "array count with bit 31", bytes([](ByteBuilder &b) { b.u32(30).u32(0x80000001).u32(3).u32(5); }), Array({ 5 }) },
		{ "dictionary count with bit 31", bytes([](ByteBuilder &b) { b.u32(26).u32(0x80000001).u32(3).u32(1).u32(2).u32(1); }), dict_of({ { 1, true } }) },
		{ "later key replaces earlier", bytes([](ByteBuilder &b) { b.u32(26).u32(2).u32(3).u32(1).u32(3).u32(1).u32(3).u32(1).u32(3).u32(2); }), dict_of({ { 1, 2 } }) },
		{ "rid word", bytes([](ByteBuilder &b) { b.u32(23).u32(7); }), int64_t(7) },
		{ "empty object reference", bytes([](ByteBuilder &b) { b.u32(24).u32(0); }), Variant() },
		{ "real64 vector2", bytes([](ByteBuilder &b) { b.u32(10).f64(1.5).f64(0.1); }), Vector2(1.5, float(0.1)), 3 | 4 },
		{ "real64 float code 4", bytes([](ByteBuilder &b) { b.u32(4).f64(2.25); }), 2.25, 3 | 4 },
		{ "real64 color stays 32-bit", bytes([](ByteBuilder &b) { b.u32(20).f32(0.5).f32(0.25).f32(1).f32(1); }), Color(0.5, 0.25, 1, 1), 3 | 4 },
		{ "real64 code 33 stays 32-bit", bytes([](ByteBuilder &b) { b.u32(33).u32(2).f32(1).f32(2); }), vec<float>({ 1, 2 }), 3 | 4 },
		{ "real64 packed vector2", bytes([](ByteBuilder &b) { b.u32(37).u32(1).f64(3.5).f64(-1); }), vec<Vector2>({ Vector2(3.5, -1) }), 3 | 4 },
		{ "format 2 node path", bytes([](ByteBuilder &b) { b.u32(22).u16(1).u16(0x8001).u32(0x80000002).raw("r\0", 2).u32(0x80000002).raw("s\0", 2).u32(0x80000002).raw("t\0", 2); }), NodePath(vec<StringName>({ "r" }), vec<StringName>({ "s", "t" }), true), 3, 2 },
	};

	for (const Crafted &c : cases) {
		SCOPED_TRACE(c.label);
		ErrorCapture capture;
		write_file(disk("crafted.res"), ByteBuilder::single("BinaryBagResource", { "v_value" }, { { 0, c.value } }, c.flags, c.format));
		Error err = FAILED;
		Ref<BinaryBagResource> loaded = load_file("res://crafted.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
		ASSERT_EQ(err, OK) << (capture.shown().empty() ? "" : capture.shown()[0]);
		ASSERT_TRUE(loaded.is_valid());
		const Variant got = loaded->take("v_value");
		EXPECT_EQ(got.get_type(), c.expected.get_type());
		EXPECT_TRUE(got == c.expected) << to_std(got.stringify());
	}
}

// A property equal to its default is left out, a changed one stored; editor
// properties go only without the omit flag; non-persistent values are
// stored as they were read.
TEST_F(BinaryFormatTest, SaverStorageRules) {
	Ref<BinaryDefaultsResource> res;
	res.instantiate();
	res->set_editor_note("note");
	Ref<BinaryBagResource> generated = bag();
	generated->put("v_made", 5);
	res->set_generated(generated);
	res->set_path_cache("res://defaults.res");

	ASSERT_EQ(binary_saver->save(res, "res://defaults.res"), OK);
	BinaryOracleDump dump = read_with_oracle(disk("defaults.res"));
	auto names_of = [](const BinaryOracleBody &p_body) {
		std::vector<std::string> names;
		for (const BinaryOracleProperty &prop : p_body.properties) {
			names.push_back(prop.name);
		}
		return names;
	};
	ASSERT_EQ(dump.bodies.size(), 2u);
	std::vector<std::string> stored = names_of(dump.bodies[1]);
	EXPECT_EQ(std::count(stored.begin(), stored.end(), "count"), 0); // Equal to its default 7.
	EXPECT_EQ(std::count(stored.begin(), stored.end(), "__editor_note"), 1);
	EXPECT_EQ(std::count(stored.begin(), stored.end(), "generated"), 1);
	const std::vector<std::string> strings = dump.strings;
	EXPECT_EQ(std::count(strings.begin(), strings.end(), "count"), 1);

	res->set_count(9);
	ASSERT_EQ(binary_saver->save(res, "res://defaults.res", ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES), OK);
	dump = read_with_oracle(disk("defaults.res"));
	ASSERT_FALSE(dump.bodies.empty());
	stored = names_of(dump.bodies.back());
	EXPECT_EQ(std::count(stored.begin(), stored.end(), "count"), 1);
	EXPECT_EQ(std::count(stored.begin(), stored.end(), "__editor_note"), 0);

	Ref<BinaryDefaultsResource> loaded = load_file("res://defaults.res");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_count(), 9);
	Ref<BinaryBagResource> lgen = loaded->get_generated();
	ASSERT_TRUE(lgen.is_valid());
	EXPECT_EQ(lgen->take("v_made"), Variant(5));
}

// Generated ids: "<class>_" and five characters, repeating for the same
// path; of two resources with one id the first keeps it; with the replace
// flag and a "res://" path the sub-resources take "<path>::<id>".
TEST_F(BinaryFormatTest, SceneUniqueIds) {
	auto graph = [this]() {
		Ref<BinaryBagResource> a = bag();
		Ref<BinaryBagResource> b = bag();
		Ref<BinaryBagResource> main = bag();
		main->put("v_a", a);
		main->put("v_b", b);
		main->set_path_cache("res://ids.res");
		return main;
	};
	auto sub_of = [](const Ref<BinaryBagResource> &p_main, const char *p_name) {
		return res_of(p_main->take(p_name));
	};

	Ref<BinaryBagResource> first = graph();
	ASSERT_EQ(binary_saver->save(first, "res://ids.res"), OK);
	Ref<BinaryBagResource> second = graph();
	ASSERT_EQ(binary_saver->save(second, "res://ids.res"), OK);
	const String id_a = sub_of(first, "v_a")->get_scene_unique_id();
	EXPECT_TRUE(id_a.begins_with("BinaryBagResource_"));
	EXPECT_EQ(id_a.length(), String("BinaryBagResource_").length() + 5);
	EXPECT_EQ(sub_of(second, "v_a")->get_scene_unique_id(), id_a);
	EXPECT_EQ(sub_of(second, "v_b")->get_scene_unique_id(), sub_of(first, "v_b")->get_scene_unique_id());
	EXPECT_NE(sub_of(first, "v_b")->get_scene_unique_id(), id_a);

	Ref<BinaryBagResource> dup = graph();
	sub_of(dup, "v_a")->set_scene_unique_id("same");
	sub_of(dup, "v_b")->set_scene_unique_id("same");
	TempDir outside("orvex-binres-out");
	ASSERT_EQ(binary_saver->save(dup, String::utf8(outside.file("ids.res").c_str()), ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS), OK);
	EXPECT_EQ(sub_of(dup, "v_a")->get_scene_unique_id(), "same");
	EXPECT_NE(sub_of(dup, "v_b")->get_scene_unique_id(), "same");
	// Not a "res://" path: no resource changes its path.
	EXPECT_TRUE(sub_of(dup, "v_a")->get_path().is_empty());

	ASSERT_EQ(binary_saver->save(dup, "res://ids.res", ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS), OK);
	EXPECT_EQ(sub_of(dup, "v_a")->get_path(), "res://ids.res::same");
	EXPECT_EQ(sub_of(dup, "v_b")->get_path(), "res://ids.res::" + sub_of(dup, "v_b")->get_scene_unique_id());
}

// Which resources go into the file and how references to the others are
// written: bundled files with their own path, relative external paths,
// skipped resources and references back to the file being saved.
TEST_F(BinaryFormatTest, InternalAndExternalChoices) {
	ASSERT_EQ(DirAccess::make_dir_recursive_absolute(String::utf8(disk("dir/deeper").c_str())), OK);
	Ref<BinaryBagResource> ext = bag();
	ext->put("v_x", 1);
	ASSERT_EQ(binary_saver->save(ext, "res://dir/deeper/ext.res"), OK);
	ext->set_path("res://dir/deeper/ext.res");

	Ref<BinaryBagResource> skipped = bag();
	skipped->set_meta("_skip_save_", true);
	Ref<BinaryBagResource> main = bag();
	main->put("v_ext", ext);
	main->put("v_skipped", skipped);
	main->set_path("res://dir/main.res");
	Ref<BinaryBagResource> back = bag();
	back->put("v_main", main);
	main->put("v_back", back);

	{
		ErrorCapture capture;
		ASSERT_EQ(binary_saver->save(main, "res://dir/main.res", ResourceSaver::FLAG_RELATIVE_PATHS), OK);
		EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Circular reference to resource being saved found: 'res://dir/main.res' will be null next time it's loaded." }));
	}
	BinaryOracleDump dump = read_with_oracle(disk("dir/main.res"));
	EXPECT_EQ(dump.external, (std::vector<BinaryOracleExternal>{ { "BinaryBagResource", "deeper/ext.res", -1 } }));
	ASSERT_EQ(dump.internal.size(), 2u); // back and main; the skipped one is left out

	main->set_path("");
	{
		Ref<Resource> loaded = load_file("res://dir/main.res");
		ASSERT_TRUE(loaded.is_valid());
		Ref<BinaryBagResource> lmain = loaded;
		EXPECT_EQ(lmain->take("v_ext").get_validated_object(), ext.ptr());
		EXPECT_EQ(lmain->take("v_skipped").get_type(), Variant::NIL);
		Ref<BinaryBagResource> lback = res_of(lmain->take("v_back"));
		ASSERT_TRUE(lback.is_valid());
		EXPECT_EQ(lback->take("v_main").get_type(), Variant::NIL);
	}

	// Bundled: the external file is stored inside under its own path.
	main->set_path_cache("res://bundle.res");
	ASSERT_EQ(binary_saver->save(main, "res://bundle.res", ResourceSaver::FLAG_BUNDLE_RESOURCES), OK);
	dump = read_with_oracle(disk("bundle.res"));
	EXPECT_EQ(dump.external.size(), 0u);
	bool found = false;
	for (const BinaryOracleInternal &entry : dump.internal) {
		found = found || entry.path == "res://dir/deeper/ext.res";
	}
	EXPECT_TRUE(found);
	EXPECT_EQ(ext->get_path(), "res://dir/deeper/ext.res");
	back->put("v_main", Variant()); // Breaks the cycle.
}

// A class that is not registered loads as a placeholder that keeps its
// properties and saves back under its own class name; a placeholder held by
// a known resource waits in its metadata and goes back into the property.
TEST_F(BinaryFormatTest, MissingClassesSurviveALoadAndSave) {
	ByteBuilder b;
	b.magic("RSRC").le32(0).le32(0).u32(4).u32(6).u32(6).str("BinaryDefaultsResource").u64(0).u32(3).u64(uint64_t(-1));
	for (int i = 0; i < 11; i++) {
		b.u32(0);
	}
	b.u32(2).str("ghost_value").str("generated");
	b.u32(0).u32(2);
	b.str("local://Ghost_1");
	const size_t ofs0 = b.size();
	b.u64(0);
	b.str("res://ghost.res");
	const size_t ofs1 = b.size();
	b.u64(0);
	b.patch64(ofs0, b.size());
	b.str("GhostClass").u32(1).u32(0).u32(3).u32(42);
	b.patch64(ofs1, b.size());
	b.str("BinaryDefaultsResource").u32(1).u32(1).u32(24).u32(2).u32(0);
	b.magic("RSRC");
	write_file(disk("ghost.res"), b.bytes);

	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_file("res://ghost.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		EXPECT_EQ(capture.shown().back(), "'res://ghost.res': Resource of unrecognized type in file: 'GhostClass'.");
	}

	ResourceLoader::set_create_missing_resources_if_class_unavailable(true);
	Ref<BinaryDefaultsResource> loaded;
	{
		ErrorCapture capture;
		loaded = load_file("res://ghost.res");
	}
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_TRUE(loaded->get_generated().is_null());
	const Dictionary missing = loaded->get_meta("_missing_resources", Dictionary());
	ASSERT_TRUE(missing.has("generated"));
	Ref<MissingResource> ghost = res_of(missing["generated"]);
	ASSERT_TRUE(ghost.is_valid());
	EXPECT_EQ(ghost->get_original_class(), "GhostClass");
	EXPECT_EQ(ghost->get("ghost_value"), Variant(42));

	loaded->set_path_cache("res://ghost2.res");
	ASSERT_EQ(binary_saver->save(loaded, "res://ghost2.res"), OK);
	const BinaryOracleDump dump = read_with_oracle(disk("ghost2.res"));
	ASSERT_EQ(dump.bodies.size(), 2u);
	EXPECT_EQ(dump.bodies[0].class_name, "GhostClass");
	ASSERT_FALSE(dump.bodies[0].properties.empty());
	EXPECT_EQ(dump.bodies[0].properties[0].name, "ghost_value");
	EXPECT_EQ(dump.bodies[0].properties[0].value.json, "[3,42]");
	std::map<std::string, BinaryOracleValue> props;
	for (const BinaryOracleProperty &prop : dump.bodies[1].properties) {
		props[prop.name] = prop.value;
	}
	EXPECT_EQ(props["generated"].json, "[24,2,0]");
	EXPECT_EQ(props.count("metadata/_missing_resources"), 0u);
}

TEST_F(BinaryFormatTest, SaverRecognizesEveryResourceUnderItsBaseExtension) {
	Ref<BinaryBagResource> res = bag();
	List<String> extensions;
	EXPECT_TRUE(binary_saver->recognize(res));
	binary_saver->get_recognized_extensions(res, &extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "res");
	EXPECT_TRUE(binary_saver->recognize_path(res, "res://thing.RES"));
	EXPECT_EQ(ResourceFormatSaverBinary::singleton != nullptr, true);
}

// A write that fails only when the file is flushed or closed (here: the
// last bytes, past a file size limit, like on a full disk) reaches the
// caller instead of passing for a saved file.
TEST_F(BinaryFormatTest, WriteFailuresReachTheCaller) {
	Ref<BinaryBagResource> res = bag();
	res->put("v_text", "lost at the end");
	ASSERT_EQ(binary_saver->save(res, "res://full.res"), OK);
	const size_t size = read_file_bytes(disk("full.res")).size();

	ErrorCapture capture;
	{
		// Everything but the trailing magic fits: the failure shows at the
		// flush or at the close, depending on the C library's buffering.
		ScopedFileSizeLimit limit(size - 2);
		EXPECT_EQ(binary_saver->save(res, "res://full.res"), ERR_CANT_CREATE);
	}
	{
		// The body itself does not fit: seen while the offsets are patched.
		ScopedFileSizeLimit limit(size / 2);
		EXPECT_EQ(binary_saver->save(res, "res://full.res"), ERR_CANT_CREATE);
	}

	EXPECT_NE(binary_saver->save(res, "res://no/such/folder/x.res"), OK);
	EXPECT_EQ(capture.shown().back(), "Cannot create file 'res://no/such/folder/x.res'.");
}

// Ids come from the saver's id provider: the header's with creation asked
// for, the external entries' without. A registered id then names the file
// that is loaded; an unknown one falls back to the stored path with a warning.
TEST_F(BinaryFormatTest, UniqueIdsComeFromTheIdProvider) {
	static std::vector<std::string> asked;
	asked.clear();
	ResourceSaver::set_get_resource_id_for_path([](const String &p_path, bool p_generate) -> ResourceUID::ID {
		asked.push_back(to_std(p_path) + (p_generate ? "+" : "-"));
		if (p_path == "res://ids_main.res" && p_generate) {
			return 1001;
		}
		if (p_path == "res://ids_ext.res" && !p_generate) {
			return 2002;
		}
		return ResourceUID::INVALID_ID;
	});

	Ref<BinaryBagResource> ext = bag();
	ext->put("v_name", "stored");
	ASSERT_EQ(binary_saver->save(ext, "res://ids_ext.res"), OK);
	ext->set_path_cache("res://ids_ext.res");
	Ref<BinaryBagResource> moved = bag();
	moved->put("v_name", "moved");
	ASSERT_EQ(binary_saver->save(moved, "res://ids_moved.res"), OK);

	Ref<BinaryBagResource> main = bag();
	main->put("v_ext", ext);
	asked.clear();
	ASSERT_EQ(binary_saver->save(main, "res://ids_main.res"), OK);
	ResourceSaver::set_get_resource_id_for_path(nullptr);
	EXPECT_EQ(asked, (std::vector<std::string>{ "res://ids_main.res+", "res://ids_ext.res-" }));

	const BinaryOracleDump dump = read_with_oracle(disk("ids_main.res"));
	EXPECT_EQ(dump.uid, 1001);
	EXPECT_EQ(dump.external, (std::vector<BinaryOracleExternal>{ { "BinaryBagResource", "res://ids_ext.res", 2002 } }));
	EXPECT_EQ(binary_loader->get_resource_uid("res://ids_main.res"), 1001);

	ResourceUID *uids = ResourceUID::get_singleton();
	{
		ErrorCapture capture;
		Ref<BinaryBagResource> loaded = load_file("res://ids_main.res", ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP);
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_EQ(res_of(loaded->take("v_ext"))->get("v_name"), Variant("stored"));
		EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "'res://ids_main.res': In external resource #0, invalid UID: '" + to_std(uids->id_to_text(2002)) + "' - using text path instead: 'res://ids_ext.res'." }));
	}
	uids->add_id(2002, "res://ids_moved.res");
	Ref<BinaryBagResource> loaded = load_file("res://ids_main.res", ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP);
	uids->remove_id(2002);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(res_of(loaded->take("v_ext"))->get("v_name"), Variant("moved"));
}
