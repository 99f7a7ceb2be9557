#include "servers/rendering/renderer_scene_occlusion_cull.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"

#include <cmath>

RendererSceneOcclusionCull *RendererSceneOcclusionCull::singleton = nullptr;
bool RendererSceneOcclusionCull::jitter_projection_enabled = false;

// Depth pyramid.

void RendererSceneOcclusionCull::HZBuffer::clear() {
	if (level_sizes.is_empty()) {
		return;
	}
	depths.clear();
	level_sizes.clear();
	level_starts.clear();
	debug_bytes.clear();
	debug_picture.unref();

	ERR_FAIL_NULL(RenderingServer::get_singleton());
	if (debug_texture_rid.is_valid()) {
		RenderingServer::get_singleton()->free_rid(debug_texture_rid);
	}
	debug_texture_rid = RID();
}

void RendererSceneOcclusionCull::HZBuffer::resize(const Size2i &p_size) {
	requested_size = p_size;

	// A side of zero or less gives no texels to test against: the buffer
	// stays empty, as for (0, 0).
	if (p_size.x <= 0 || p_size.y <= 0) {
		clear();
		return;
	}
	if (!level_sizes.is_empty() && level_sizes[0] == p_size) {
		return;
	}

	LocalVector<Size2i> sizes;
	uint64_t total = 0;
	Size2i level = p_size;
	while (true) {
		sizes.push_back(level);
		total += (uint64_t)level.x * (uint64_t)level.y;
		if (level.x == 1 && level.y == 1) {
			break;
		}
		level = Size2i(MAX(level.x / 2, 1), MAX(level.y / 2, 1));
	}

	depths.resize(total);
	level_sizes = sizes;
	level_starts.resize(sizes.size());
	float *start = depths.ptr();
	for (uint32_t i = 0; i < sizes.size(); i++) {
		level_starts[i] = start;
		start += (uint64_t)sizes[i].x * (uint64_t)sizes[i].y;
	}
	for (uint64_t i = 0; i < total; i++) {
		depths[i] = MAX_DEPTH;
	}

	debug_bytes.resize((int64_t)p_size.x * p_size.y);
	if (debug_texture_rid.is_valid()) {
		ERR_FAIL_NULL(RenderingServer::get_singleton());
		RenderingServer::get_singleton()->free_rid(debug_texture_rid);
		debug_texture_rid = RID();
	}
}

void RendererSceneOcclusionCull::HZBuffer::build_pyramid() {
	depth_frame = Engine::get_singleton() ? Engine::get_singleton()->get_frames_drawn() : 0;
	if (level_sizes.is_empty()) {
		return;
	}

	for (uint32_t i = 1; i < level_sizes.size(); i++) {
		const Size2i src_size = level_sizes[i - 1];
		const Size2i dst_size = level_sizes[i];
		const float *src = level_starts[i - 1];
		float *dst = level_starts[i];
		const int sw = src_size.x;
		const int sh = src_size.y;
		const bool odd_w = (sw & 1) != 0;
		const bool odd_h = (sh & 1) != 0;

		for (int y = 0; y < dst_size.y; y++) {
			int rows[3] = { 2 * y, MIN(2 * y + 1, sh - 1), MIN(2 * y + 2, sh - 1) };
			const int row_count = odd_h ? 3 : 2;
			for (int x = 0; x < dst_size.x; x++) {
				int cols[3] = { 2 * x, MIN(2 * x + 1, sw - 1), MIN(2 * x + 2, sw - 1) };
				const int col_count = odd_w ? 3 : 2;
				float value = src[(int64_t)rows[0] * sw + cols[0]];
				for (int r = 0; r < row_count; r++) {
					const float *row = src + (int64_t)rows[r] * sw;
					for (int c = 0; c < col_count; c++) {
						value = MAX(value, row[cols[c]]);
					}
				}
				dst[(int64_t)y * dst_size.x + x] = value;
			}
		}
	}
}

RID RendererSceneOcclusionCull::HZBuffer::make_debug_texture() {
	if (level_sizes.is_empty() || level_sizes[0] == Size2i()) {
		return RID();
	}
	ERR_FAIL_NULL_V(RenderingServer::get_singleton(), RID());

	if (debug_picture.is_null()) {
		debug_picture.instantiate();
	}

	const int64_t count = (int64_t)level_sizes[0].x * level_sizes[0].y;
	if (debug_bytes.size() != count) {
		debug_bytes.resize(count);
	}
	uint8_t *bytes = debug_bytes.ptrw();
	const double range_log = Math::log((double)debug_depth_range + 1.0);
	const float *level0 = level_starts[0];
	for (int64_t i = 0; i < count; i++) {
		const double value = MIN(Math::log((double)level0[i] + 1.0) / range_log, 1.0);
		bytes[i] = (uint8_t)(value * 255.0);
	}

	debug_picture->initialize_data(level_sizes[0].x, level_sizes[0].y, false, Image::FORMAT_L8, debug_bytes);

	if (debug_texture_rid.is_valid()) {
		RenderingServer::get_singleton()->texture_2d_update(debug_texture_rid, debug_picture, 0);
	} else {
		debug_texture_rid = RenderingServer::get_singleton()->texture_2d_create(debug_picture);
	}
	return debug_texture_rid;
}

bool RendererSceneOcclusionCull::HZBuffer::box_hidden(const float *p_bounds, const Vector3 &p_camera_position, const Transform3D &p_inverse_camera_transform, const Projection &p_projection, float p_near, uint64_t &r_keep_until) const {
	auto visible = [&]() {
		if (jitter_projection_enabled) {
			r_keep_until = depth_frame + 9;
		}
		return false;
	};
	auto hidden = [&]() {
		if (jitter_projection_enabled && r_keep_until != 0) {
			if (depth_frame < r_keep_until) {
				return false;
			}
			r_keep_until = 0;
		}
		return true;
	};

	if (level_sizes.is_empty()) {
		return visible();
	}

	const Vector3 box_min(p_bounds[0], p_bounds[1], p_bounds[2]);
	const Vector3 box_max(p_bounds[3], p_bounds[4], p_bounds[5]);
	const Vector3 closest = p_camera_position.clamp(box_min, box_max);
	if (closest == p_camera_position) {
		return visible(); // The camera is inside the box.
	}
	if (p_inverse_camera_transform.xform(closest).z > -p_near) {
		return visible();
	}

	float min_depth = p_camera_position.distance_to(closest);
	const bool orthogonal = p_projection.is_orthogonal();

	Vector2 rect_min(MAX_DEPTH, MAX_DEPTH);
	Vector2 rect_max(1.1754944e-38f, 1.1754944e-38f);
	for (int j = 0; j < 8; j++) {
		const Vector3 corner(j < 4 ? box_max.x : box_min.x, (j & 2) ? box_min.y : box_max.y, (j & 1) ? box_min.z : box_max.z);
		const Vector3 view = p_inverse_camera_transform.xform(corner);
		if (orthogonal) {
			min_depth = MIN(min_depth, -view.z);
		}
		if (view.z > 0) {
			// A corner behind the camera: test the whole screen.
			rect_min = Vector2(0, 0);
			rect_max = Vector2(1, 1);
			break;
		}
		const Vector4 clip = p_projection.xform(Vector4(view.x, view.y, view.z, 1));
		const Vector2 uv(clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f);
		rect_min.x = MIN(rect_min.x, uv.x);
		rect_min.y = MIN(rect_min.y, uv.y);
		rect_max.x = MAX(rect_max.x, uv.x);
		rect_max.y = MAX(rect_max.y, uv.y);
	}
	// A NaN component takes the bound.
	rect_max.x = rect_max.x <= 1.0f ? rect_max.x : 1.0f;
	rect_max.y = rect_max.y <= 1.0f ? rect_max.y : 1.0f;
	rect_min.x = rect_min.x >= 0.0f ? rect_min.x : 0.0f;
	rect_min.y = rect_min.y >= 0.0f ? rect_min.y : 0.0f;

	const Size2i size0 = level_sizes[0];
	const float extent = MAX((rect_max.x - rect_min.x) * size0.x, (rect_max.y - rect_min.y) * size0.y);
	const float level_f = Math::ceil(std::log2(extent));
	int level = 0;
	if (level_f > 0) {
		level = level_f >= (float)(level_sizes.size() - 1) ? (int)level_sizes.size() - 1 : (int)level_f;
	}

	int sampled = 0;
	for (int lod = level; lod >= 0; lod--) {
		const Size2i size = level_sizes[lod];
		auto clamp_index = [](float p_value, int p_max) {
			const float clamped = p_value >= 0.0f ? (p_value <= (float)p_max ? p_value : (float)p_max) : 0.0f;
			return (int)clamped;
		};
		const int x0 = clamp_index(rect_min.x * size.x - 1, size.x - 1);
		const int x1 = clamp_index(rect_max.x * size.x + 1, size.x - 1);
		const int y0 = clamp_index(rect_min.y * size.y - 1, size.y - 1);
		const int y1 = clamp_index(rect_max.y * size.y + 1, size.y - 1);
		if (x0 > x1 || y0 > y1) {
			// No texel to prove anything: treat as seen.
			return visible();
		}
		sampled += (x1 - x0 + 1) * (y1 - y0 + 1);
		if (sampled > SAMPLE_BUDGET) {
			return visible();
		}

		const float *level_data = level_starts[lod];
		bool farther_found = false;
		for (int y = y0; y <= y1 && !farther_found; y++) {
			const float *row = level_data + (int64_t)y * size.x;
			for (int x = x0; x <= x1; x++) {
				if (row[x] > min_depth) {
					farther_found = true;
					break;
				}
			}
		}
		if (!farther_found) {
			return hidden();
		}
	}
	return visible();
}

RendererSceneOcclusionCull::HZBuffer::~HZBuffer() {}

// Base culler: occlusion culling is not available.

void RendererSceneOcclusionCull::_print_warning() {
	WARN_PRINT_ONCE("Occlusion culling is disabled at build-time.");
}

bool RendererSceneOcclusionCull::is_occluder(RID p_rid) {
	return false;
}

RID RendererSceneOcclusionCull::occluder_allocate() {
	return RID();
}

void RendererSceneOcclusionCull::occluder_initialize(RID p_occluder) {}

void RendererSceneOcclusionCull::free_occluder(RID p_occluder) {
	_print_warning();
}

void RendererSceneOcclusionCull::occluder_set_mesh(RID p_occluder, const Vector<Vector3> &p_vertices, const Vector<int> &p_indices) {
	_print_warning();
}

void RendererSceneOcclusionCull::add_scenario(RID p_scenario) {}

void RendererSceneOcclusionCull::remove_scenario(RID p_scenario) {}

void RendererSceneOcclusionCull::scenario_set_instance(RID p_scenario, RID p_instance, RID p_occluder, const Transform3D &p_xform, bool p_enabled) {
	_print_warning();
}

void RendererSceneOcclusionCull::scenario_remove_instance(RID p_scenario, RID p_instance) {
	_print_warning();
}

void RendererSceneOcclusionCull::add_buffer(RID p_buffer) {
	_print_warning();
}

void RendererSceneOcclusionCull::remove_buffer(RID p_buffer) {
	_print_warning();
}

RendererSceneOcclusionCull::HZBuffer *RendererSceneOcclusionCull::buffer_get_hz_buffer(RID p_buffer) {
	return nullptr;
}

void RendererSceneOcclusionCull::buffer_set_scenario(RID p_buffer, RID p_scenario) {
	_print_warning();
}

void RendererSceneOcclusionCull::buffer_set_size(RID p_buffer, const Vector2i &p_size) {
	_print_warning();
}

void RendererSceneOcclusionCull::buffer_refresh(RID p_buffer, const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal) {}

RID RendererSceneOcclusionCull::buffer_get_debug_texture(RID p_buffer) {
	_print_warning();
	return RID();
}

void RendererSceneOcclusionCull::set_build_quality(RenderingServer::ViewportOcclusionCullingBuildQuality p_quality) {}

RendererSceneOcclusionCull::RendererSceneOcclusionCull() {
	singleton = this;
}

RendererSceneOcclusionCull::~RendererSceneOcclusionCull() {
	// A module that installed itself later keeps its place.
	if (singleton == this) {
		singleton = nullptr;
	}
}
