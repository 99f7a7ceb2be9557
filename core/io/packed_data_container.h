#pragma once

// A tree of arrays and dictionaries flattened into one byte buffer, which is
// the resource's only stored property: the tree saves and loads as a single
// byte array and is read by index or key without unpacking it.
//
// Buffer layout (every word little-endian, offsets absolute from the start):
// a container record is a tag word (PACKED_TAG_DICTIONARY or
// PACKED_TAG_ARRAY), an entry count, then its entry table: per array element
// the offset of its record, per dictionary entry the key's hash, the offset
// of the key's record and the offset of the value's record, sorted by hash.
// Any other record is a leaf: a value in the value encoding
// (core/io/marshalls.h), whose header word is always below both tags. The
// root container is at offset 0; equal strings are stored once.
//
// A nested container reads back as a PackedDataContainerRef, a small view of
// the container at the nested record's offset.
//
// Every read checks records, entry tables and entry offsets against the end of
// the buffer, so a crafted buffer gives errors, never a read past its end.

#include "core/io/resource.h"
#include "core/templates/hash_map.h"

class PackedDataContainer : public Resource {
	OVCLASS(PackedDataContainer, Resource);

	friend class PackedDataContainerRef;

	enum : uint32_t {
		PACKED_TAG_DICTIONARY = 0xFFFFFFFF,
		PACKED_TAG_ARRAY = 0xFFFFFFFE,
	};

	PackedByteArray data;
	int data_length = 0;

	// Offsets are 64-bit inside the readers so that an offset read from the
	// buffer cannot wrap around when the record's size is added to it.
	// A failed read sets r_err and gives nil.
	Variant _get_at_ofs(uint64_t p_ofs, const uint8_t *p_buf, bool &r_err) const;
	Variant _key_at_ofs(uint64_t p_ofs, const Variant &p_key, bool &r_err) const;
	int _size(uint64_t p_ofs) const;

	bool _iter_init_ofs(const Array &p_iter, uint32_t p_offset);
	bool _iter_next_ofs(const Array &p_iter, uint32_t p_offset);
	Variant _iter_get_ofs(const Variant &p_iter, uint32_t p_offset);

	// Appends the record of p_data to r_buffer and returns its offset.
	// r_error is set when a value nests deeper than Variant::MAX_RECURSION_DEPTH
	// or a leaf does not encode.
	uint32_t _pack_value(const Variant &p_data, PackedByteArray &r_buffer, HashMap<String, uint32_t> &r_string_cache, int p_depth, Error &r_error);

protected:
	static void _bind_methods();

	void _set_data(const PackedByteArray &p_data);
	PackedByteArray _get_data() const;

	Variant _iter_init(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);
	Variant _iter_next(const Array &p_iter);

public:
	// Keyed read: an index of the root array or a key of the root dictionary;
	// anything not found there is read as a property of the object.
	Variant get_keyed(const Variant &p_key, bool *r_valid = nullptr) const override;

	// Replaces the buffer with the packed form of an Array or a Dictionary.
	Error pack(const Variant &p_data);

	// Entry count of the root container (-1 when the root is a leaf).
	int size() const;

	PackedDataContainer() {}
};

// A view of one nested container record of a PackedDataContainer. It holds
// the container, so the container outlives every view taken from it.
class PackedDataContainerRef : public RefCounted {
	OVCLASS(PackedDataContainerRef, RefCounted);

	friend class PackedDataContainer;

	uint32_t offset = 0;
	Ref<PackedDataContainer> container;

protected:
	static void _bind_methods();

	Variant _iter_init(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);
	Variant _iter_next(const Array &p_iter);

public:
	// Keyed read of the viewed container; a key that is not there gives nil
	// and invalid.
	Variant get_keyed(const Variant &p_key, bool *r_valid = nullptr) const override;

	int size() const;

	PackedDataContainerRef() {}
};
