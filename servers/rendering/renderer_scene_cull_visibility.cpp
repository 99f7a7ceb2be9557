// Visibility ranges and visibility parents: the per-scenario array of
// instances with a range, binned by dependency depth, and the parent links.

#include "servers/rendering/renderer_scene_cull.h"

#include "servers/rendering/renderer_geometry_instance.h"

void RendererSceneCull::_update_instance_visibility_dependencies(Instance *p_instance) {
	const bool is_geometry = p_instance->is_geometry() && p_instance->base_data;
	const bool has_range = p_instance->visibility_range_begin > 0.0f || p_instance->visibility_range_end > 0.0f;

	if (!is_geometry || !has_range || p_instance->array_index == -1) {
		if (p_instance->visibility_index != -1) {
			p_instance->scenario->instance_visibility.remove_at(p_instance->visibility_index);
			p_instance->visibility_index = -1;
		}
	} else if (p_instance->visibility_index == -1) {
		InstanceVisibilityData vd;
		vd.viewport_state = 0;
		vd.array_index = p_instance->array_index;
		vd.fade_mode = p_instance->visibility_range_fade_mode;
		vd.position = p_instance->transformed_aabb.get_center();
		vd.instance = p_instance;
		vd.range_begin = p_instance->visibility_range_begin;
		vd.range_end = p_instance->visibility_range_end;
		vd.range_begin_margin = p_instance->visibility_range_begin_margin;
		vd.range_end_margin = p_instance->visibility_range_end_margin;
		vd.children_fade_alpha = 1.0f;
		// The array's hook stores the index in the instance.
		p_instance->scenario->instance_visibility.insert(vd, p_instance->visibility_depth);
	}

	if (!p_instance->scenario || p_instance->array_index == -1) {
		return;
	}

	InstanceCullRecord &record = p_instance->scenario->instance_data[p_instance->array_index];
	record.visibility_index = p_instance->visibility_index;

	RenderGeometryInstance *geometry_instance = nullptr;
	if (is_geometry) {
		geometry_instance = static_cast<InstanceGeometryData *>(p_instance->base_data)->geometry_instance;
	}

	if (geometry_instance) {
		if (has_range && p_instance->visibility_range_fade_mode == RenderingServer::VISIBILITY_RANGE_FADE_SELF) {
			const float begin = p_instance->visibility_range_begin;
			const float end = p_instance->visibility_range_end;
			const float begin_margin = p_instance->visibility_range_begin_margin;
			const float end_margin = p_instance->visibility_range_end_margin;
			geometry_instance->set_fade_range(begin > 0.0f, begin - begin_margin, begin + begin_margin, end > 0.0f, end - end_margin, end + end_margin);
		} else {
			geometry_instance->set_fade_range(false, 0.0f, 0.0f, false, 0.0f, 0.0f);
		}
	}

	if (has_range || p_instance->visibility_parent) {
		if (p_instance->visibility_index != -1 && p_instance->visibility_depth > 0) {
			record.flags &= ~uint32_t(InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_MASK);
		} else {
			record.flags |= InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_NEEDS_CHECK;
		}
	} else {
		record.flags &= ~uint32_t(InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_MASK);
	}

	if (p_instance->visibility_parent) {
		record.parent_array_index = p_instance->visibility_parent->array_index;
	} else {
		record.parent_array_index = -1;
		if (geometry_instance) {
			geometry_instance->set_parent_fade_alpha(1.0f);
		}
	}
}

bool RendererSceneCull::_update_instance_visibility_depth(Instance *p_instance) {
	HashSet<Instance *> visited;
	Instance *current = p_instance;
	while (current) {
		uint32_t depth = 0;
		if (!current->visibility_dependencies.is_empty()) {
			for (const Instance *dep : current->visibility_dependencies) {
				depth = MAX(depth, dep->visibility_depth);
			}
			depth++;
		}
		current->visibility_depth = depth;
		if (current->scenario && current->visibility_index != -1) {
			current->scenario->instance_visibility.move(current->visibility_index, current->visibility_depth);
		}
		visited.insert(current);
		current = current->visibility_parent;
		if (current && visited.has(current)) {
			return true;
		}
	}
	return false;
}

void RendererSceneCull::instance_geometry_set_visibility_range(RID p_instance, float p_min, float p_max, float p_min_margin, float p_max_margin, RenderingServer::VisibilityRangeFadeMode p_fade_mode) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	instance->visibility_range_begin = p_min;
	instance->visibility_range_end = p_max;
	instance->visibility_range_begin_margin = p_min_margin;
	instance->visibility_range_end_margin = p_max_margin;
	instance->visibility_range_fade_mode = p_fade_mode;

	_update_instance_visibility_dependencies(instance);

	if (instance->scenario && instance->visibility_index != -1) {
		InstanceVisibilityData &vd = instance->scenario->instance_visibility[instance->visibility_index];
		vd.range_begin = instance->visibility_range_begin;
		vd.range_end = instance->visibility_range_end;
		vd.range_begin_margin = instance->visibility_range_begin_margin;
		vd.range_end_margin = instance->visibility_range_end_margin;
		vd.fade_mode = p_fade_mode;
	}
}

void RendererSceneCull::instance_set_visibility_parent(RID p_instance, RID p_parent_instance) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	Instance *old_parent = instance->visibility_parent;
	if (old_parent) {
		old_parent->visibility_dependencies.erase(instance);
		instance->visibility_parent = nullptr;
		_update_instance_visibility_depth(old_parent);
	}

	Instance *parent = instance_rids.get_or_null(p_parent_instance);
	if (p_parent_instance.is_valid() && !parent) {
		ERR_PRINT("Condition \"p_parent_instance.is_valid() && !parent\" is true.");
	} else if (parent) {
		parent->visibility_dependencies.insert(instance);
		instance->visibility_parent = parent;

		if (_update_instance_visibility_depth(parent)) {
			ERR_PRINT("Cycle detected in the visibility dependencies tree. The latest change to visibility_parent will have no effect.");
			parent->visibility_dependencies.erase(instance);
			instance->visibility_parent = nullptr;
			// The walk raised depths along the cycle before it found it:
			// compute them again without the refused link, so that every bin
			// matches its instance's depth.
			_update_instance_visibility_depth(parent);
			_update_instance_visibility_depth(instance);
		}
	}

	_update_instance_visibility_dependencies(instance);
}
