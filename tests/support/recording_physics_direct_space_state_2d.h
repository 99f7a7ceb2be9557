#pragma once

// A 2D direct space state for tests: each query records the parameter
// structure's address and the buffer it was given, then writes the records
// and answers that the test prepared.

#include "servers/physics_2d/physics_direct_space_state_2d.h"

#include "core/templates/local_vector.h"

class RecordingPhysicsDirectSpaceState2D : public PhysicsDirectSpaceState2D {
	OVCLASS(RecordingPhysicsDirectSpaceState2D, PhysicsDirectSpaceState2D);

public:
	struct Call {
		String name;
		const void *parameters = nullptr;
		const void *buffer = nullptr;
		int max_results = 0;
	};
	LocalVector<Call> calls;

	// What the queries write and answer.
	bool answer = false;
	RayResult ray_result;
	LocalVector<ShapeResult> shape_results;
	// A count to report instead of the written one, when not -1.
	int reported_count = -1;
	bool write_cast = true;
	float closest_safe = 1.0f;
	float closest_unsafe = 1.0f;
	LocalVector<Vector2> contact_points;
	ShapeRestInfo rest_info_result;

	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override {
		calls.push_back({ "intersect_ray", &p_parameters, &r_result, 0 });
		if (answer) {
			r_result = ray_result;
		}
		return answer;
	}
	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override {
		calls.push_back({ "intersect_point", &p_parameters, r_results, p_result_max });
		return _write_shape_results(r_results, p_result_max);
	}
	int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) override {
		calls.push_back({ "intersect_shape", &p_parameters, r_results, p_result_max });
		return _write_shape_results(r_results, p_result_max);
	}
	bool cast_motion(const ShapeParameters &p_parameters, float &p_closest_safe, float &p_closest_unsafe) override {
		calls.push_back({ "cast_motion", &p_parameters, &p_closest_safe, 0 });
		if (answer && write_cast) {
			p_closest_safe = closest_safe;
			p_closest_unsafe = closest_unsafe;
		}
		return answer;
	}
	bool collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_result_max, int &r_result_count) override {
		calls.push_back({ "collide_shape", &p_parameters, r_results, p_result_max });
		const int pairs = MIN((int)contact_points.size() / 2, p_result_max);
		for (int i = 0; i < pairs * 2; i++) {
			r_results[i] = contact_points[i];
		}
		r_result_count = reported_count != -1 ? reported_count : pairs;
		return answer;
	}
	bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override {
		calls.push_back({ "rest_info", &p_parameters, r_info, 0 });
		if (answer) {
			*r_info = rest_info_result;
		}
		return answer;
	}

private:
	int _write_shape_results(ShapeResult *r_results, int p_result_max) {
		const int written = MIN((int)shape_results.size(), p_result_max);
		for (int i = 0; i < written; i++) {
			r_results[i] = shape_results[i];
		}
		return reported_count != -1 ? reported_count : written;
	}
};
