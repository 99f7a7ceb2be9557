// The mesh surface decoder and the upgrade of old records, on records made
// from the input: a header (format word, vertex and index counts, the sizes
// of the buffers, bounds and UV scale) followed by the buffers' bytes.
// Nothing may read outside the buffers; what decodes has the counts the
// record states.

#include "core/object/class_db.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"
#include "servers/rendering/rendering_server.h"
#include "tests/support/recording_rendering_server.h"

#include <cstring>

namespace {

// Answers the mesh queries from the record under test.
class FuzzSurfaceServer : public RecordingRenderingServer {
public:
	SurfaceData stored;
	int blend_shape_count = 0;

	SurfaceData mesh_get_surface(RID, int) const override { return stored; }
	int mesh_get_blend_shape_count(RID) const override { return blend_shape_count; }
};

struct FuzzReader {
	const uint8_t *data;
	size_t size;
	size_t pos = 0;

	template <typename T>
	T take() {
		T v{};
		if (pos + sizeof(T) <= size) {
			memcpy(&v, data + pos, sizeof(T));
			pos += sizeof(T);
		} else {
			pos = size;
		}
		return v;
	}
	Vector<uint8_t> bytes(size_t p_count) {
		const size_t n = MIN(p_count, size - pos);
		Vector<uint8_t> v;
		v.resize((int64_t)n);
		if (n) {
			memcpy(v.ptrw(), data + pos, n);
		}
		pos += n;
		return v;
	}
};

// Small counts most of the time, so that records often decode.
uint32_t fuzz_count(uint32_t p_raw) {
	return (p_raw & 0x80000000u) ? p_raw : (p_raw & 0x3ff);
}

void check_decoded(const Array &p_arrays, const RenderingServer::SurfaceData &p_sd) {
	if (p_arrays.is_empty()) {
		return;
	}
	FUZZ_CHECK(p_arrays.size() == RenderingServer::ARRAY_MAX);
	const Variant &vertices = p_arrays[RenderingServer::ARRAY_VERTEX];
	if (vertices.get_type() == Variant::PACKED_VECTOR3_ARRAY) {
		FUZZ_CHECK(PackedVector3Array(vertices).size() == (int64_t)p_sd.vertex_count);
	} else if (vertices.get_type() == Variant::PACKED_VECTOR2_ARRAY) {
		FUZZ_CHECK(PackedVector2Array(vertices).size() == (int64_t)p_sd.vertex_count);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	static FuzzSurfaceServer *server = [] {
		ClassDB::register_abstract_class<RenderingServer>();
		return memnew(FuzzSurfaceServer);
	}();

	FuzzReader in{ p_data, p_size };
	RenderingServer::SurfaceData sd;
	sd.primitive = RenderingServer::PRIMITIVE_TRIANGLES;
	sd.format = in.take<uint64_t>();
	sd.vertex_count = fuzz_count(in.take<uint32_t>());
	sd.index_count = fuzz_count(in.take<uint32_t>());
	const uint16_t vertex_size = in.take<uint16_t>();
	const uint16_t attribute_size = in.take<uint16_t>();
	const uint16_t skin_size = in.take<uint16_t>();
	const uint16_t index_size = in.take<uint16_t>();
	const uint16_t blend_size = in.take<uint16_t>();
	const uint8_t lod_count = in.take<uint8_t>() & 3;
	const int blend_shape_count = in.take<uint8_t>() & 7;
	sd.aabb = AABB(Vector3(in.take<float>(), in.take<float>(), in.take<float>()), Vector3(in.take<float>(), in.take<float>(), in.take<float>()));
	sd.uv_scale = Vector4(in.take<float>(), in.take<float>(), in.take<float>(), in.take<float>());
	sd.vertex_data = in.bytes(vertex_size);
	sd.attribute_data = in.bytes(attribute_size);
	sd.skin_data = in.bytes(skin_size);
	sd.index_data = in.bytes(index_size);
	sd.blend_shape_data = in.bytes(blend_size);
	for (int i = 0; i < lod_count; i++) {
		RenderingServer::SurfaceData::LOD lod;
		lod.edge_length = in.take<float>();
		lod.index_data = in.bytes(in.take<uint8_t>());
		sd.lods.push_back(lod);
	}

	check_decoded(server->mesh_create_arrays_from_surface_data(sd), sd);

	server->stored = sd;
	server->blend_shape_count = blend_shape_count;
	const TypedArray<Array> shapes = server->mesh_surface_get_blend_shape_arrays(RID(), 0);
	FUZZ_CHECK(shapes.size() == 0 || shapes.size() == blend_shape_count);
	(void)server->mesh_surface_get_lods(RID(), 0);

	// Through the surface dictionary and back, then the upgrade.
	const Dictionary d = server->_mesh_get_surface(RID(), 0);
	FUZZ_CHECK(d.has("format") && (uint64_t)d["format"] == sd.format);
	RenderingServer::SurfaceData upgraded = sd;
	server->fix_surface_compatibility(upgraded);
	FUZZ_CHECK(upgraded.vertex_data.size() == sd.vertex_data.size());
	check_decoded(server->mesh_create_arrays_from_surface_data(upgraded), upgraded);
	return 0;
}
