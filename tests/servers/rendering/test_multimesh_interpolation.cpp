// The multimesh physics-interpolation layer of the mesh storage interface,
// driven through a storage that keeps interpolation records, and the
// forwarding it falls back to with one that keeps none (the dummy's).

#include "servers/rendering/storage/mesh_storage.h"

#include "core/config/engine.h"
#include "core/math/transform_interpolator.h"
#include "servers/rendering/dummy/storage/mesh_storage.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// A mesh storage whose multimeshes keep an interpolation record and the
// buffer they were last given, and which counts what reaches it.
class MmiInterpolatingStorage : public RendererDummy::MeshStorage {
	struct Record {
		MultiMeshInterpolator interpolator;
		Vector<float> buffer;
		int set_buffer_calls = 0;
		int forwarded_setters = 0;
	};
	mutable RID_Owner<Record> owner;

public:
	RID _multimesh_allocate() override { return owner.allocate_rid(); }
	void _multimesh_initialize(RID p_rid) override { owner.initialize_rid(p_rid, Record()); }
	void _multimesh_free(RID p_rid) override {
		multimesh_interpolation_forget(p_rid);
		owner.free(p_rid);
	}
	void _multimesh_allocate_data(RID p_multimesh, int p_instances, RenderingServer::MultimeshTransformFormat p_format, bool p_colors, bool p_custom, bool p_indirect) override {
		const int stride = (p_format == RenderingServer::MULTIMESH_TRANSFORM_2D ? 8 : 12) + (p_colors ? 4 : 0) + (p_custom ? 4 : 0);
		owner.get_or_null(p_multimesh)->buffer.resize(stride * p_instances);
	}
	void _multimesh_instance_set_transform(RID p_multimesh, int p_index, const Transform3D &p_transform) override {
		owner.get_or_null(p_multimesh)->forwarded_setters++;
	}
	void _multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer) override {
		Record *record = owner.get_or_null(p_multimesh);
		record->buffer = p_buffer;
		record->set_buffer_calls++;
	}
	Vector<float> _multimesh_get_buffer(RID p_multimesh) const override { return owner.get_or_null(p_multimesh)->buffer; }
	MultiMeshInterpolator *_multimesh_get_interpolator(RID p_multimesh) const override {
		Record *record = owner.get_or_null(p_multimesh);
		return record ? &record->interpolator : nullptr;
	}

	Record &record(RID p_multimesh) { return *owner.get_or_null(p_multimesh); }
	const LocalVector<RID> &interpolate_list() const { return _interpolation_lists.interpolate_update_list; }
	const LocalVector<RID> &current_tick_list() const { return *_interpolation_lists.transform_update_list_curr; }
};

std::vector<float> mmi_floats(const Vector<float> &p_vector) {
	return std::vector<float>(p_vector.ptr(), p_vector.ptr() + p_vector.size());
}

class MultimeshInterpolationTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	Engine *engine = nullptr;
	bool own_engine = false;
	MmiInterpolatingStorage storage;

	void SetUp() override {
		engine = Engine::get_singleton();
		if (engine == nullptr) {
			engine = memnew(Engine);
			own_engine = true;
		}
		engine->physics_interpolation_fraction.set(0.0);
	}

	void TearDown() override {
		engine->physics_interpolation_fraction.set(0.0);
		if (own_engine) {
			memdelete(engine);
		}
	}

	RID make(int p_instances, RenderingServer::MultimeshTransformFormat p_format = RenderingServer::MULTIMESH_TRANSFORM_3D, bool p_colors = false, bool p_custom = false) {
		const RID rid = storage.multimesh_allocate();
		storage.multimesh_initialize(rid);
		storage.multimesh_allocate_data(rid, p_instances, p_format, p_colors, p_custom, false);
		return rid;
	}
};

TEST_F(MultimeshInterpolationTest, SizingGivesTheStrideOfEachLayout) {
	struct Case {
		RenderingServer::MultimeshTransformFormat format;
		bool colors;
		bool custom;
		int stride;
	};
	const Case cases[] = {
		{ RenderingServer::MULTIMESH_TRANSFORM_3D, false, false, 12 },
		{ RenderingServer::MULTIMESH_TRANSFORM_2D, false, false, 8 },
		{ RenderingServer::MULTIMESH_TRANSFORM_2D, true, false, 12 },
		{ RenderingServer::MULTIMESH_TRANSFORM_3D, true, true, 20 },
		{ RenderingServer::MULTIMESH_TRANSFORM_2D, false, true, 12 },
	};
	for (const Case &c : cases) {
		const RID rid = make(3, c.format, c.colors, c.custom);
		const RendererMeshStorage::MultiMeshInterpolator &mmi = storage.record(rid).interpolator;
		EXPECT_EQ(mmi._stride, c.stride);
		EXPECT_EQ(mmi._data_curr.size(), c.stride * 3);
		EXPECT_EQ(mmi._data_prev.size(), c.stride * 3);
		EXPECT_EQ(mmi._data_interpolated.size(), c.stride * 3);
		storage.multimesh_free(rid);
	}
}

TEST_F(MultimeshInterpolationTest, WritesLandInTheRecordLayout) {
	// A 3D multimesh with colours and custom data: custom data of instance i
	// sits at floats 20i + 16 to 20i + 19.
	const RID rid = make(2, RenderingServer::MULTIMESH_TRANSFORM_3D, true, true);
	storage.multimesh_set_physics_interpolated(rid, true);

	Transform3D t;
	t.basis.rows[0] = Vector3(1, 2, 3);
	t.basis.rows[1] = Vector3(4, 5, 6);
	t.basis.rows[2] = Vector3(7, 8, 9);
	t.origin = Vector3(10, 11, 12);
	storage.multimesh_instance_set_transform(rid, 1, t);
	storage.multimesh_instance_set_color(rid, 1, Color(0.1, 0.2, 0.3, 0.4));
	storage.multimesh_instance_set_custom_data(rid, 1, Color(0.5, 0.6, 0.7, 0.8));

	const std::vector<float> data = mmi_floats(storage.record(rid).interpolator._data_curr);
	const std::vector<float> second(data.begin() + 20, data.end());
	EXPECT_EQ(second, (std::vector<float>{ 1, 2, 3, 10, 4, 5, 6, 11, 7, 8, 9, 12, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f }));
	EXPECT_EQ(std::vector<float>(data.begin(), data.begin() + 20), std::vector<float>(20, 0.0f));
	// Nothing reaches the concrete storage until a frame is blended.
	EXPECT_EQ(storage.record(rid).set_buffer_calls, 0);
	EXPECT_EQ(storage.record(rid).forwarded_setters, 0);

	// A 2D multimesh with colours: stride 12, the colour of instance i at 12i + 8.
	const RID rid_2d = make(2, RenderingServer::MULTIMESH_TRANSFORM_2D, true, false);
	storage.multimesh_set_physics_interpolated(rid_2d, true);
	storage.multimesh_instance_set_transform_2d(rid_2d, 1, Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)));
	storage.multimesh_instance_set_color(rid_2d, 1, Color(0.25, 0.5, 0.75, 1));
	const std::vector<float> data_2d = mmi_floats(storage.record(rid_2d).interpolator._data_curr);
	EXPECT_EQ(std::vector<float>(data_2d.begin() + 12, data_2d.end()), (std::vector<float>{ 1, 3, 0, 5, 2, 4, 0, 6, 0.25f, 0.5f, 0.75f, 1 }));
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(MultimeshInterpolationTest, BadWritesAreRefusedWithoutQueueing) {
	const RID rid = make(2, RenderingServer::MULTIMESH_TRANSFORM_3D);
	storage.multimesh_set_physics_interpolated(rid, true);
	const std::vector<float> before = mmi_floats(storage.record(rid).interpolator._data_curr);

	struct Case {
		std::function<void()> call;
		const char *report;
	};
	const Case cases[] = {
		{ [&] { storage.multimesh_instance_set_transform(rid, 2, Transform3D()); }, "Condition \"p_index >= mmi->_num_instances\" is true." },
		{ [&] { storage.multimesh_instance_set_transform(rid, -1, Transform3D()); }, nullptr },
		{ [&] { storage.multimesh_instance_set_transform_2d(rid, 0, Transform2D()); }, "Condition \"mmi->_vf_size_xform != 8\" is true." },
		{ [&] { storage.multimesh_instance_set_color(rid, 0, Color()); }, "Condition \"mmi->_vf_size_color == 0\" is true." },
		{ [&] { storage.multimesh_instance_set_custom_data(rid, 0, Color()); }, "Condition \"mmi->_vf_size_data == 0\" is true." },
	};
	for (const Case &c : cases) {
		errors.clear();
		c.call();
		ASSERT_EQ(errors.errors.size(), 1u);
		if (c.report) {
			EXPECT_EQ(errors.errors[0].error, c.report);
		}
	}
	EXPECT_EQ(mmi_floats(storage.record(rid).interpolator._data_curr), before);
	EXPECT_EQ(storage.interpolate_list().size(), 0u);
	EXPECT_EQ(storage.current_tick_list().size(), 0u);
}

TEST_F(MultimeshInterpolationTest, AMovedMultimeshIsBlendedThenSettlesOnItsExactData) {
	const RID rid = make(1);
	storage.multimesh_set_physics_interpolated(rid, true);

	// Tick 1: the instance moves to x = 10, written several times.
	storage.multimesh_interpolation_tick(true);
	for (int i = 0; i < 3; i++) {
		storage.multimesh_instance_set_transform(rid, 0, Transform3D(Basis(), Vector3(10, 0, 0)));
	}
	EXPECT_EQ(storage.interpolate_list().size(), 1u);
	EXPECT_EQ(storage.current_tick_list().size(), 1u);

	// Frames after tick 1 blend between the data before it (all zero) and
	// x = 10.
	engine->physics_interpolation_fraction.set(0.25);
	storage.multimesh_interpolation_frame(true);
	EXPECT_EQ(storage.record(rid).set_buffer_calls, 1);
	EXPECT_FLOAT_EQ(storage.record(rid).buffer[3], 2.5f);
	EXPECT_FLOAT_EQ(storage.record(rid).buffer[0], 0.25f);

	// Tick 2 without writes: the previous copy caught up, so the frames show
	// the rest pose, still through the per-frame work.
	storage.multimesh_interpolation_tick(true);
	EXPECT_EQ(storage.interpolate_list().size(), 1u);
	engine->physics_interpolation_fraction.set(0.5);
	storage.multimesh_interpolation_frame(true);
	EXPECT_FLOAT_EQ(storage.record(rid).buffer[3], 10.0f);

	// Tick 3: unchanged for a whole tick, it gets its exact data once and
	// leaves the per-frame work.
	storage.multimesh_interpolation_tick(true);
	EXPECT_EQ(storage.record(rid).set_buffer_calls, 3);
	EXPECT_FLOAT_EQ(storage.record(rid).buffer[3], 10.0f);
	EXPECT_EQ(storage.interpolate_list().size(), 0u);
	storage.multimesh_interpolation_frame(true);
	EXPECT_EQ(storage.record(rid).set_buffer_calls, 3);
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(MultimeshInterpolationTest, BlendQualities) {
	// A quarter turn about y between the ticks.
	const Transform3D from;
	const Transform3D to(Basis(Vector3(0, 1, 0), Math::PI / 2), Vector3(4, 0, 0));

	struct Case {
		RenderingServer::MultimeshPhysicsInterpolationQuality quality;
		float fraction;
	};
	const Case cases[] = {
		{ RenderingServer::MULTIMESH_INTERP_QUALITY_FAST, 0.0f },
		{ RenderingServer::MULTIMESH_INTERP_QUALITY_FAST, 0.5f },
		{ RenderingServer::MULTIMESH_INTERP_QUALITY_HIGH, 0.5f },
	};
	for (const Case &c : cases) {
		const RID rid = make(1, RenderingServer::MULTIMESH_TRANSFORM_3D, true, false);
		storage.multimesh_set_physics_interpolation_quality(rid, c.quality);
		storage.multimesh_set_physics_interpolated(rid, true);
		storage.multimesh_instance_set_transform(rid, 0, from);
		storage.multimesh_instance_set_color(rid, 0, Color(0, 0, 0, 0));
		storage.multimesh_interpolation_tick(true);
		storage.multimesh_instance_set_transform(rid, 0, to);
		storage.multimesh_instance_set_color(rid, 0, Color(1, 0.5, 0.25, 1));

		engine->physics_interpolation_fraction.set(c.fraction);
		storage.multimesh_interpolation_frame(true);
		const std::vector<float> out = mmi_floats(storage.record(rid).buffer);
		ASSERT_EQ(out.size(), 16u);

		const std::vector<float> prev = mmi_floats(storage.record(rid).interpolator._data_prev);
		const std::vector<float> curr = mmi_floats(storage.record(rid).interpolator._data_curr);
		std::vector<float> linear(16);
		for (int i = 0; i < 16; i++) {
			linear[i] = prev[i] + (curr[i] - prev[i]) * c.fraction;
		}
		if (c.quality == RenderingServer::MULTIMESH_INTERP_QUALITY_FAST) {
			EXPECT_EQ(out, linear);
		} else {
			// The rotation is blended spherically: 45 degrees, not a shrunken
			// linear mix of the two bases.
			Transform3D expected;
			TransformInterpolator::interpolate_transform_3d(from, to, expected, c.fraction);
			const Basis half(Vector3(0, 1, 0), Math::PI / 4);
			EXPECT_NEAR(out[0], half.rows[0][0], 1e-5);
			EXPECT_NEAR(out[2], half.rows[0][2], 1e-5);
			EXPECT_NEAR(out[8], half.rows[2][0], 1e-5);
			EXPECT_FLOAT_EQ(out[3], 2.0f);
			EXPECT_NE(out[0], linear[0]);
			// The colour is blended linearly in both qualities.
			EXPECT_EQ(std::vector<float>(out.begin() + 12, out.end()), std::vector<float>(linear.begin() + 12, linear.end()));
		}
		storage.multimesh_free(rid);
	}
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(MultimeshInterpolationTest, HighQualityOfA2DMultimeshStaysInsideEachRecord) {
	// Two 2D records with colours (stride 12); reading 12 transform floats per
	// record would take the colour as transform data and run past the end.
	const RID rid = make(2, RenderingServer::MULTIMESH_TRANSFORM_2D, true, false);
	storage.multimesh_set_physics_interpolation_quality(rid, RenderingServer::MULTIMESH_INTERP_QUALITY_HIGH);
	storage.multimesh_set_physics_interpolated(rid, true);
	storage.multimesh_interpolation_tick(true);
	for (int i = 0; i < 2; i++) {
		storage.multimesh_instance_set_transform_2d(rid, i, Transform2D(0.5, Vector2(2 + i, 4)));
		storage.multimesh_instance_set_color(rid, i, Color(1, 1, 1, 1));
	}
	engine->physics_interpolation_fraction.set(0.5);
	storage.multimesh_interpolation_frame(true);

	const std::vector<float> prev = mmi_floats(storage.record(rid).interpolator._data_prev);
	const std::vector<float> curr = mmi_floats(storage.record(rid).interpolator._data_curr);
	std::vector<float> linear(prev.size());
	for (size_t i = 0; i < prev.size(); i++) {
		linear[i] = prev[i] + (curr[i] - prev[i]) * 0.5f;
	}
	EXPECT_EQ(mmi_floats(storage.record(rid).buffer), linear);
}

TEST_F(MultimeshInterpolationTest, BufferReplacementChecksSizes) {
	const RID rid = make(2);
	storage.multimesh_set_physics_interpolated(rid, true);
	const std::vector<float> before = mmi_floats(storage.record(rid).interpolator._data_curr);

	Vector<float> short_buffer;
	short_buffer.resize(23);
	storage.multimesh_set_buffer(rid, short_buffer);
	ASSERT_EQ(errors.errors.size(), 1u);
	EXPECT_EQ(errors.errors[0].error, "Condition \"p_buffer.size() != mmi->_data_curr.size()\" is true.");
	EXPECT_EQ(errors.errors[0].message, "Buffer should have 24 elements, got 23 instead.");
	EXPECT_EQ(mmi_floats(storage.record(rid).interpolator._data_curr), before);

	Vector<float> good;
	good.resize(24);
	errors.clear();
	storage.multimesh_set_buffer_interpolated(rid, short_buffer, good);
	storage.multimesh_set_buffer_interpolated(rid, good, short_buffer);
	ASSERT_EQ(errors.errors.size(), 2u);
	EXPECT_EQ(errors.errors[0].message, "Buffer for current frame should have 24 elements, got 23 instead.");
	EXPECT_EQ(errors.errors[1].message, "Buffer for previous frame should have 24 elements, got 23 instead.");
	EXPECT_EQ(storage.interpolate_list().size(), 0u);

	// Both copies at once, whether interpolated or not: blended until settled.
	storage.multimesh_set_physics_interpolated(rid, false);
	for (int i = 0; i < 24; i++) {
		good.write[i] = i;
	}
	errors.clear();
	storage.multimesh_set_buffer_interpolated(rid, good, Vector<float>(good));
	EXPECT_TRUE(errors.errors.empty());
	EXPECT_EQ(storage.interpolate_list().size(), 1u);
	EXPECT_EQ(mmi_floats(storage.record(rid).interpolator._data_curr)[5], 5.0f);
}

TEST_F(MultimeshInterpolationTest, ResetsCopyTheCurrentDataIntoThePrevious) {
	const RID rid = make(2);
	storage.multimesh_set_physics_interpolated(rid, true);
	storage.multimesh_interpolation_tick(true);
	storage.multimesh_instance_set_transform(rid, 0, Transform3D(Basis(), Vector3(1, 0, 0)));
	storage.multimesh_instance_set_transform(rid, 1, Transform3D(Basis(), Vector3(2, 0, 0)));

	storage.multimesh_instance_reset_physics_interpolation(rid, 1);
	std::vector<float> prev = mmi_floats(storage.record(rid).interpolator._data_prev);
	EXPECT_EQ(prev[3], 0.0f);
	EXPECT_EQ(prev[15], 2.0f);

	storage.multimesh_instance_reset_physics_interpolation(rid, 2);
	EXPECT_EQ(errors.errors.size(), 1u);

	storage.multimesh_instances_reset_physics_interpolation(rid);
	EXPECT_EQ(mmi_floats(storage.record(rid).interpolator._data_prev), mmi_floats(storage.record(rid).interpolator._data_curr));

	storage.multimesh_set_physics_interpolation_quality(rid, RenderingServer::MultimeshPhysicsInterpolationQuality(2));
	storage.multimesh_set_physics_interpolation_quality(rid, RenderingServer::MultimeshPhysicsInterpolationQuality(-1));
	EXPECT_EQ(count_text(errors, "Condition \"(p_quality < 0) || (p_quality > 1)\" is true."), 2);
	EXPECT_EQ(storage.record(rid).interpolator.quality, 0);
}

TEST_F(MultimeshInterpolationTest, FreeingForgetsAMovingMultimesh) {
	const RID rid = make(1);
	const RID other = make(0);
	storage.multimesh_set_physics_interpolated(rid, true);
	storage.multimesh_set_physics_interpolated(other, true);
	storage.multimesh_instance_set_transform(rid, 0, Transform3D(Basis(), Vector3(1, 0, 0)));
	// An empty multimesh still gets its (empty) blend every frame it moves.
	storage.multimesh_set_buffer(other, Vector<float>());
	storage.multimesh_free(rid);

	EXPECT_EQ(storage.interpolate_list().size(), 1u);
	EXPECT_EQ(storage.current_tick_list().size(), 1u);
	storage.multimesh_interpolation_frame(true);
	storage.multimesh_interpolation_tick(true);
	storage.multimesh_interpolation_tick(true);
	EXPECT_EQ(storage.record(other).set_buffer_calls, 2);
	EXPECT_EQ(storage.interpolate_list().size(), 0u);
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(MultimeshInterpolationTest, WithoutInterpolationRecordsEverythingForwards) {
	RendererDummy::MeshStorage dummy;
	const RID rid = dummy.multimesh_allocate();
	dummy.multimesh_initialize(rid);
	dummy.multimesh_allocate_data(rid, 2, RenderingServer::MULTIMESH_TRANSFORM_3D, false, false, false);

	Vector<float> buffer;
	for (int i = 0; i < 24; i++) {
		buffer.push_back(i * 0.5f);
	}
	dummy.multimesh_set_physics_interpolated(rid, true);
	dummy.multimesh_set_buffer(rid, buffer);
	dummy.multimesh_set_buffer_interpolated(rid, Vector<float>(), Vector<float>());
	dummy.multimesh_instance_reset_physics_interpolation(rid, 5);
	dummy.multimesh_instances_reset_physics_interpolation(rid);
	dummy.multimesh_set_physics_interpolation_quality(rid, RenderingServer::MULTIMESH_INTERP_QUALITY_HIGH);
	dummy.multimesh_interpolation_tick(true);
	dummy.multimesh_interpolation_frame(true);
	EXPECT_TRUE(errors.errors.empty());
	EXPECT_EQ(mmi_floats(dummy.multimesh_get_buffer(rid)), mmi_floats(buffer));
	dummy.multimesh_free(rid);
}

} // namespace
