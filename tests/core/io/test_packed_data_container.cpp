#include "core/io/packed_data_container.h"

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
#include "core/object/class_db.h"
#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Little-endian words and strings, written out as the record tables give them.
struct ContainerWire {
	Bytes bytes;

	ContainerWire &u32(uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			bytes.push_back((uint8_t)(p_value >> (i * 8)));
		}
		return *this;
	}
	ContainerWire &f32(float p_value) {
		uint32_t bits;
		memcpy(&bits, &p_value, 4);
		return u32(bits);
	}
	// A TYPE_STRING leaf.
	ContainerWire &str(const char *p_text) {
		const uint32_t n = (uint32_t)strlen(p_text);
		u32(4).u32(n);
		for (uint32_t i = 0; i < n; i++) {
			bytes.push_back((uint8_t)p_text[i]);
		}
		while (bytes.size() % 4) {
			bytes.push_back(0);
		}
		return *this;
	}
};

const uint32_t TAG_DICTIONARY = 0xFFFFFFFF;
const uint32_t TAG_ARRAY = 0xFFFFFFFE;

Bytes to_bytes(const PackedByteArray &p_data) {
	return Bytes(p_data.ptr(), p_data.ptr() + p_data.size());
}

PackedByteArray to_packed(const Bytes &p_bytes) {
	PackedByteArray out;
	out.resize((int64_t)p_bytes.size());
	if (!p_bytes.empty()) {
		memcpy(out.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return out;
}

Array array_of(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

class PackedDataContainerTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<PackedDataContainer>();
		ClassDB::register_abstract_class<PackedDataContainerRef>();
	}

	static Ref<PackedDataContainer> packed(const Variant &p_value) {
		Ref<PackedDataContainer> pdc;
		pdc.instantiate();
		EXPECT_EQ(pdc->pack(p_value), OK);
		return pdc;
	}

	static Bytes buffer_of(const Ref<PackedDataContainer> &p_pdc) {
		return to_bytes(p_pdc->get("__data__").operator PackedByteArray());
	}

	// What a script's `for` loop over the object yields, through the bound
	// iteration methods.
	static std::vector<Variant> iterate(Object *p_object) {
		const StringName cls = p_object->get_class_name();
		Array state;
		state.push_back(Variant());
		std::vector<Variant> out;
		if (!call_bound(cls, p_object, "_iter_init", { state }).operator bool()) {
			return out;
		}
		do {
			out.push_back(call_bound(cls, p_object, "_iter_get", { state[0] }));
		} while (call_bound(cls, p_object, "_iter_next", { state }).operator bool() && out.size() < 1000);
		return out;
	}

	// Checks that p_read (a value read from a container) reads back as
	// p_expected, nested containers through their views.
	static void expect_reads_as(const Variant &p_expected, const Variant &p_read, const std::string &p_where) {
		switch (p_expected.get_type()) {
			case Variant::ARRAY: {
				const Array a = p_expected;
				PackedDataContainerRef *view = Object::cast_to<PackedDataContainerRef>(p_read.operator Object *());
				ASSERT_NE(view, nullptr) << p_where;
				ASSERT_EQ(view->size(), a.size()) << p_where;
				for (int i = 0; i < a.size(); i++) {
					bool valid = false;
					const Variant element = view->get_keyed(i, &valid);
					EXPECT_TRUE(valid) << p_where << "[" << i << "]";
					expect_reads_as(a[i], element, p_where + "[" + std::to_string(i) + "]");
				}
			} break;
			case Variant::DICTIONARY: {
				const Dictionary d = p_expected;
				PackedDataContainerRef *view = Object::cast_to<PackedDataContainerRef>(p_read.operator Object *());
				ASSERT_NE(view, nullptr) << p_where;
				ASSERT_EQ(view->size(), d.size()) << p_where;
				for (const KeyValue<Variant, Variant> &E : d) {
					const std::string where = p_where + "{" + to_std(E.key.stringify()) + "}";
					bool valid = false;
					const Variant value = view->get_keyed(E.key, &valid);
					EXPECT_TRUE(valid) << where;
					expect_reads_as(E.value, value, where);
				}
			} break;
			case Variant::OBJECT:
			case Variant::RID:
				EXPECT_EQ(p_read.get_type(), Variant::NIL) << p_where;
				break;
			default:
				EXPECT_EQ(p_read.get_type(), p_expected.get_type()) << p_where;
				EXPECT_TRUE(p_read == p_expected) << p_where << ": " << to_std(p_read.stringify());
		}
	}
};

} // namespace

TEST_F(PackedDataContainerTest, ArrayLayoutSharesEqualStrings) {
	Ref<PackedDataContainer> pdc = packed(array_of({ 1, "a", "a", 2.5 }));
	ContainerWire expected;
	expected.u32(TAG_ARRAY).u32(4).u32(24).u32(32).u32(32).u32(44);
	expected.u32(2).u32(1); // 1 at 24
	expected.str("a"); // at 32, once
	expected.u32(3).f32(2.5f); // at 44
	EXPECT_EQ(buffer_of(pdc), expected.bytes);
	EXPECT_EQ(pdc->size(), 4);
}

TEST_F(PackedDataContainerTest, DictionaryLayoutIsSortedByHash) {
	Array inner = array_of({ true });
	Dictionary d;
	d["k"] = inner;
	d["v"] = "k"; // Same text as the key "k": stored once.
	Ref<PackedDataContainer> pdc = packed(d);

	const uint32_t hk = Variant("k").hash();
	const uint32_t hv = Variant("v").hash();
	ASSERT_NE(hk, hv);
	ContainerWire expected;
	expected.u32(TAG_DICTIONARY).u32(2);
	if (hk < hv) {
		expected.u32(hk).u32(32).u32(44).u32(hv).u32(64).u32(32);
		expected.str("k"); // 32
		expected.u32(TAG_ARRAY).u32(1).u32(56); // 44
		expected.u32(1).u32(1); // true at 56
		expected.str("v"); // 64
	} else {
		expected.u32(hv).u32(32).u32(44).u32(hk).u32(44).u32(56);
		expected.str("v"); // 32
		expected.str("k"); // 44, also the key "k"
		expected.u32(TAG_ARRAY).u32(1).u32(68); // 56
		expected.u32(1).u32(1); // true at 68
	}
	EXPECT_EQ(buffer_of(pdc), expected.bytes);
}

TEST_F(PackedDataContainerTest, RepeatedStringValueIsStoredOnce) {
	Dictionary d;
	d[1] = "shared text";
	d[2] = "shared text";
	d[3] = "shared text";
	const Bytes buf = buffer_of(packed(d));
	const std::string text(buf.begin(), buf.end());
	size_t count = 0;
	for (size_t at = text.find("shared text"); at != std::string::npos; at = text.find("shared text", at + 1)) {
		count++;
	}
	EXPECT_EQ(count, 1u);
	// Header and table (8 + 36), three int keys (24), one string (20).
	EXPECT_EQ(buf.size(), 88u);
}

TEST_F(PackedDataContainerTest, MixedTreeReadsBack) {
	Ref<RefCounted> object;
	object.instantiate();

	Dictionary nested;
	nested["empty array"] = Array();
	nested["empty dictionary"] = Dictionary();
	nested[Vector2i(1, 2)] = array_of({ array_of({ 1, 2 }), "deep" });

	Array tree = array_of({
			Variant(),
			true,
			int64_t(1) << 40,
			-7,
			0.1,
			"text",
			String::utf8("zürich ✓"),
			Vector2(1.5, -2),
			Vector2i(3, -4),
			Rect2(1, 2, 3, 4),
			Rect2i(-1, -2, 3, 4),
			Vector3(1, 2, 3),
			Vector3i(4, 5, 6),
			Transform2D(1, 2, 3, 4, 5, 6),
			Vector4(1, 2, 3, 4),
			Vector4i(5, 6, 7, 8),
			Plane(0, 1, 0, 2),
			Quaternion(0, 0, 0, 1),
			AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
			Basis(1, 2, 3, 4, 5, 6, 7, 8, 9),
			Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3(7, 8, 9)),
			Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)),
			Color(0.25, 0.5, 0.75, 1),
			StringName("name"),
			NodePath("a/b:c"),
			PackedByteArray(to_packed({ 1, 2, 3, 4, 5 })),
			PackedInt64Array({ 1, -2, int64_t(1) << 50 }),
			PackedFloat64Array({ 0.1, 2.5 }),
			PackedStringArray({ "x", "text" }),
			PackedVector3Array({ Vector3(1, 2, 3) }),
			PackedColorArray({ Color(1, 0, 0, 1) }),
			PackedVector4Array({ Vector4(1, 2, 3, 4) }),
			RID::from_uint64(42),
			Variant(object.ptr()),
			nested,
	});
	Ref<PackedDataContainer> pdc = packed(tree);
	ASSERT_EQ(pdc->size(), tree.size());
	for (int i = 0; i < tree.size(); i++) {
		bool valid = false;
		const Variant read = pdc->get_keyed(i, &valid);
		EXPECT_TRUE(valid) << i;
		expect_reads_as(tree[i], read, "[" + std::to_string(i) + "]");
	}

	// A callable has no payload and reads back as an empty callable.
	Ref<PackedDataContainer> with_callable = packed(array_of({ Callable() }));
	EXPECT_EQ(with_callable->get_keyed(0).get_type(), Variant::CALLABLE);

	// Every read of a nested container is a new view; a view keeps its
	// container alive.
	const Variant first = pdc->get_keyed(tree.size() - 1);
	const Variant second = pdc->get_keyed(tree.size() - 1);
	EXPECT_NE(first.operator Object *(), second.operator Object *());
	pdc.unref();
	expect_reads_as(nested, first, "kept alive");
}

TEST_F(PackedDataContainerTest, KeyedReads) {
	Ref<PackedDataContainer> pdc = packed(array_of({ 10, 20, array_of({ 30 }) }));
	const Variant view = pdc->get_keyed(2);
	Object *view_object = view.operator Object *();
	ASSERT_NE(Object::cast_to<PackedDataContainerRef>(view_object), nullptr);
	const Variant buffer = pdc->get("__data__");

	struct Case {
		const char *what;
		Object *object;
		Variant key;
		bool valid;
		Variant value;
	} cases[] = {
		{ "first", pdc.ptr(), 0, true, 10 },
		{ "float index truncates", pdc.ptr(), 1.7, true, 20 },
		{ "negative index", pdc.ptr(), -1, false, Variant() },
		{ "past the end", pdc.ptr(), 3, false, Variant() },
		{ "bool key", pdc.ptr(), true, false, Variant() },
		{ "unknown name", pdc.ptr(), "0", false, Variant() },
		// Not in the tree: the container's own property.
		{ "property name", pdc.ptr(), "__data__", true, buffer },
		{ "view element", view_object, 0, true, 30 },
		{ "view past the end", view_object, 1, false, Variant() },
		// A view has no fallback.
		{ "view property name", view_object, "__data__", false, Variant() },
	};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		const Variant value = c.object->get_keyed(c.key, &valid);
		EXPECT_EQ(valid, c.valid) << c.what;
		EXPECT_TRUE(value == c.value) << c.what << ": " << to_std(value.stringify());
	}

	Dictionary d;
	d["a"] = 1;
	d[StringName("b")] = 2;
	d[Vector3i(1, 2, 3)] = "v";
	Ref<PackedDataContainer> dict = packed(d);
	bool valid = false;
	EXPECT_EQ(dict->get_keyed(Vector3i(1, 2, 3), &valid), Variant("v"));
	EXPECT_TRUE(valid);
	EXPECT_EQ(dict->get_keyed("a", &valid), Variant(1));
	EXPECT_TRUE(valid);
	EXPECT_EQ(dict->get_keyed(StringName("b"), &valid), Variant(2));
	EXPECT_TRUE(valid);
	// Stored keys match under hash-map equality, where a String and a
	// StringName of the same text are different keys.
	EXPECT_EQ(dict->get_keyed(StringName("a"), &valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(dict->get_keyed("b", &valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(dict->get_keyed("missing", &valid), Variant());
	EXPECT_FALSE(valid);
}

TEST_F(PackedDataContainerTest, IterationFollowsStoredOrder) {
	// Two integer keys with the same hash: ties keep insertion order, and a
	// keyed read scans through the run of equal hashes.
	std::unordered_map<uint32_t, int> seen;
	int first = -1, second = -1;
	for (int i = 0; i < 4000000 && first < 0; i++) {
		auto it = seen.emplace(Variant(i).hash(), i);
		if (!it.second) {
			first = it.first->second;
			second = i;
		}
	}
	ASSERT_GE(first, 0);

	for (bool swapped : { false, true }) {
		const int a = swapped ? second : first;
		const int b = swapped ? first : second;
		Dictionary d;
		d["z"] = 0;
		d[a] = "a";
		d["y"] = 1;
		d[b] = "b";
		Ref<PackedDataContainer> pdc = packed(d);

		std::vector<Variant> keys = iterate(pdc.ptr());
		ASSERT_EQ(keys.size(), 4u);
		for (size_t i = 1; i < keys.size(); i++) {
			EXPECT_LE(keys[i - 1].hash(), keys[i].hash());
		}
		std::vector<Variant> tied;
		for (const Variant &k : keys) {
			if (k.get_type() == Variant::INT) {
				tied.push_back(k);
			}
		}
		EXPECT_EQ(tied, (std::vector<Variant>{ a, b }));
		EXPECT_EQ(pdc->get_keyed(a), Variant("a"));
		EXPECT_EQ(pdc->get_keyed(b), Variant("b"));
	}

	// Arrays yield their elements, views included.
	Ref<PackedDataContainer> arr = packed(array_of({ "x", array_of({ 1, 2, 3 }) }));
	std::vector<Variant> items = iterate(arr.ptr());
	ASSERT_EQ(items.size(), 2u);
	EXPECT_EQ(items[0], Variant("x"));
	EXPECT_EQ(iterate(items[1].operator Object *()), (std::vector<Variant>{ 1, 2, 3 }));

	// An empty container runs no iteration; nor does a state of the wrong size.
	Ref<PackedDataContainer> empty = packed(Array());
	EXPECT_EQ(buffer_of(empty), ContainerWire().u32(TAG_ARRAY).u32(0).bytes);
	EXPECT_EQ(empty->size(), 0);
	EXPECT_TRUE(iterate(empty.ptr()).empty());
	Array two_slots = array_of({ 0, 0 });
	EXPECT_FALSE(call_bound("PackedDataContainer", arr.ptr(), "_iter_init", { two_slots }).operator bool());
}

TEST_F(PackedDataContainerTest, PackRefusesOtherValuesAndTooDeepTrees) {
	Ref<PackedDataContainer> pdc = packed(array_of({ 1 }));
	const Bytes before = buffer_of(pdc);

	ErrorCapture capture;
	for (const Variant &v : { Variant(5), Variant("text"), Variant() }) {
		capture.clear();
		EXPECT_EQ(pdc->pack(v), ERR_INVALID_DATA);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY\" is true. Returning: ERR_INVALID_DATA");
		EXPECT_EQ(capture.errors[0].message, "PackedDataContainer can pack only Array and Dictionary type.");
		EXPECT_EQ(capture.errors[0].function, "pack");
		EXPECT_EQ(capture.errors[0].file, "core/io/packed_data_container.cpp");
		EXPECT_EQ(buffer_of(pdc), before);
	}

	// Nesting is bounded like the value encoding: 1024 levels below the root
	// pack, one more is refused and leaves the buffer as it was. An array that
	// holds itself is refused the same way instead of overflowing the stack.
	auto nest = [](int p_levels) {
		Array a;
		for (int i = 0; i < p_levels; i++) {
			a = array_of({ a });
		}
		return a;
	};
	capture.clear();
	Ref<PackedDataContainer> deep;
	deep.instantiate();
	EXPECT_EQ(deep->pack(nest(Variant::MAX_RECURSION_DEPTH)), OK);
	EXPECT_TRUE(capture.errors.empty());

	Array cyclic;
	cyclic.push_back(1);
	cyclic.push_back(cyclic);
	for (const Array &a : { nest(Variant::MAX_RECURSION_DEPTH + 1), cyclic }) {
		capture.clear();
		EXPECT_EQ(pdc->pack(a), ERR_OUT_OF_MEMORY);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: 0");
		EXPECT_EQ(capture.errors[0].message, "Potential infinite recursion detected. Bailing.");
		EXPECT_EQ(buffer_of(pdc), before);
	}
	cyclic.clear();
}

TEST_F(PackedDataContainerTest, EmptyContainerReportsAndFallsBack) {
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	ErrorCapture capture;

	EXPECT_EQ(pdc->size(), 0);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: 0" });
	EXPECT_EQ(capture.errors[0].function, "_size");

	capture.clear();
	EXPECT_TRUE(iterate(pdc.ptr()).empty());

	// Not found in the (missing) tree: read as a property of the object.
	capture.clear();
	bool valid = false;
	const Variant value = pdc->get_keyed("__data__", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(value.get_type(), Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: Variant()" });
	EXPECT_EQ(capture.errors[0].function, "_key_at_ofs");
	EXPECT_EQ(pdc->get_keyed(0, &valid), Variant());
	EXPECT_FALSE(valid);
}

TEST_F(PackedDataContainerTest, StoredPropertyCarriesTheTree) {
	List<PropertyInfo> props;
	Ref<PackedDataContainer> pdc = packed(array_of({ "x", array_of({ 1 }) }));
	pdc->get_property_list(&props);
	const PropertyInfo *data_prop = nullptr;
	for (const PropertyInfo &p : props) {
		if (p.name == "__data__") {
			data_prop = &p;
		}
	}
	ASSERT_NE(data_prop, nullptr);
	EXPECT_EQ(data_prop->type, Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(data_prop->usage, (uint32_t)(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));

	// Saving and loading go through the property.
	const Variant saved = pdc->get("__data__");
	Ref<PackedDataContainer> loaded;
	loaded.instantiate();
	bool valid = false;
	loaded->set("__data__", saved, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(loaded->get_keyed(0), Variant("x"));
	EXPECT_EQ(Object::cast_to<PackedDataContainerRef>(loaded->get_keyed(1).operator Object *())->size(), 1);

	// A buffer taken earlier keeps its bytes when the container is repacked.
	pdc->pack(Array());
	EXPECT_EQ(to_bytes(saved.operator PackedByteArray()), buffer_of(loaded));
	EXPECT_EQ(buffer_of(pdc).size(), 8u);
}

TEST_F(PackedDataContainerTest, CraftedBuffersAreRefused) {
	struct Case {
		const char *what;
		Bytes bytes;
	} cases[] = {
		{ "shorter than a word", { 1, 2, 3 } },
		{ "count word missing", ContainerWire().u32(TAG_ARRAY).bytes },
		{ "array table past the end", ContainerWire().u32(TAG_ARRAY).u32(5).u32(12).bytes },
		{ "huge count", ContainerWire().u32(TAG_DICTIONARY).u32(0x80000000).bytes },
		{ "dictionary table past the end", ContainerWire().u32(TAG_DICTIONARY).u32(1).u32(0).u32(8).bytes },
		{ "element past the end", ContainerWire().u32(TAG_ARRAY).u32(1).u32(100).bytes },
		{ "element offset wraps", ContainerWire().u32(TAG_ARRAY).u32(1).u32(0xFFFFFFFE).bytes },
		{ "key past the end", ContainerWire().u32(TAG_DICTIONARY).u32(1).u32(0).u32(0xFFFFFFFC).u32(0).bytes },
		{ "nested table past the end", ContainerWire().u32(TAG_ARRAY).u32(1).u32(12).u32(TAG_ARRAY).u32(3).u32(12).bytes },
	};
	Ref<PackedDataContainer> pdc = packed(array_of({ 7 }));
	const Bytes before = buffer_of(pdc);
	ErrorCapture capture;
	for (const Case &c : cases) {
		capture.clear();
		pdc->set("__data__", to_packed(c.bytes));
		ASSERT_EQ(capture.errors.size(), 1u) << c.what;
		EXPECT_EQ(capture.errors[0].function, "_set_data") << c.what;
		EXPECT_EQ(buffer_of(pdc), before) << c.what;
	}
	EXPECT_EQ(pdc->get_keyed(0), Variant(7));
}

TEST_F(PackedDataContainerTest, OddButBoundedBuffersReadSafely) {
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	ErrorCapture capture;

	// An element pointing back at the root is a view of the root: reads do not recurse.
	pdc->set("__data__", to_packed(ContainerWire().u32(TAG_ARRAY).u32(1).u32(0).bytes));
	ASSERT_TRUE(capture.errors.empty());
	const Variant view = pdc->get_keyed(0);
	ASSERT_NE(Object::cast_to<PackedDataContainerRef>(view.operator Object *()), nullptr);
	EXPECT_EQ(Object::cast_to<PackedDataContainerRef>(view.operator Object *())->size(), 1);

	// A leaf at the root: size -1 and no keys.
	pdc->set("__data__", to_packed(ContainerWire().u32(2).u32(7).bytes));
	ASSERT_TRUE(capture.errors.empty());
	EXPECT_EQ(pdc->size(), -1);
	bool valid = true;
	EXPECT_EQ(pdc->get_keyed(0, &valid), Variant());
	EXPECT_FALSE(valid);

	// A leaf that does not decode: reported, read as not found.
	pdc->set("__data__", to_packed(ContainerWire().u32(TAG_ARRAY).u32(1).u32(12).u32(39).bytes));
	ASSERT_TRUE(capture.errors.empty());
	EXPECT_EQ(pdc->get_keyed(0, &valid), Variant());
	EXPECT_FALSE(valid);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.shown().back(), "Error when trying to decode Variant.");
	EXPECT_EQ(capture.errors.back().function, "_get_at_ofs");

	// A view outlives a repack and then reads the new buffer at its old
	// offset; there a record that nothing reaches may claim a table past the end.
	Ref<PackedDataContainer> source = packed(array_of({ array_of({ 5 }) }));
	const Variant stale = source->get_keyed(0);
	PackedDataContainerRef *stale_view = Object::cast_to<PackedDataContainerRef>(stale.operator Object *());
	ASSERT_NE(stale_view, nullptr);
	capture.clear();
	source->set("__data__", to_packed(ContainerWire().u32(TAG_ARRAY).u32(0).u32(0).u32(TAG_ARRAY).u32(1000).bytes));
	ASSERT_TRUE(capture.errors.empty());
	EXPECT_EQ(stale_view->size(), 0);
	EXPECT_EQ(stale_view->get_keyed(0, &valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_TRUE(iterate(stale_view).empty());
	EXPECT_FALSE(capture.errors.empty());
	for (const CapturedError &e : capture.errors) {
		EXPECT_NE(e.message.find("past the end of the packed data"), std::string::npos) << e.error;
	}

	// Past the end of a shorter buffer altogether.
	capture.clear();
	source->pack(Array());
	EXPECT_EQ(stale_view->size(), 0);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: 0" });
}
