#include "servers/rendering/storage/mesh_storage.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/math/transform_interpolator.h"
#include "core/variant/variant.h"

// Creation and the forwarding operations.

RID RendererMeshStorage::multimesh_allocate() {
	return _multimesh_allocate();
}

void RendererMeshStorage::multimesh_initialize(RID p_rid) {
	_multimesh_initialize(p_rid);
}

void RendererMeshStorage::multimesh_free(RID p_rid) {
	_multimesh_free(p_rid);
}

void RendererMeshStorage::multimesh_allocate_data(RID p_multimesh, int p_instances, RenderingServer::MultimeshTransformFormat p_transform_format, bool p_use_colors, bool p_use_custom_data, bool p_use_indirect) {
	MultiMeshInterpolator *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi) {
		mmi->xform_format = p_transform_format;
		mmi->uses_colors = p_use_colors;
		mmi->uses_custom_data = p_use_custom_data;
		mmi->_vf_size_xform = p_transform_format == RenderingServer::MULTIMESH_TRANSFORM_2D ? 8 : 12;
		mmi->_vf_size_color = p_use_colors ? 4 : 0;
		mmi->_vf_size_data = p_use_custom_data ? 4 : 0;
		mmi->_stride = mmi->_vf_size_xform + mmi->_vf_size_color + mmi->_vf_size_data;
		// A negative count sizes the copies as empty; the concrete storage
		// reports it.
		mmi->_num_instances = MAX(p_instances, 0);

		const int64_t size_in_floats = int64_t(mmi->_stride) * mmi->_num_instances;
		mmi->_data_curr.resize(size_in_floats);
		mmi->_data_prev.resize(size_in_floats);
		mmi->_data_interpolated.resize(size_in_floats);
	}

	_multimesh_allocate_data(p_multimesh, p_instances, p_transform_format, p_use_colors, p_use_custom_data, p_use_indirect);
}

int RendererMeshStorage::multimesh_get_instance_count(RID p_multimesh) const {
	return _multimesh_get_instance_count(p_multimesh);
}

void RendererMeshStorage::multimesh_set_mesh(RID p_multimesh, RID p_mesh) {
	_multimesh_set_mesh(p_multimesh, p_mesh);
}

// The record of one instance in the current copy, or null when the copy does
// not hold it (a buffer seeded from the concrete storage may be shorter than
// the instance count says).
static float *_mmi_record(RendererMeshStorage::MultiMeshInterpolator *p_mmi, int p_index) {
	const int64_t start = int64_t(p_index) * p_mmi->_stride;
	ERR_FAIL_COND_V_MSG(start + p_mmi->_stride > p_mmi->_data_curr.size(), nullptr, "The multimesh's interpolation data does not hold this instance.");
	return p_mmi->_data_curr.ptrw() + start;
}

void RendererMeshStorage::multimesh_instance_set_transform(RID p_multimesh, int p_index, const Transform3D &p_transform) {
	MultiMeshInterpolator *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi && mmi->interpolated) {
		ERR_FAIL_COND(p_index < 0);
		ERR_FAIL_COND(p_index >= mmi->_num_instances);
		ERR_FAIL_COND(mmi->_vf_size_xform != 12);

		float *w = _mmi_record(mmi, p_index);
		ERR_FAIL_NULL(w);
		const Basis &b = p_transform.basis;
		const Vector3 &o = p_transform.origin;
		w[0] = b.rows[0][0];
		w[1] = b.rows[0][1];
		w[2] = b.rows[0][2];
		w[3] = o.x;
		w[4] = b.rows[1][0];
		w[5] = b.rows[1][1];
		w[6] = b.rows[1][2];
		w[7] = o.y;
		w[8] = b.rows[2][0];
		w[9] = b.rows[2][1];
		w[10] = b.rows[2][2];
		w[11] = o.z;

		_multimesh_add_to_interpolation_lists(p_multimesh, *mmi);
		return;
	}

	_multimesh_instance_set_transform(p_multimesh, p_index, p_transform);
}

void RendererMeshStorage::multimesh_instance_set_transform_2d(RID p_multimesh, int p_index, const Transform2D &p_transform) {
	MultiMeshInterpolator *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi && mmi->interpolated) {
		ERR_FAIL_COND(p_index < 0);
		ERR_FAIL_COND(p_index >= mmi->_num_instances);
		ERR_FAIL_COND(mmi->_vf_size_xform != 8);

		float *w = _mmi_record(mmi, p_index);
		ERR_FAIL_NULL(w);
		w[0] = p_transform.columns[0][0];
		w[1] = p_transform.columns[1][0];
		w[2] = 0;
		w[3] = p_transform.columns[2][0];
		w[4] = p_transform.columns[0][1];
		w[5] = p_transform.columns[1][1];
		w[6] = 0;
		w[7] = p_transform.columns[2][1];

		_multimesh_add_to_interpolation_lists(p_multimesh, *mmi);
		return;
	}

	_multimesh_instance_set_transform_2d(p_multimesh, p_index, p_transform);
}

void RendererMeshStorage::multimesh_instance_set_color(RID p_multimesh, int p_index, const Color &p_color) {
	MultiMeshInterpolator *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi && mmi->interpolated) {
		ERR_FAIL_COND(p_index < 0);
		ERR_FAIL_COND(p_index >= mmi->_num_instances);
		ERR_FAIL_COND(mmi->_vf_size_color == 0);

		float *w = _mmi_record(mmi, p_index);
		ERR_FAIL_NULL(w);
		w += mmi->_vf_size_xform;
		w[0] = p_color.r;
		w[1] = p_color.g;
		w[2] = p_color.b;
		w[3] = p_color.a;

		_multimesh_add_to_interpolation_lists(p_multimesh, *mmi);
		return;
	}

	_multimesh_instance_set_color(p_multimesh, p_index, p_color);
}

void RendererMeshStorage::multimesh_instance_set_custom_data(RID p_multimesh, int p_index, const Color &p_color) {
	MultiMeshInterpolator *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi && mmi->interpolated) {
		ERR_FAIL_COND(p_index < 0);
		ERR_FAIL_COND(p_index >= mmi->_num_instances);
		ERR_FAIL_COND(mmi->_vf_size_data == 0);

		float *w = _mmi_record(mmi, p_index);
		ERR_FAIL_NULL(w);
		w += mmi->_vf_size_xform + mmi->_vf_size_color;
		w[0] = p_color.r;
		w[1] = p_color.g;
		w[2] = p_color.b;
		w[3] = p_color.a;

		_multimesh_add_to_interpolation_lists(p_multimesh, *mmi);
		return;
	}

	_multimesh_instance_set_custom_data(p_multimesh, p_index, p_color);
}

void RendererMeshStorage::multimesh_set_custom_aabb(RID p_multimesh, const AABB &p_aabb) {
	_multimesh_set_custom_aabb(p_multimesh, p_aabb);
}

AABB RendererMeshStorage::multimesh_get_custom_aabb(RID p_multimesh) const {
	return _multimesh_get_custom_aabb(p_multimesh);
}

RID RendererMeshStorage::multimesh_get_mesh(RID p_multimesh) const {
	return _multimesh_get_mesh(p_multimesh);
}

Transform3D RendererMeshStorage::multimesh_instance_get_transform(RID p_multimesh, int p_index) const {
	return _multimesh_instance_get_transform(p_multimesh, p_index);
}

Transform2D RendererMeshStorage::multimesh_instance_get_transform_2d(RID p_multimesh, int p_index) const {
	return _multimesh_instance_get_transform_2d(p_multimesh, p_index);
}

Color RendererMeshStorage::multimesh_instance_get_color(RID p_multimesh, int p_index) const {
	return _multimesh_instance_get_color(p_multimesh, p_index);
}

Color RendererMeshStorage::multimesh_instance_get_custom_data(RID p_multimesh, int p_index) const {
	return _multimesh_instance_get_custom_data(p_multimesh, p_index);
}

void RendererMeshStorage::multimesh_set_buffer(RID p_multimesh, const Vector<float> &p_buffer) {
	MultiMeshInterpolator *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi && mmi->interpolated) {
		ERR_FAIL_COND_MSG(p_buffer.size() != mmi->_data_curr.size(), vformat("Buffer should have %d elements, got %d instead.", mmi->_data_curr.size(), p_buffer.size()));

		mmi->_data_curr = p_buffer;
		_multimesh_add_to_interpolation_lists(p_multimesh, *mmi);
		return;
	}

	_multimesh_set_buffer(p_multimesh, p_buffer);
}

RID RendererMeshStorage::multimesh_get_command_buffer_rd_rid(RID p_multimesh) const {
	return _multimesh_get_command_buffer_rd_rid(p_multimesh);
}

RID RendererMeshStorage::multimesh_get_buffer_rd_rid(RID p_multimesh) const {
	return _multimesh_get_buffer_rd_rid(p_multimesh);
}

Vector<float> RendererMeshStorage::multimesh_get_buffer(RID p_multimesh) const {
	return _multimesh_get_buffer(p_multimesh);
}

void RendererMeshStorage::multimesh_set_buffer_interpolated(RID p_multimesh, const Vector<float> &p_buffer, const Vector<float> &p_buffer_prev) {
	MultiMeshInterpolator *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi) {
		ERR_FAIL_COND_MSG(p_buffer.size() != mmi->_data_curr.size(), vformat("Buffer for current frame should have %d elements, got %d instead.", mmi->_data_curr.size(), p_buffer.size()));
		ERR_FAIL_COND_MSG(p_buffer_prev.size() != mmi->_data_prev.size(), vformat("Buffer for previous frame should have %d elements, got %d instead.", mmi->_data_prev.size(), p_buffer_prev.size()));

		mmi->_data_prev = p_buffer_prev;
		mmi->_data_curr = p_buffer;
		_multimesh_add_to_interpolation_lists(p_multimesh, *mmi);
	}
}

void RendererMeshStorage::multimesh_set_physics_interpolated(RID p_multimesh, bool p_interpolated) {
	MultiMeshInterpolator *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi && p_interpolated != mmi->interpolated) {
		mmi->interpolated = p_interpolated;
		if (p_interpolated) {
			// Seed the copies from what the concrete storage holds; the three
			// share one storage until the next write.
			mmi->_data_curr = _multimesh_get_buffer(p_multimesh);
			mmi->_data_prev = mmi->_data_curr;
			mmi->_data_interpolated = mmi->_data_curr;
		}
	}
}

void RendererMeshStorage::multimesh_set_physics_interpolation_quality(RID p_multimesh, RenderingServer::MultimeshPhysicsInterpolationQuality p_quality) {
	ERR_FAIL_COND((p_quality < 0) || (p_quality > 1));
	MultiMeshInterpolator *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi) {
		mmi->quality = int32_t(p_quality);
	}
}

void RendererMeshStorage::multimesh_instance_reset_physics_interpolation(RID p_multimesh, int p_index) {
	MultiMeshInterpolator *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi) {
		ERR_FAIL_INDEX(p_index, mmi->_num_instances);
		// The copies hold whole records only when they were sized by
		// multimesh_allocate_data; a seeded buffer may be shorter.
		const int64_t start = int64_t(p_index) * mmi->_stride;
		ERR_FAIL_COND(start + mmi->_stride > mmi->_data_curr.size() || start + mmi->_stride > mmi->_data_prev.size());

		float *w = mmi->_data_prev.ptrw();
		const float *r = mmi->_data_curr.ptr();
		for (int i = 0; i < mmi->_stride; i++) {
			w[start + i] = r[start + i];
		}
	}
}

void RendererMeshStorage::multimesh_instances_reset_physics_interpolation(RID p_multimesh) {
	MultiMeshInterpolator *mmi = _multimesh_get_interpolator(p_multimesh);
	if (mmi && mmi->_data_curr.size()) {
		ERR_FAIL_COND(mmi->_data_prev.size() != mmi->_data_curr.size());
		float *w = mmi->_data_prev.ptrw();
		const float *r = mmi->_data_curr.ptr();
		memcpy(w, r, sizeof(float) * mmi->_data_curr.size());
	}
}

void RendererMeshStorage::multimesh_set_visible_instances(RID p_multimesh, int p_visible) {
	_multimesh_set_visible_instances(p_multimesh, p_visible);
}

int RendererMeshStorage::multimesh_get_visible_instances(RID p_multimesh) const {
	return _multimesh_get_visible_instances(p_multimesh);
}

AABB RendererMeshStorage::multimesh_get_aabb(RID p_multimesh) {
	return _multimesh_get_aabb(p_multimesh);
}

// The interpolation lists.

void RendererMeshStorage::_multimesh_add_to_interpolation_lists(RID p_multimesh, MultiMeshInterpolator &r_mmi) {
	if (!r_mmi.on_interpolate_update_list) {
		r_mmi.on_interpolate_update_list = true;
		_interpolation_lists.interpolate_update_list.push_back(p_multimesh);
	}
	if (!r_mmi.on_transform_update_list) {
		r_mmi.on_transform_update_list = true;
		_interpolation_lists.transform_update_list_curr->push_back(p_multimesh);
	}
}

static void _erase_all_unordered(LocalVector<RID> &r_list, RID p_rid) {
	for (uint32_t i = 0; i < r_list.size();) {
		if (r_list[i] == p_rid) {
			r_list.remove_at_unordered(i);
		} else {
			i++;
		}
	}
}

void RendererMeshStorage::multimesh_interpolation_forget(RID p_multimesh) {
	_erase_all_unordered(_interpolation_lists.interpolate_update_list, p_multimesh);
	_erase_all_unordered(_interpolation_lists.transform_update_lists[0], p_multimesh);
	_erase_all_unordered(_interpolation_lists.transform_update_lists[1], p_multimesh);
}

static void _erase_first_ordered(LocalVector<RID> &r_list, RID p_rid) {
	for (uint32_t i = 0; i < r_list.size(); i++) {
		if (r_list[i] == p_rid) {
			r_list.remove_at(i);
			return;
		}
	}
}

void RendererMeshStorage::multimesh_interpolation_tick(bool p_process) {
	// The multimeshes changed during the tick before: those not changed again
	// have come to rest and get their exact data once.
	LocalVector<RID> &prev = *_interpolation_lists.transform_update_list_prev;
	for (uint32_t n = 0; n < prev.size(); n++) {
		const RID rid = prev[n];
		MultiMeshInterpolator *mmi = _multimesh_get_interpolator(rid);
		if (!mmi) {
			_erase_first_ordered(_interpolation_lists.interpolate_update_list, rid);
			continue;
		}
		if (mmi->on_transform_update_list) {
			continue;
		}
		mmi->on_interpolate_update_list = false;
		mmi->_data_interpolated = mmi->_data_curr;
		mmi->_data_prev = mmi->_data_curr;
		_multimesh_set_buffer(rid, mmi->_data_interpolated);
		_erase_first_ordered(_interpolation_lists.interpolate_update_list, rid);
	}

	if (p_process) {
		LocalVector<RID> &curr = *_interpolation_lists.transform_update_list_curr;
		for (uint32_t n = 0; n < curr.size(); n++) {
			MultiMeshInterpolator *mmi = _multimesh_get_interpolator(curr[n]);
			if (mmi) {
				mmi->on_transform_update_list = false;
				mmi->_data_prev = mmi->_data_curr;
			}
		}
	}

	SWAP(_interpolation_lists.transform_update_list_curr, _interpolation_lists.transform_update_list_prev);
	_interpolation_lists.transform_update_list_curr->clear();
}

// The blended copy is never shared with the two inputs (it was made unique),
// so the loop may be vectorised.
static void _interpolate_floats(const float *__restrict p_prev, const float *__restrict p_curr, float *__restrict r_out, int p_count, float p_f) {
	for (int i = 0; i < p_count; i++) {
		r_out[i] = p_prev[i] + ((p_curr[i] - p_prev[i]) * p_f);
	}
}

static Transform3D _read_transform_3d(const float *p_data) {
	Transform3D t;
	t.basis.rows[0] = Vector3(p_data[0], p_data[1], p_data[2]);
	t.origin.x = p_data[3];
	t.basis.rows[1] = Vector3(p_data[4], p_data[5], p_data[6]);
	t.origin.y = p_data[7];
	t.basis.rows[2] = Vector3(p_data[8], p_data[9], p_data[10]);
	t.origin.z = p_data[11];
	return t;
}

static void _write_transform_3d(const Transform3D &p_transform, float *r_data) {
	const Basis &b = p_transform.basis;
	r_data[0] = b.rows[0][0];
	r_data[1] = b.rows[0][1];
	r_data[2] = b.rows[0][2];
	r_data[3] = p_transform.origin.x;
	r_data[4] = b.rows[1][0];
	r_data[5] = b.rows[1][1];
	r_data[6] = b.rows[1][2];
	r_data[7] = p_transform.origin.y;
	r_data[8] = b.rows[2][0];
	r_data[9] = b.rows[2][1];
	r_data[10] = b.rows[2][2];
	r_data[11] = p_transform.origin.z;
}

void RendererMeshStorage::multimesh_interpolation_frame(bool p_process) {
	if (!p_process) {
		return;
	}

	const float f = float(Engine::get_singleton() ? Engine::get_singleton()->physics_interpolation_fraction.get() : 0.0);

	for (uint32_t c = 0; c < _interpolation_lists.interpolate_update_list.size(); c++) {
		const RID rid = _interpolation_lists.interpolate_update_list[c];
		MultiMeshInterpolator *mmi = _multimesh_get_interpolator(rid);
		if (!mmi) {
			continue;
		}

		if (mmi->_data_interpolated.size() < mmi->_data_curr.size()) {
			mmi->_data_interpolated.resize(mmi->_data_curr.size());
		}
		float *w = mmi->_data_interpolated.ptrw();

		// The previous copy may be shorter than the current one when a seeded
		// buffer and a resized one meet; only whole records present in both
		// are blended.
		const int stride = mmi->_stride;
		const int64_t curr_size = mmi->_data_curr.size();
		const int64_t prev_size = mmi->_data_prev.size();
		const int64_t num = stride > 0 ? MIN(curr_size, prev_size) / stride : 0;

		if (num >= 1) {
			const float *pf_prev = mmi->_data_prev.ptr();
			const float *pf_curr = mmi->_data_curr.ptr();
			float *pf_int = w;

			// HIGH quality reads a 12-float 3D transform; a 2D record holds
			// only 8, so the 2D format always takes the linear blend.
			const bool use_lerp = mmi->quality == 0 || mmi->_vf_size_xform != 12;

			for (int64_t n = 0; n < num; n++) {
				if (use_lerp) {
					_interpolate_floats(pf_prev, pf_curr, pf_int, mmi->_vf_size_xform, f);
				} else {
					Transform3D tr_prev = _read_transform_3d(pf_prev);
					Transform3D tr_curr = _read_transform_3d(pf_curr);
					Transform3D res;
					TransformInterpolator::interpolate_transform_3d_via_method(tr_prev, tr_curr, res, f, TransformInterpolator::find_method(tr_prev.basis, tr_curr.basis));
					_write_transform_3d(res, pf_int);
				}
				pf_prev += mmi->_vf_size_xform;
				pf_curr += mmi->_vf_size_xform;
				pf_int += mmi->_vf_size_xform;

				if (mmi->_vf_size_color == 4) {
					_interpolate_floats(pf_prev, pf_curr, pf_int, 4, f);
					pf_prev += 4;
					pf_curr += 4;
					pf_int += 4;
				}
				if (mmi->_vf_size_data == 4) {
					_interpolate_floats(pf_prev, pf_curr, pf_int, 4, f);
					pf_prev += 4;
					pf_curr += 4;
					pf_int += 4;
				}
			}
		}

		_multimesh_set_buffer(rid, mmi->_data_interpolated);
	}
}
