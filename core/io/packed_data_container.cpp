#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"
#include "core/object/class_db_binding.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <algorithm>

namespace {

// Reads the entry count of the container record at p_ofs; false when the
// count word or the entry table does not lie inside the p_size bytes.
bool packed_container_count(const uint8_t *p_buf, int64_t p_size, uint64_t p_ofs, uint32_t p_entry_size, uint32_t &r_count) {
	if (p_ofs + 8 > (uint64_t)p_size) {
		return false;
	}
	r_count = decode_uint32(p_buf + p_ofs + 4);
	return p_ofs + 8 + (uint64_t)r_count * p_entry_size <= (uint64_t)p_size;
}

} // namespace

Variant PackedDataContainer::_get_at_ofs(uint64_t p_ofs, const uint8_t *p_buf, bool &r_err) const {
	if (p_ofs + 4 > (uint32_t)data.size()) {
		r_err = true;
		ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), Variant());
	}

	const uint32_t type = decode_uint32(p_buf + p_ofs);
	if (type == PACKED_TAG_ARRAY || type == PACKED_TAG_DICTIONARY) {
		// Every read of a nested container makes a new view of it.
		Ref<PackedDataContainerRef> pdcr;
		pdcr.instantiate();
		pdcr->container = Ref<PackedDataContainer>(const_cast<PackedDataContainer *>(this));
		pdcr->offset = (uint32_t)p_ofs;
		return Variant(pdcr.ptr());
	}

	Variant v;
	Error err = decode_variant(v, p_buf + p_ofs, (int)(data.size() - (int64_t)p_ofs), nullptr, false);
	if (err != OK) {
		r_err = true;
	}
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return v;
}

Variant PackedDataContainer::_key_at_ofs(uint64_t p_ofs, const Variant &p_key, bool &r_err) const {
	if (p_ofs + 4 > (uint32_t)data.size()) {
		r_err = true;
		ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), Variant());
	}

	const uint8_t *rd = data.ptr();
	const uint32_t type = decode_uint32(rd + p_ofs);

	if (type == PACKED_TAG_ARRAY) {
		if (p_key.get_type() != Variant::INT && p_key.get_type() != Variant::FLOAT) {
			r_err = true;
			return Variant();
		}
		uint32_t count = 0;
		if (!packed_container_count(rd, data.size(), p_ofs, 4, count)) {
			r_err = true;
			ERR_FAIL_V_MSG(Variant(), "Array record runs past the end of the packed data.");
		}
		const int32_t idx = p_key.operator int();
		if (idx < 0 || (uint32_t)idx >= count) {
			r_err = true;
			return Variant();
		}
		return _get_at_ofs(decode_uint32(rd + p_ofs + 8 + 4 * (uint64_t)idx), rd, r_err);
	}

	if (type == PACKED_TAG_DICTIONARY) {
		uint32_t count = 0;
		if (!packed_container_count(rd, data.size(), p_ofs, 12, count)) {
			r_err = true;
			ERR_FAIL_V_MSG(Variant(), "Dictionary record runs past the end of the packed data.");
		}
		const uint32_t hash = p_key.hash();
		// Entries are sorted by hash: the scan ends right after the run of equal hashes.
		bool hash_seen = false;
		for (uint32_t i = 0; i < count; i++) {
			const uint8_t *entry = rd + p_ofs + 8 + 12 * (uint64_t)i;
			if (decode_uint32(entry) != hash) {
				if (hash_seen) {
					break;
				}
				continue;
			}
			hash_seen = true;
			bool err = false;
			const Variant key = _get_at_ofs(decode_uint32(entry + 4), rd, err);
			if (err) {
				r_err = true;
				return Variant();
			}
			if (VariantComparator::compare(key, p_key)) {
				return _get_at_ofs(decode_uint32(entry + 8), rd, r_err);
			}
		}
		r_err = true;
		return Variant();
	}

	// A leaf has no keys.
	r_err = true;
	return Variant();
}

int PackedDataContainer::_size(uint64_t p_ofs) const {
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), 0);

	const uint8_t *rd = data.ptr();
	const uint32_t type = decode_uint32(rd + p_ofs);
	if (type == PACKED_TAG_ARRAY || type == PACKED_TAG_DICTIONARY) {
		uint32_t count = 0;
		const uint32_t entry_size = type == PACKED_TAG_DICTIONARY ? 12 : 4;
		ERR_FAIL_COND_V_MSG(!packed_container_count(rd, data.size(), p_ofs, entry_size, count), 0, "Container record runs past the end of the packed data.");
		// The table fits in the buffer, so the count is far below 2^31.
		return (int)count;
	}
	return -1;
}

bool PackedDataContainer::_iter_init_ofs(const Array &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	if (size == 0 || p_iter.size() != 1) {
		return false;
	}
	Array state = p_iter;
	state[0] = 0;
	return true;
}

bool PackedDataContainer::_iter_next_ofs(const Array &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	if (p_iter.size() != 1) {
		return false;
	}
	Array state = p_iter;
	const int pos = state[0].operator int();
	if (pos < 0 || pos >= size) {
		return false;
	}
	state[0] = pos + 1;
	return pos + 1 != size;
}

Variant PackedDataContainer::_iter_get_ofs(const Variant &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	const int pos = p_iter.operator int();
	if (pos < 0 || pos >= size) {
		return Variant();
	}

	// A positive size means a container record whose table lies inside the buffer.
	const uint8_t *rd = data.ptr();
	const uint32_t type = decode_uint32(rd + p_offset);
	bool err = false;
	if (type == PACKED_TAG_ARRAY) {
		return _get_at_ofs(decode_uint32(rd + p_offset + 8 + 4 * (uint64_t)pos), rd, err);
	}
	// A dictionary yields its keys, in stored (hash) order.
	return _get_at_ofs(decode_uint32(rd + p_offset + 8 + 12 * (uint64_t)pos + 4), rd, err);
}

// Appends a container's tag and count and room for its p_count entries of
// p_entry_size bytes; returns where the container starts.
static uint32_t _append_container_header(PackedByteArray &r_buffer, uint32_t p_tag, uint32_t p_count, int64_t p_entry_size) {
	const uint32_t pos = (uint32_t)r_buffer.size();
	r_buffer.resize(r_buffer.size() + 8 + p_entry_size * (int64_t)p_count);
	encode_uint32(p_tag, r_buffer.ptrw() + pos);
	encode_uint32(p_count, r_buffer.ptrw() + pos + 4);
	return pos;
}

uint32_t PackedDataContainer::_pack_value(const Variant &p_data, PackedByteArray &r_buffer, HashMap<String, uint32_t> &r_string_cache, int p_depth, Error &r_error) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		r_error = ERR_OUT_OF_MEMORY;
		ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, 0, "Potential infinite recursion detected. Bailing.");
	}

	switch (p_data.get_type()) {
		case Variant::RID:
		case Variant::OBJECT: {
			// Neither means anything outside this run: stored as nil.
			return _pack_value(Variant(), r_buffer, r_string_cache, p_depth, r_error);
		}

		case Variant::DICTIONARY: {
			const Dictionary d = p_data;
			const uint32_t count = (uint32_t)d.size();
			const uint32_t pos = _append_container_header(r_buffer, PACKED_TAG_DICTIONARY, count, 12);

			struct Entry {
				uint32_t hash;
				const Variant *key;
				const Variant *value;
			};
			LocalVector<Entry> entries;
			entries.reserve(count);
			for (const KeyValue<Variant, Variant> &E : d) {
				entries.push_back({ E.key.hash(), &E.key, &E.value });
			}
			if (count >= 2) {
				std::stable_sort(entries.ptr(), entries.ptr() + entries.size(), [](const Entry &p_a, const Entry &p_b) { return p_a.hash < p_b.hash; });
			}

			for (uint32_t i = 0; i < count; i++) {
				const uint64_t entry = pos + 8 + 12 * (uint64_t)i;
				encode_uint32(entries[i].hash, r_buffer.ptrw() + entry);
				const uint32_t key_ofs = _pack_value(*entries[i].key, r_buffer, r_string_cache, p_depth + 1, r_error);
				if (r_error != OK) {
					return 0;
				}
				encode_uint32(key_ofs, r_buffer.ptrw() + entry + 4);
				const uint32_t value_ofs = _pack_value(*entries[i].value, r_buffer, r_string_cache, p_depth + 1, r_error);
				if (r_error != OK) {
					return 0;
				}
				encode_uint32(value_ofs, r_buffer.ptrw() + entry + 8);
			}
			return pos;
		}

		case Variant::ARRAY: {
			const Array a = p_data;
			const uint32_t count = (uint32_t)a.size();
			const uint32_t pos = _append_container_header(r_buffer, PACKED_TAG_ARRAY, count, 4);

			for (uint32_t i = 0; i < count; i++) {
				const uint32_t element_ofs = _pack_value(a[i], r_buffer, r_string_cache, p_depth + 1, r_error);
				if (r_error != OK) {
					return 0;
				}
				encode_uint32(element_ofs, r_buffer.ptrw() + pos + 8 + 4 * (uint64_t)i);
			}
			return pos;
		}

		case Variant::STRING: {
			const String s = p_data;
			const uint32_t *cached = r_string_cache.getptr(s);
			if (cached) {
				return *cached;
			}
			r_string_cache.insert(s, (uint32_t)r_buffer.size());
		}
			[[fallthrough]];

		default: {
			// Every other value is a leaf in the value encoding. This includes
			// the integer vectors, Vector4, Projection, Color, Callable and
			// Signal, which would otherwise have no record of their own.
			const uint32_t pos = (uint32_t)r_buffer.size();
			int len = 0;
			Error err = encode_variant(p_data, nullptr, len, false);
			if (err != OK) {
				r_error = err;
				ERR_FAIL_V_MSG(0, "Error when trying to encode Variant.");
			}
			r_buffer.resize(r_buffer.size() + len);
			err = encode_variant(p_data, r_buffer.ptrw() + pos, len, len, false);
			if (err != OK) {
				r_error = err;
				r_buffer.resize(pos);
				ERR_FAIL_V_MSG(0, "Error when trying to encode Variant.");
			}
			// The value may have come out shorter than measured.
			r_buffer.resize(pos + len);
			return pos;
		}
	}
}

Error PackedDataContainer::pack(const Variant &p_data) {
	ERR_FAIL_COND_V_MSG(p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY, ERR_INVALID_DATA, "PackedDataContainer can pack only Array and Dictionary type.");

	PackedByteArray tmpdata;
	HashMap<String, uint32_t> string_cache;
	Error err = OK;
	_pack_value(p_data, tmpdata, string_cache, 0, err);
	if (err != OK) {
		// The buffer stays as it was.
		return err;
	}
	data_length = (int)tmpdata.size();
	data = tmpdata;
	return OK;
}

void PackedDataContainer::_set_data(const PackedByteArray &p_data) {
	// Refuse a buffer in which any container record reachable from the root
	// has its count or its entry table outside the buffer, or an entry that
	// names a record starting outside it. Shared records and cycles are
	// harmless (reads never recurse) and are walked once.
	const int64_t size = p_data.size();
	bool well_formed = size == 0 || size >= 4;
	if (well_formed && size > 0) {
		const uint8_t *rd = p_data.ptr();
		HashSet<uint32_t> visited;
		LocalVector<uint32_t> pending;
		pending.push_back(0);
		while (well_formed && !pending.is_empty()) {
			const uint32_t ofs = pending[pending.size() - 1];
			pending.resize(pending.size() - 1);
			const uint32_t tag = decode_uint32(rd + ofs);
			if ((tag != PACKED_TAG_ARRAY && tag != PACKED_TAG_DICTIONARY) || visited.has(ofs)) {
				continue;
			}
			visited.insert(ofs);
			const uint32_t entry_size = tag == PACKED_TAG_DICTIONARY ? 12 : 4;
			uint32_t count = 0;
			if (!packed_container_count(rd, size, ofs, entry_size, count)) {
				well_formed = false;
				break;
			}
			for (uint32_t i = 0; i < count && well_formed; i++) {
				const uint8_t *entry = rd + ofs + 8 + (uint64_t)entry_size * i;
				// A dictionary entry starts with the key's hash; the offsets follow.
				for (uint32_t word = entry_size == 12 ? 1 : 0; word < entry_size / 4; word++) {
					const uint32_t child = decode_uint32(entry + 4 * word);
					if ((uint64_t)child + 4 > (uint64_t)size) {
						well_formed = false;
						break;
					}
					pending.push_back(child);
				}
			}
		}
	}
	ERR_FAIL_COND_MSG(!well_formed, "Packed data is corrupt: a container record or an entry lies outside the buffer.");

	data = p_data;
	data_length = (int)data.size();
}

PackedByteArray PackedDataContainer::_get_data() const {
	return data;
}

Variant PackedDataContainer::_iter_init(const Array &p_iter) {
	return _iter_init_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_get(const Variant &p_iter) {
	return _iter_get_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_next(const Array &p_iter) {
	return _iter_next_ofs(p_iter, 0);
}

Variant PackedDataContainer::get_keyed(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant ret = _key_at_ofs(0, p_key, err);
	if (err) {
		// Not in the packed tree: the object's own keyed read (its properties).
		return Resource::get_keyed(p_key, r_valid);
	}
	if (r_valid) {
		*r_valid = true;
	}
	return ret;
}

int PackedDataContainer::size() const {
	return _size(0);
}

void PackedDataContainer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("_set_data", "data"), &PackedDataContainer::_set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &PackedDataContainer::_get_data);
	ClassDB::bind_method(D_METHOD("_iter_init"), &PackedDataContainer::_iter_init);
	ClassDB::bind_method(D_METHOD("_iter_get"), &PackedDataContainer::_iter_get);
	ClassDB::bind_method(D_METHOD("_iter_next"), &PackedDataContainer::_iter_next);
	ClassDB::bind_method(D_METHOD("pack", "value"), &PackedDataContainer::pack);
	ClassDB::bind_method(D_METHOD("size"), &PackedDataContainer::size);

	ADD_PROPERTY(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "__data__", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_data", "_get_data");
}

/*************************************************************************/
/*  PackedDataContainerRef                                               */
/*************************************************************************/

Variant PackedDataContainerRef::_iter_init(const Array &p_iter) {
	return container->_iter_init_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_get(const Variant &p_iter) {
	return container->_iter_get_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_next(const Array &p_iter) {
	return container->_iter_next_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::get_keyed(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant ret = container->_key_at_ofs(offset, p_key, err);
	if (r_valid) {
		*r_valid = !err;
	}
	return ret;
}

int PackedDataContainerRef::size() const {
	return container->_size(offset);
}

void PackedDataContainerRef::_bind_methods() {
	ClassDB::bind_method(D_METHOD("size"), &PackedDataContainerRef::size);
	ClassDB::bind_method(D_METHOD("_iter_init"), &PackedDataContainerRef::_iter_init);
	ClassDB::bind_method(D_METHOD("_iter_get"), &PackedDataContainerRef::_iter_get);
	ClassDB::bind_method(D_METHOD("_iter_next"), &PackedDataContainerRef::_iter_next);
}
