#pragma once

// Resource dependency tracking and the renderer's utilities interface.
//
// A storage embeds one Dependency in each resource record; an object that
// caches something derived from resources (a scene instance, a canvas item)
// embeds one DependencyTracker. The link is two-way and kept in step by the
// operations below: a dependency knows its trackers, a tracker knows its
// dependencies. Everything here runs on the thread that executes the
// rendering server's commands.

#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"
#include "servers/rendering/rendering_server.h"

class DependencyTracker;

class Dependency {
public:
	enum DependencyChangedNotification : uint32_t {
		DEPENDENCY_CHANGED_AABB,
		DEPENDENCY_CHANGED_MATERIAL,
		DEPENDENCY_CHANGED_MESH,
		DEPENDENCY_CHANGED_MULTIMESH,
		DEPENDENCY_CHANGED_MULTIMESH_VISIBLE_INSTANCES,
		DEPENDENCY_CHANGED_PARTICLES,
		DEPENDENCY_CHANGED_PARTICLES_INSTANCES,
		DEPENDENCY_CHANGED_DECAL,
		DEPENDENCY_CHANGED_SKELETON_DATA,
		DEPENDENCY_CHANGED_SKELETON_BONES,
		DEPENDENCY_CHANGED_LIGHT,
		DEPENDENCY_CHANGED_LIGHT_SOFT_SHADOW_AND_PROJECTOR,
		DEPENDENCY_CHANGED_REFLECTION_PROBE,
		DEPENDENCY_CHANGED_CULL_MASK,
	};

	// Tells every registered tracker that the resource changed.
	void changed_notify(DependencyChangedNotification p_notification);
	// Tells every registered tracker that the resource with this RID is being
	// freed, then unlinks them all.
	void deleted_notify(const RID &p_rid);

	// The registered trackers, each with the tracker's registration
	// generation at the time it last registered.
	const HashMap<DependencyTracker *, uint32_t> &get_instances() const { return instances; }

	~Dependency();

private:
	friend class DependencyTracker;
	HashMap<DependencyTracker *, uint32_t> instances;
};

class DependencyTracker {
public:
	typedef void (*ChangedCallback)(Dependency::DependencyChangedNotification, DependencyTracker *);
	typedef void (*DeletedCallback)(const RID &, DependencyTracker *);

	void *userdata = nullptr;
	ChangedCallback changed_callback = nullptr;
	DeletedCallback deleted_callback = nullptr;
	uint32_t instance_version = 0;
	HashSet<Dependency *> dependencies;

	// Starts a re-declaration of the tracker's dependencies.
	void update_begin() { instance_version++; }
	// Declares one dependency.
	void update_dependency(Dependency *p_dependency);
	// Ends the re-declaration: drops every dependency not declared since
	// update_begin().
	void update_end();
	// Leaves every dependency; the owner calls it before it goes away.
	void clear();

	~DependencyTracker();
};

// The renderer's utilities: ownership and freeing across the storages,
// dependency registration by base RID, visibility notifiers, timestamps and
// device facts.
class RendererUtilities {
public:
	virtual ~RendererUtilities() {}

	// Whether frame timestamps are captured this frame.
	bool capturing_timings = false;

	// Ownership and freeing.
	virtual bool free(RID p_rid) = 0;

	// Dependencies.
	virtual void base_update_dependency(RID p_base, DependencyTracker *p_instance) = 0;

	// The kind of a base RID (INSTANCE_NONE for an RID of no storage).
	virtual RenderingServer::InstanceType get_base_type(RID p_rid) const = 0;

	// Visibility notifiers.
	virtual RID visibility_notifier_allocate() = 0;
	virtual void visibility_notifier_initialize(RID p_notifier) = 0;
	virtual void visibility_notifier_free(RID p_notifier) = 0;
	virtual void visibility_notifier_set_aabb(RID p_notifier, const AABB &p_aabb) = 0;
	virtual void visibility_notifier_set_callbacks(RID p_notifier, const Callable &p_enter_callable, const Callable &p_exit_callable) = 0;
	virtual AABB visibility_notifier_get_aabb(RID p_notifier) const = 0;
	virtual void visibility_notifier_call(RID p_notifier, bool p_enter, bool p_deferred) = 0;

	// Timestamps.
	virtual void begin_timestamp_capture() = 0;
	virtual void capture_timestamp(const String &p_name) = 0;
	virtual uint32_t get_captured_timestamps_count() const = 0;
	virtual uint64_t get_captured_timestamps_frame() const = 0;
	virtual uint64_t get_captured_timestamp_gpu_time(uint32_t p_index) const = 0;
	virtual uint64_t get_captured_timestamp_cpu_time(uint32_t p_index) const = 0;
	virtual String get_captured_timestamp_name(uint32_t p_index) const = 0;

	// Updates the resources (materials, meshes, multimeshes, particles,
	// textures) that changed since the last call.
	virtual void update_dirty_resources() = 0;

	// Misc.
	virtual void set_debug_generate_wireframes(bool p_generate) = 0;
	virtual bool has_os_feature(const String &p_feature) const = 0;
	virtual void update_memory_info() = 0;
	virtual uint64_t get_rendering_info(RenderingServer::RenderingInfo p_info) = 0;
	virtual String get_video_adapter_name() const = 0;
	virtual String get_video_adapter_vendor() const = 0;
	virtual RenderingDevice::DeviceType get_video_adapter_type() const = 0;
	virtual String get_video_adapter_api_version() const = 0;
	virtual Vector2i get_maximum_viewport_size() const = 0;
	virtual uint32_t get_maximum_shader_varyings() const = 0;
	virtual uint64_t get_maximum_uniform_buffer_size() const = 0;
};
