// Region updates of the dummy mesh storage: checked against the surface's
// arrays and read back through mesh_get_surface.

#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

Vector<uint8_t> region_bytes(int p_count, uint8_t p_first) {
	Vector<uint8_t> bytes;
	bytes.resize(p_count);
	for (int i = 0; i < p_count; i++) {
		bytes.write[i] = uint8_t(p_first + i);
	}
	return bytes;
}

TEST(DummyMeshRegions, UpdatesAreCheckedAndReadBack) {
	using Data = RenderingServer::SurfaceData;
	struct Array {
		const char *name;
		Vector<uint8_t> Data::*member;
		void (RendererDummy::MeshStorage::*update)(RID, int, int, const Vector<uint8_t> &);
	};
	const Array arrays[] = {
		{ "vertex", &Data::vertex_data, &RendererDummy::MeshStorage::mesh_surface_update_vertex_region },
		{ "attribute", &Data::attribute_data, &RendererDummy::MeshStorage::mesh_surface_update_attribute_region },
		{ "skin", &Data::skin_data, &RendererDummy::MeshStorage::mesh_surface_update_skin_region },
		{ "index", &Data::index_data, &RendererDummy::MeshStorage::mesh_surface_update_index_region },
	};
	struct Case {
		int surface;
		int offset;
		int size;
		bool accepted;
	};
	// Every array of the surface holds 16 bytes.
	const Case cases[] = {
		{ 0, 0, 16, true },
		{ 0, 4, 8, true },
		{ 0, 15, 1, true },
		{ 0, 16, 0, true },
		{ 0, 12, 5, false },
		{ 0, 16, 1, false },
		{ 0, -1, 1, false },
		{ 0, INT_MAX, 2, false },
		{ 1, 0, 1, false },
		{ -1, 0, 1, false },
	};
	for (const Array &array : arrays) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(array.name) + " surface " + std::to_string(c.surface) + " offset " + std::to_string(c.offset) + " size " + std::to_string(c.size));
			ErrorCapture errors;
			RendererDummy::MeshStorage storage;
			const RID mesh = storage.mesh_allocate();
			storage.mesh_initialize(mesh);
			Data surface;
			surface.vertex_count = 4;
			surface.vertex_data = region_bytes(16, 0);
			surface.attribute_data = region_bytes(16, 0);
			surface.skin_data = region_bytes(16, 0);
			surface.index_data = region_bytes(16, 0);
			storage.mesh_add_surface(mesh, surface);

			(storage.*array.update)(mesh, c.surface, c.offset, region_bytes(c.size, 100));
			EXPECT_EQ(errors.errors.empty(), c.accepted);
			const Data read = storage.mesh_get_surface(mesh, 0);
			Vector<uint8_t> expected = region_bytes(16, 0);
			if (c.accepted) {
				for (int i = 0; i < c.size; i++) {
					expected.write[c.offset + i] = uint8_t(100 + i);
				}
			}
			EXPECT_EQ(read.*array.member, expected);
			// The other arrays are untouched.
			for (const Array &other : arrays) {
				if (other.member != array.member) {
					EXPECT_EQ(read.*other.member, region_bytes(16, 0));
				}
			}
			storage.mesh_free(mesh);
		}
	}
}

TEST(DummyMeshRegions, UnknownMeshIsReported) {
	ErrorCapture errors;
	RendererDummy::MeshStorage storage;
	storage.mesh_surface_update_vertex_region(RID::from_uint64(12345), 0, 0, region_bytes(1, 0));
	EXPECT_FALSE(errors.errors.empty());
}

} // namespace

namespace {

// Instance counts and buffer sizes of a dummy multimesh, in 64-bit arithmetic.
TEST(DummyMultimeshSizes, CountsAndBuffersAreChecked) {
	struct Case {
		const char *name;
		int instances;
		RenderingServer::MultimeshTransformFormat format;
		bool colors;
		bool custom;
		int64_t buffer_floats; // -1: the buffer is not set
		bool accepted;
	};
	using RS = RenderingServer;
	const Case cases[] = {
		{ "3d, exact", 2, RS::MULTIMESH_TRANSFORM_3D, false, false, 24, true },
		{ "2d with colour and data, exact", 3, RS::MULTIMESH_TRANSFORM_2D, true, true, 48, true },
		{ "no instances, empty", 0, RS::MULTIMESH_TRANSFORM_3D, true, false, 0, true },
		{ "buffer one short", 2, RS::MULTIMESH_TRANSFORM_3D, false, false, 23, false },
		{ "buffer one long", 2, RS::MULTIMESH_TRANSFORM_3D, false, false, 25, false },
		{ "negative count", -1, RS::MULTIMESH_TRANSFORM_3D, false, false, -1, false },
		// 20 floats times this count wraps a 32-bit product to 64.
		{ "count whose product wraps 32 bits", 214748368, RS::MULTIMESH_TRANSFORM_3D, true, true, -1, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture errors;
		RendererDummy::MeshStorage storage;
		const RID multimesh = storage.multimesh_allocate();
		storage.multimesh_initialize(multimesh);
		storage.multimesh_allocate_data(multimesh, c.instances, c.format, c.colors, c.custom, false);
		Vector<float> buffer;
		if (c.buffer_floats >= 0) {
			buffer.resize(c.buffer_floats);
			for (int64_t i = 0; i < c.buffer_floats; i++) {
				buffer.write[i] = float(i);
			}
			storage.multimesh_set_buffer(multimesh, buffer);
		}
		EXPECT_EQ(errors.errors.empty(), c.accepted);
		// A refused buffer leaves the kept one empty.
		EXPECT_EQ(storage.multimesh_get_buffer(multimesh).size(), c.accepted ? buffer.size() : 0);
		storage.multimesh_free(multimesh);
	}
}

} // namespace
