// The direct body state's default force integration and collider lookup,
// and the direct space state's script-facing queries over a scripted space.

#include "physics_3d_test_fixture.h"

#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cmath>
#include <limits>

namespace {

// A body state whose values a test sets, recording the calls it gets.
class ScriptedBodyState3D : public PhysicsDirectBodyState3DDummy {
public:
	mutable std::vector<std::string> log;
	real_t step = 0;
	Vector3 linear_velocity;
	Vector3 angular_velocity;
	Vector3 gravity;
	real_t linear_damp = 0;
	real_t angular_damp = 0;
	ObjectID collider;

	real_t get_step() const override { log.push_back("get_step"); return step; }
	Vector3 get_linear_velocity() const override { log.push_back("get_linear_velocity"); return linear_velocity; }
	Vector3 get_angular_velocity() const override { log.push_back("get_angular_velocity"); return angular_velocity; }
	Vector3 get_total_gravity() const override { log.push_back("get_total_gravity"); return gravity; }
	real_t get_total_linear_damp() const override { log.push_back("get_total_linear_damp"); return linear_damp; }
	real_t get_total_angular_damp() const override { log.push_back("get_total_angular_damp"); return angular_damp; }
	void set_linear_velocity(const Vector3 &p_velocity) override { log.push_back("set_linear_velocity"); linear_velocity = p_velocity; }
	void set_angular_velocity(const Vector3 &p_velocity) override { log.push_back("set_angular_velocity"); angular_velocity = p_velocity; }
	ObjectID get_contact_collider_id(int p_contact_idx) const override { return collider; }
	// The base class's integration and lookup, not the dummy's.
	void integrate_forces() override { PhysicsDirectBodyState3D::integrate_forces(); }
	Object *get_contact_collider_object(int p_contact_idx) const override { return PhysicsDirectBodyState3D::get_contact_collider_object(p_contact_idx); }
};

// A space whose queries answer what a test prepared and record what they got.
class ScriptedSpaceState3D : public PhysicsDirectSpaceState3DDummy {
public:
	bool hit = false;
	PhysicsDirectSpaceState3D::RayResult ray;
	std::vector<PhysicsDirectSpaceState3D::ShapeResult> shapes;
	int count_override = -1; // a count to report regardless of the room given
	std::vector<Vector3> points;
	real_t safe = 1, unsafe = 1;
	PhysicsDirectSpaceState3D::ShapeRestInfo rest;

	const void *last_parameters = nullptr;
	int last_max = -2;
	int calls = 0;

	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override {
		calls++;
		last_parameters = &p_parameters;
		if (hit) {
			const int face = r_result.face_index;
			r_result = ray;
			r_result.face_index = face; // a server that does not set it
		}
		return hit;
	}
	int fill(ShapeResult *r_results, int p_result_max) {
		calls++;
		last_max = p_result_max;
		const int n = MIN((int)shapes.size(), p_result_max);
		for (int i = 0; i < n; i++) {
			r_results[i] = shapes[i];
		}
		return count_override >= 0 ? count_override : n;
	}
	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override {
		last_parameters = &p_parameters;
		return fill(r_results, p_result_max);
	}
	int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) override {
		last_parameters = &p_parameters;
		return fill(r_results, p_result_max);
	}
	bool cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe, ShapeRestInfo *r_info) override {
		calls++;
		if (!hit) {
			return false;
		}
		if (safe != 1) {
			p_closest_safe = safe;
			p_closest_unsafe = unsafe;
		}
		return true;
	}
	bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_result_max, int &r_result_count) override {
		calls++;
		last_max = p_result_max;
		const int pairs = MIN((int)points.size() / 2, p_result_max);
		for (int i = 0; i < pairs * 2; i++) {
			r_results[i] = points[i];
		}
		r_result_count = count_override >= 0 ? count_override : pairs;
		return hit;
	}
	bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override {
		calls++;
		if (hit) {
			*r_info = rest;
		}
		return hit;
	}
};

std::vector<std::string> dictionary_keys(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	const Array k = p_dict.keys();
	for (int64_t i = 0; i < k.size(); i++) {
		keys.push_back(to_std(String(k[i])));
	}
	return keys;
}

class PhysicsDirectState3DTest : public Physics3DTest {
protected:
	ScriptedSpaceState3D *space = nullptr;

	void SetUp() override {
		Physics3DTest::SetUp();
		space = memnew(ScriptedSpaceState3D);
	}

	void TearDown() override {
		memdelete(space);
		Physics3DTest::TearDown();
	}
};

} // namespace

TEST_F(PhysicsDirectState3DTest, DefaultForceIntegration) {
	struct Case {
		const char *name;
		real_t step;
		Vector3 linear_velocity;
		Vector3 gravity;
		real_t damp;
		Vector3 expected_linear;
		real_t angular_factor;
	};
	const Case cases[] = {
		// 1 - 2 = -1 is clamped to 0, whatever the gravity.
		{ "overdamped", 1.0f / 60.0f, Vector3(3, 4, 5), Vector3(0, -10, 0), 120, Vector3(), 0 },
		// A negative damp gives a factor above 1: (1 + 0.5 * 6) = 4.
		{ "negative damp", 0.5f, Vector3(1, 0, 0), Vector3(0, -10, 0), -6, Vector3(4, -20, 0), 4 },
		{ "undamped", 0.5f, Vector3(1, 0, 0), Vector3(0, -10, 0), 0, Vector3(1, -5, 0), 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ScriptedBodyState3D *body = memnew(ScriptedBodyState3D);
		body->step = c.step;
		body->linear_velocity = c.linear_velocity;
		body->angular_velocity = Vector3(0, 2, 0);
		body->gravity = c.gravity;
		body->linear_damp = c.damp;
		body->angular_damp = c.damp;
		call_bound("PhysicsDirectBodyState3D", body, "integrate_forces");
		EXPECT_EQ(body->linear_velocity, c.expected_linear);
		EXPECT_EQ(body->angular_velocity, Vector3(0, 2 * c.angular_factor, 0));
		EXPECT_EQ(body->log, (std::vector<std::string>{ "get_step", "get_linear_velocity", "get_total_gravity", "get_angular_velocity",
								 "get_total_linear_damp", "get_total_angular_damp", "set_linear_velocity", "set_angular_velocity" }));
		memdelete(body);
	}

	// A NaN factor is not clamped.
	ScriptedBodyState3D *body = memnew(ScriptedBodyState3D);
	body->step = 1;
	body->linear_velocity = Vector3(1, 1, 1);
	body->linear_damp = std::numeric_limits<real_t>::quiet_NaN();
	body->integrate_forces();
	EXPECT_TRUE(std::isnan(body->linear_velocity.x));
	memdelete(body);
}

TEST_F(PhysicsDirectState3DTest, ContactColliderIsLookedUpById) {
	ScriptedBodyState3D *body = memnew(ScriptedBodyState3D);
	Object *collider = memnew(Object);
	body->collider = collider->get_instance_id();
	EXPECT_EQ(body->get_contact_collider_object(0), collider);
	memdelete(collider);
	EXPECT_EQ(body->get_contact_collider_object(0), nullptr);
	memdelete(body);
}

TEST_F(PhysicsDirectState3DTest, RayQuery) {
	Ref<PhysicsRayQueryParameters3D> query = PhysicsRayQueryParameters3D::create(Vector3(), Vector3(0, 0, -10), UINT32_MAX, TypedArray<RID>());

	// No hit: an empty dictionary; the record is handed over by reference.
	Dictionary miss = call_bound("PhysicsDirectSpaceState3D", space, "intersect_ray", { Variant(query.ptr()) });
	EXPECT_TRUE(miss.is_empty());
	EXPECT_EQ(space->last_parameters, &query->get_parameters());

	Object *collider = memnew(Object);
	space->hit = true;
	space->ray.position = Vector3(0, 0, -4);
	space->ray.normal = Vector3(0, 0, 1);
	space->ray.rid = RID::from_uint64(12);
	space->ray.collider_id = collider->get_instance_id();
	space->ray.collider = collider;
	space->ray.shape = 2;
	Dictionary hit = call_bound("PhysicsDirectSpaceState3D", space, "intersect_ray", { Variant(query.ptr()) });
	EXPECT_EQ(dictionary_keys(hit), (std::vector<std::string>{ "position", "normal", "face_index", "collider_id", "collider", "shape", "rid" }));
	EXPECT_EQ(Vector3(hit["position"]), Vector3(0, 0, -4));
	EXPECT_EQ(int64_t(hit["face_index"]), -1);
	EXPECT_EQ(uint64_t(int64_t(hit["collider_id"])), uint64_t(collider->get_instance_id()));
	EXPECT_EQ(Object::cast_to<Object>(hit["collider"]), collider);
	EXPECT_EQ(int64_t(hit["shape"]), 2);
	EXPECT_EQ(RID(hit["rid"]), RID::from_uint64(12));

	// A collider freed meanwhile is null, not a dangling pointer.
	memdelete(collider);
	hit = call_bound("PhysicsDirectSpaceState3D", space, "intersect_ray", { Variant(query.ptr()) });
	EXPECT_EQ(hit["collider"].get_type(), Variant::OBJECT);
	EXPECT_EQ(hit["collider"].get_validated_object(), nullptr);
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(PhysicsDirectState3DTest, PointAndShapeQueries) {
	Ref<PhysicsPointQueryParameters3D> point;
	point.instantiate();
	Ref<PhysicsShapeQueryParameters3D> shape;
	shape.instantiate();
	for (int i = 0; i < 3; i++) {
		PhysicsDirectSpaceState3D::ShapeResult sr;
		sr.rid = RID::from_uint64(100 + i);
		sr.shape = i;
		space->shapes.push_back(sr);
	}

	struct Case {
		const char *method;
		Object *query;
		std::vector<Variant> max;
		int expected;
		int reaches_max;
	};
	const Case cases[] = {
		{ "intersect_point", point.ptr(), {}, 3, 32 },
		{ "intersect_point", point.ptr(), { 1 }, 1, 1 },
		{ "intersect_point", point.ptr(), { 0 }, 0, 0 },
		{ "intersect_shape", shape.ptr(), {}, 3, 32 },
		{ "intersect_shape", shape.ptr(), { 2 }, 2, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.reaches_max));
		const TypedArray<Dictionary> r = c.max.empty()
				? call_bound("PhysicsDirectSpaceState3D", space, c.method, { Variant(c.query) })
				: call_bound("PhysicsDirectSpaceState3D", space, c.method, { Variant(c.query), c.max[0] });
		EXPECT_EQ(r.get_typed_builtin(), Variant::DICTIONARY);
		ASSERT_EQ(r.size(), c.expected);
		EXPECT_EQ(space->last_max, c.reaches_max);
		for (int i = 0; i < c.expected; i++) {
			const Dictionary d = r[i];
			EXPECT_EQ(dictionary_keys(d), (std::vector<std::string>{ "rid", "collider_id", "collider", "shape" }));
			EXPECT_EQ(RID(d["rid"]), RID::from_uint64(100 + i));
			EXPECT_EQ(int64_t(d["shape"]), i);
		}
	}
	EXPECT_TRUE(errors->errors.empty());

	// A negative limit fails the buffer's resize; the space gets no room.
	const TypedArray<Dictionary> none = call_bound("PhysicsDirectSpaceState3D", space, "intersect_point", { Variant(point.ptr()), -1 });
	EXPECT_EQ(none.size(), 0);
	EXPECT_EQ(none.get_typed_builtin(), Variant::DICTIONARY);
	EXPECT_EQ(space->last_max, 0);
	EXPECT_EQ(errors->errors.size(), 1u);

	// A space that claims more results than it had room for is cut short.
	errors->clear();
	space->count_override = 50;
	const TypedArray<Dictionary> capped = call_bound("PhysicsDirectSpaceState3D", space, "intersect_shape", { Variant(shape.ptr()), 2 });
	EXPECT_EQ(capped.size(), 2);
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].error, "The space reported 50 results for room of 2.");
	EXPECT_EQ(errors->errors[0].function, "_intersect_shape");
}

TEST_F(PhysicsDirectState3DTest, CastCollideAndRestQueries) {
	Ref<PhysicsShapeQueryParameters3D> shape;
	shape.instantiate();

	// A failed cast gives an empty array, a free path [1, 1].
	EXPECT_EQ(Vector<real_t>(call_bound("PhysicsDirectSpaceState3D", space, "cast_motion", { Variant(shape.ptr()) })).size(), 0);
	space->hit = true;
	Vector<real_t> fractions = call_bound("PhysicsDirectSpaceState3D", space, "cast_motion", { Variant(shape.ptr()) });
	ASSERT_EQ(fractions.size(), 2);
	EXPECT_EQ(fractions[0], 1.0f);
	EXPECT_EQ(fractions[1], 1.0f);
	space->safe = 0.25f;
	space->unsafe = 0.5f;
	fractions = call_bound("PhysicsDirectSpaceState3D", space, "cast_motion", { Variant(shape.ptr()) });
	ASSERT_EQ(fractions.size(), 2);
	EXPECT_EQ(fractions[0], 0.25f);
	EXPECT_EQ(fractions[1], 0.5f);

	// Two contacts give four points; the limit itself reaches the space.
	space->points = { Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(4, 0, 0) };
	TypedArray<Vector3> points = call_bound("PhysicsDirectSpaceState3D", space, "collide_shape", { Variant(shape.ptr()) });
	EXPECT_EQ(points.get_typed_builtin(), Variant::VECTOR3);
	ASSERT_EQ(points.size(), 4);
	EXPECT_EQ(Vector3(points[3]), Vector3(4, 0, 0));
	EXPECT_EQ(space->last_max, 32);
	// A pair count beyond the room given is reported and cut to it.
	space->count_override = 40;
	points = TypedArray<Vector3>(call_bound("PhysicsDirectSpaceState3D", space, "collide_shape", { Variant(shape.ptr()), 1 }));
	EXPECT_EQ(points.size(), 2);
	EXPECT_EQ(reports("The space reported 40 results for room of 1."), 1);
	space->count_override = -1;
	errors->clear();

	space->rest.point = Vector3(1, 2, 3);
	space->rest.shape = 4;
	space->rest.linear_velocity = Vector3(0, 1, 0);
	const Dictionary rest = call_bound("PhysicsDirectSpaceState3D", space, "get_rest_info", { Variant(shape.ptr()) });
	EXPECT_EQ(dictionary_keys(rest), (std::vector<std::string>{ "point", "normal", "rid", "collider_id", "shape", "linear_velocity" }));
	EXPECT_EQ(Vector3(rest["point"]), Vector3(1, 2, 3));
	EXPECT_EQ(int64_t(rest["shape"]), 4);
	space->hit = false;
	EXPECT_TRUE(Dictionary(call_bound("PhysicsDirectSpaceState3D", space, "get_rest_info", { Variant(shape.ptr()) })).is_empty());
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(PhysicsDirectState3DTest, NullQueriesAreReportedWithoutReachingTheSpace) {
	struct Case {
		const char *method;
		const char *function;
		const char *message;
		Variant::Type empty_type;
	};
	const Case cases[] = {
		{ "intersect_ray", "_intersect_ray", "Required object \"rp_ray_query\" is null.", Variant::DICTIONARY },
		{ "intersect_point", "_intersect_point", "Required object \"rp_point_query\" is null.", Variant::ARRAY },
		{ "intersect_shape", "_intersect_shape", "Required object \"rp_shape_query\" is null.", Variant::ARRAY },
		{ "cast_motion", "_cast_motion", "Required object \"rp_shape_query\" is null.", Variant::PACKED_FLOAT32_ARRAY },
		{ "collide_shape", "_collide_shape", "Required object \"rp_shape_query\" is null.", Variant::ARRAY },
		{ "get_rest_info", "_get_rest_info", "Required object \"rp_shape_query\" is null.", Variant::DICTIONARY },
	};
	space->hit = true;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		errors->clear();
		const Variant r = call_bound("PhysicsDirectSpaceState3D", space, c.method, { Variant() });
		EXPECT_EQ(r.get_type(), c.empty_type);
		EXPECT_FALSE(r.booleanize()); // the empty value of its type
		ASSERT_EQ(errors->errors.size(), 1u);
		EXPECT_EQ(errors->errors[0].error, c.message);
		EXPECT_EQ(errors->errors[0].function, c.function);
	}
	EXPECT_EQ(space->calls, 0);
}

TEST_F(PhysicsDirectState3DTest, BodyStateScriptInterface) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("PhysicsDirectBodyState3D", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &mi : methods) {
		names.push_back(to_std(mi.name));
	}
	ASSERT_EQ(names.size(), 50u);
	// Declaration order, but the linear damp before the angular one.
	EXPECT_EQ(names[0], "get_total_gravity");
	EXPECT_EQ(names[1], "get_total_linear_damp");
	EXPECT_EQ(names[2], "get_total_angular_damp");
	EXPECT_EQ(names[49], "get_space_state");

	// Exactly six bindings default their last argument to the zero vector.
	std::vector<std::string> with_defaults;
	for (const std::string &name : names) {
		MethodBind *mb = ClassDB::get_method("PhysicsDirectBodyState3D", StringName(name.c_str()));
		if (mb->get_default_argument_count() > 0) {
			with_defaults.push_back(name);
			EXPECT_EQ(mb->get_default_argument_count(), 1);
			EXPECT_EQ(Vector3(mb->get_default_argument(mb->get_argument_count() - 1)), Vector3());
		}
	}
	EXPECT_EQ(with_defaults, (std::vector<std::string>{ "apply_central_impulse", "apply_impulse", "apply_central_force", "apply_force",
									 "add_constant_central_force", "add_constant_force" }));

	List<PropertyInfo> properties;
	ClassDB::get_property_list("PhysicsDirectBodyState3D", &properties, true);
	std::vector<std::string> property_names;
	for (const PropertyInfo &pi : properties) {
		property_names.push_back(to_std(pi.name));
	}
	EXPECT_EQ(property_names, (std::vector<std::string>{ "step", "inverse_mass", "total_angular_damp", "total_linear_damp", "inverse_inertia",
									  "inverse_inertia_tensor", "total_gravity", "center_of_mass", "center_of_mass_local", "principal_inertia_axes",
									  "angular_velocity", "linear_velocity", "sleeping", "collision_layer", "collision_mask", "transform" }));

	// A script's call without arguments applies a zero impulse at the origin.
	ScriptedBodyState3D *body = memnew(ScriptedBodyState3D);
	call_bound("PhysicsDirectBodyState3D", body, "apply_central_impulse");
	EXPECT_TRUE(errors->errors.empty());
	memdelete(body);
}
