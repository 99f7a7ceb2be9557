#include "servers/rendering/storage/utilities.h"

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"

// The callbacks may change the set of trackers (an instance dropping its
// base, a dirty update refreshing links), so both walks go over a snapshot
// and skip a tracker that has left the set meanwhile.

void Dependency::changed_notify(DependencyChangedNotification p_notification) {
	LocalVector<DependencyTracker *> trackers;
	trackers.reserve(instances.size());
	for (const KeyValue<DependencyTracker *, uint32_t> &E : instances) {
		trackers.push_back(E.key);
	}
	for (DependencyTracker *tracker : trackers) {
		if (!instances.has(tracker)) {
			continue;
		}
		if (tracker->changed_callback) {
			tracker->changed_callback(p_notification, tracker);
		}
	}
}

void Dependency::deleted_notify(const RID &p_rid) {
	LocalVector<DependencyTracker *> trackers;
	trackers.reserve(instances.size());
	for (const KeyValue<DependencyTracker *, uint32_t> &E : instances) {
		trackers.push_back(E.key);
	}
	for (DependencyTracker *tracker : trackers) {
		if (!instances.has(tracker)) {
			continue;
		}
		if (tracker->deleted_callback) {
			tracker->deleted_callback(p_rid, tracker);
		}
	}
	for (const KeyValue<DependencyTracker *, uint32_t> &E : instances) {
		E.key->dependencies.erase(this);
	}
	if (instances.size()) {
		instances.clear();
	}
}

Dependency::~Dependency() {
	// Trackers still linked would keep a pointer to this dependency; unlink
	// them without notifying (the resource is expected to have announced its
	// deletion already).
	for (const KeyValue<DependencyTracker *, uint32_t> &E : instances) {
		E.key->dependencies.erase(this);
	}
}

void DependencyTracker::update_dependency(Dependency *p_dependency) {
	dependencies.insert(p_dependency);
	p_dependency->instances[this] = instance_version;
}

void DependencyTracker::update_end() {
	LocalVector<Dependency *> to_clean_up;
	for (Dependency *dep : dependencies) {
		HashMap<DependencyTracker *, uint32_t>::Iterator F = dep->instances.find(this);
		ERR_CONTINUE(!F);
		if (F->value != instance_version) {
			to_clean_up.push_back(dep);
		}
	}
	for (Dependency *dep : to_clean_up) {
		dep->instances.erase(this);
		dependencies.erase(dep);
	}
}

void DependencyTracker::clear() {
	for (Dependency *dep : dependencies) {
		dep->instances.erase(this);
	}
	dependencies.clear();
}

DependencyTracker::~DependencyTracker() {
	clear();
}
