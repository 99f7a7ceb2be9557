// The value encoding (encode_variant/decode_variant) of a mixed tree beside
// msgpack-cxx packing and unpacking the same tree as its own dynamic value
// (msgpack::object), and keyed reads from a PackedDataContainer.
//
// Both sides start from a value tree held in memory and end with a value tree
// held in memory. The msgpack tree mirrors the Variant tree: dictionaries are
// maps, arrays are arrays, a vector is an array of its float components, a
// packed float or int array is an array of numbers and a packed byte array is
// a bin. Bytes/s counts each format's own encoded size; items/s counts the
// values of the tree (a packed array is one value), the same on both sides.

#include "bench_core.h"

#include "core/io/marshalls.h"
#include "core/io/packed_data_container.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#define MSGPACK_NO_BOOST
#include <msgpack.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// One record of the tree: a dictionary of mixed values, a nested dictionary,
// an array of strings and three packed arrays.
Dictionary make_record(int p_index) {
	Dictionary r;
	r["id"] = p_index;
	r["name"] = "item_" + String::num_int64(p_index);
	r["score"] = p_index * 0.37 + 0.01;
	r["visible"] = (p_index % 3) != 0;
	r["position"] = Vector3(p_index * 0.5f, -1.25f, p_index * 2.0f);
	r["size"] = Vector2(16, 9);
	Array tags;
	tags.push_back("tag_" + String::num_int64(p_index % 7));
	tags.push_back("common");
	tags.push_back(p_index * 11);
	r["tags"] = tags;
	Dictionary stats;
	stats["hp"] = 100 + p_index % 50;
	stats["speed"] = 3.5;
	stats["label"] = "stats of " + String::num_int64(p_index);
	r["stats"] = stats;
	PackedFloat32Array samples;
	samples.resize(16);
	for (int i = 0; i < 16; i++) {
		samples.set(i, i * 0.25f + p_index);
	}
	r["samples"] = samples;
	PackedInt32Array flags;
	flags.resize(8);
	for (int i = 0; i < 8; i++) {
		flags.set(i, p_index * 8 + i);
	}
	r["flags"] = flags;
	PackedByteArray blob;
	blob.resize(24);
	for (int i = 0; i < 24; i++) {
		blob.set(i, (uint8_t)(p_index + i));
	}
	r["blob"] = blob;
	return r;
}

Variant make_tree(int p_records) {
	Array records;
	for (int i = 0; i < p_records; i++) {
		records.push_back(make_record(i));
	}
	Dictionary root;
	root["format"] = "bench";
	root["version"] = 3;
	root["records"] = records;
	return root;
}

int64_t count_values(const Variant &p_value) {
	int64_t n = 1;
	if (p_value.get_type() == Variant::DICTIONARY) {
		const Dictionary d = p_value;
		for (const KeyValue<Variant, Variant> &E : d) {
			n += count_values(E.key) + count_values(E.value);
		}
	} else if (p_value.get_type() == Variant::ARRAY) {
		const Array a = p_value;
		for (int i = 0; i < a.size(); i++) {
			n += count_values(a[i]);
		}
	}
	return n;
}

// Writes the msgpack mirror of a Variant tree (only the types make_tree uses).
void pack_mirror(msgpack::packer<msgpack::sbuffer> &p_pk, const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::NIL:
			p_pk.pack_nil();
			break;
		case Variant::BOOL:
			p_value.operator bool() ? p_pk.pack_true() : p_pk.pack_false();
			break;
		case Variant::INT:
			p_pk.pack_int64(p_value.operator int64_t());
			break;
		case Variant::FLOAT:
			p_pk.pack_double(p_value.operator double());
			break;
		case Variant::STRING: {
			const CharString utf = p_value.operator String().utf8();
			p_pk.pack_str((uint32_t)utf.length());
			p_pk.pack_str_body(utf.get_data(), (uint32_t)utf.length());
		} break;
		case Variant::VECTOR2: {
			const Vector2 v = p_value;
			p_pk.pack_array(2);
			p_pk.pack_float(v.x);
			p_pk.pack_float(v.y);
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_value;
			p_pk.pack_array(3);
			p_pk.pack_float(v.x);
			p_pk.pack_float(v.y);
			p_pk.pack_float(v.z);
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray b = p_value;
			p_pk.pack_bin((uint32_t)b.size());
			p_pk.pack_bin_body((const char *)b.ptr(), (uint32_t)b.size());
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			const PackedInt32Array a = p_value;
			p_pk.pack_array((uint32_t)a.size());
			for (int64_t i = 0; i < a.size(); i++) {
				p_pk.pack_int32(a[i]);
			}
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			const PackedFloat32Array a = p_value;
			p_pk.pack_array((uint32_t)a.size());
			for (int64_t i = 0; i < a.size(); i++) {
				p_pk.pack_float(a[i]);
			}
		} break;
		case Variant::ARRAY: {
			const Array a = p_value;
			p_pk.pack_array((uint32_t)a.size());
			for (int i = 0; i < a.size(); i++) {
				pack_mirror(p_pk, a[i]);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_value;
			p_pk.pack_map((uint32_t)d.size());
			for (const KeyValue<Variant, Variant> &E : d) {
				pack_mirror(p_pk, E.key);
				pack_mirror(p_pk, E.value);
			}
		} break;
		default:
			p_pk.pack_nil();
	}
}

// The tree in both forms, built once per size.
struct Trees {
	Variant tree;
	int64_t values = 0;
	std::vector<uint8_t> encoded; // encode_variant's bytes
	msgpack::sbuffer mirror_bytes; // msgpack's bytes
	msgpack::object_handle mirror; // msgpack's dynamic tree

	explicit Trees(int p_records) {
		tree = make_tree(p_records);
		values = count_values(tree);
		int len = 0;
		encode_variant(tree, nullptr, len);
		encoded.resize(len);
		encode_variant(tree, encoded.data(), len, len);
		msgpack::packer<msgpack::sbuffer> pk(&mirror_bytes);
		pack_mirror(pk, tree);
		mirror = msgpack::unpack(mirror_bytes.data(), mirror_bytes.size());
	}
};

Trees &trees_for(int p_records) {
	// Built after the core is up, so destroyed before it goes down.
	resource_bench_core_setup();
	static Trees small(100);
	static Trees large(1000);
	return p_records <= 100 ? small : large;
}

void report(benchmark::State &p_state, const Trees &p_trees, size_t p_bytes) {
	p_state.SetBytesProcessed((int64_t)p_state.iterations() * (int64_t)p_bytes);
	p_state.SetItemsProcessed((int64_t)p_state.iterations() * p_trees.values);
	p_state.counters["encoded_bytes"] = (double)p_bytes;
	p_state.counters["values"] = (double)p_trees.values;
}

void BM_EncodeVariant(benchmark::State &p_state) {
	Trees &t = trees_for((int)p_state.range(0));
	std::vector<uint8_t> buffer;
	for (auto _ : p_state) {
		// Measure, then write into a buffer of that size, as every caller does.
		int len = 0;
		encode_variant(t.tree, nullptr, len);
		buffer.resize(len);
		encode_variant(t.tree, buffer.data(), len, len);
		benchmark::DoNotOptimize(buffer.data());
	}
	report(p_state, t, t.encoded.size());
}
// ratio: BM_EncodeVariant BM_Peer_MsgpackPack
BENCHMARK(BM_EncodeVariant)->Arg(100)->Arg(1000);

void BM_DecodeVariant(benchmark::State &p_state) {
	Trees &t = trees_for((int)p_state.range(0));
	for (auto _ : p_state) {
		Variant out;
		int used = 0;
		decode_variant(out, t.encoded.data(), (int)t.encoded.size(), &used);
		benchmark::DoNotOptimize(out);
	}
	report(p_state, t, t.encoded.size());
}
// ratio: BM_DecodeVariant BM_Peer_MsgpackUnpack
BENCHMARK(BM_DecodeVariant)->Arg(100)->Arg(1000);

void BM_Peer_MsgpackPack(benchmark::State &p_state) {
	Trees &t = trees_for((int)p_state.range(0));
	msgpack::sbuffer buffer;
	for (auto _ : p_state) {
		buffer.clear();
		msgpack::pack(buffer, t.mirror.get());
		benchmark::DoNotOptimize(buffer.data());
	}
	report(p_state, t, t.mirror_bytes.size());
}
BENCHMARK(BM_Peer_MsgpackPack)->Arg(100)->Arg(1000);

void BM_Peer_MsgpackUnpack(benchmark::State &p_state) {
	Trees &t = trees_for((int)p_state.range(0));
	for (auto _ : p_state) {
		msgpack::object_handle out = msgpack::unpack(t.mirror_bytes.data(), t.mirror_bytes.size());
		benchmark::DoNotOptimize(out.get());
	}
	report(p_state, t, t.mirror_bytes.size());
}
BENCHMARK(BM_Peer_MsgpackUnpack)->Arg(100)->Arg(1000);

// Keyed reads of string keys from a packed dictionary of N keys. A read scans
// the hash-sorted entry table from its first entry, so it costs N/2 entries on
// average; Dictionary's hash lookup is shown beside it for scale.
struct KeyedReadData {
	Ref<PackedDataContainer> container;
	Dictionary dictionary;
	std::vector<Variant> probes;

	explicit KeyedReadData(int p_keys) {
		for (int i = 0; i < p_keys; i++) {
			dictionary["key_" + String::num_int64(i)] = i;
		}
		container.instantiate();
		container->pack(dictionary);
		std::mt19937 rng(12345);
		std::uniform_int_distribution<int> pick(0, p_keys - 1);
		for (int i = 0; i < 1024; i++) {
			probes.push_back("key_" + String::num_int64(pick(rng)));
		}
	}
};

KeyedReadData &keyed_data(int p_keys) {
	resource_bench_core_setup();
	static KeyedReadData small(100);
	static KeyedReadData large(10000);
	return p_keys <= 100 ? small : large;
}

void BM_PackedDataContainerKeyedRead(benchmark::State &p_state) {
	KeyedReadData &d = keyed_data((int)p_state.range(0));
	size_t i = 0;
	for (auto _ : p_state) {
		bool valid = false;
		Variant v = d.container->get_keyed(d.probes[i++ & 1023], &valid);
		benchmark::DoNotOptimize(v);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_PackedDataContainerKeyedRead)->Arg(100)->Arg(10000);

void BM_DictionaryKeyedRead(benchmark::State &p_state) {
	KeyedReadData &d = keyed_data((int)p_state.range(0));
	size_t i = 0;
	for (auto _ : p_state) {
		const Variant *v = d.dictionary.getptr(d.probes[i++ & 1023]);
		benchmark::DoNotOptimize(v);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_DictionaryKeyedRead)->Arg(100)->Arg(10000);

} // namespace
