// SceneTree: scene timers and tween stepping, and the creation of tweens for
// the tree and for nodes.
//
// Timers fire and tweens step outside the tree lock: the walk collects under
// the lock, then user code (signal handlers, tween callbacks) runs without it,
// so that a handler waiting for a thread that calls into the tree cannot
// deadlock. A tween dropped or removed during the walk is marked at once and
// skipped; the list is swept after the walk.

#include "scene/main/scene_tree.h"

#include "core/config/engine.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db_binding.h"
#include "scene/animation/tween.h"
#include "scene/main/node.h"

// The engine's unscaled process step of the current frame, the same in physics and process steps.
static double _tree_unscaled_step() {
	const Engine *engine = Engine::get_singleton();
	return engine ? engine->process_step.get() : 0.0;
}

static Tween *_as_tween(const Ref<RefCounted> &p_ref) {
	// Only tweens enter the list.
	return static_cast<Tween *>(p_ref.ptr());
}

/* SceneTreeTimer */

void SceneTreeTimer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_time_left", "time"), &SceneTreeTimer::set_time_left);
	ClassDB::bind_method(D_METHOD("get_time_left"), &SceneTreeTimer::get_time_left);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "time_left", PROPERTY_HINT_NONE, "suffix:s"), "set_time_left", "get_time_left");

	ADD_SIGNAL(MethodInfo("timeout"));
}

void SceneTreeTimer::set_time_left(double p_time) {
	// A NaN or infinite time would never run out and keep the timer listed for good.
	ERR_FAIL_COND_MSG(!Math::is_finite(p_time), "Time should be a finite number.");
	time_left = p_time;
}

double SceneTreeTimer::get_time_left() const {
	return time_left > 0.0 ? time_left : 0.0;
}

void SceneTreeTimer::release_connections() {
	List<Connection> connections;
	get_all_signal_connections(&connections);
	for (const Connection &c : connections) {
		disconnect(c.signal.get_name(), c.callable);
	}
}

SceneTreeTimer::SceneTreeTimer() {}

/* Creation */

Ref<SceneTreeTimer> SceneTree::create_timer(double p_delay_sec, bool p_process_always, bool p_process_in_physics, bool p_ignore_time_scale) {
	ERR_FAIL_COND_V_MSG(!Math::is_finite(p_delay_sec), Ref<SceneTreeTimer>(), "Time should be a finite number.");
	MutexLock lock(tree_lock);
	Ref<SceneTreeTimer> timer;
	timer.instantiate();
	timer->set_process_always(p_process_always);
	timer->set_time_left(p_delay_sec);
	timer->set_process_in_physics(p_process_in_physics);
	timer->set_ignore_time_scale(p_ignore_time_scale);
	timer_list.push_back(timer);
	return timer;
}

Ref<Tween> SceneTree::create_tween() {
	MutexLock lock(tree_lock);
	Ref<Tween> tween = memnew(Tween(this));
	tween->processed_by_tree = true;
	tween_list.push_back(tween);
	return tween;
}

Ref<Tween> Node::create_tween() {
	SceneTree *tree = data.tree ? data.tree : SceneTree::get_singleton();
	ERR_FAIL_NULL_V_MSG(tree, Ref<Tween>(), "No available SceneTree to create the Tween.");
	Ref<Tween> tween = tree->create_tween();
	tween->bind_node(this);
	return tween;
}

void SceneTree::remove_tween(const Ref<Tween> &p_tween) {
	MutexLock lock(tree_lock);
	for (List<Ref<RefCounted>>::Element *E = tween_list.front(); E; E = E->next()) {
		if (E->get() == p_tween) {
			// No walk holds list entries across user code, so the entry goes at once;
			// the mark tells a walk in progress to skip the tween.
			_as_tween(E->get())->processed_by_tree = false;
			tween_list.erase(E);
			break;
		}
	}
}

TypedArray<Tween> SceneTree::get_processed_tweens() {
	MutexLock lock(tree_lock);
	TypedArray<Tween> ret;
	for (const Ref<RefCounted> &ref : tween_list) {
		Tween *tween = _as_tween(ref);
		if (tween->processed_by_tree) {
			ret.push_back(Variant(static_cast<const Object *>(tween)));
		}
	}
	return ret;
}

/* Stepping */

void SceneTree::step_timers(double p_delta, bool p_physics) {
	const double unscaled = _tree_unscaled_step();

	// Count down under the lock; timers appended meanwhile wait for the next step.
	LocalVector<Ref<SceneTreeTimer>> fired;
	{
		MutexLock lock(tree_lock);
		List<Ref<SceneTreeTimer>>::Element *L = timer_list.back();
		List<Ref<SceneTreeTimer>>::Element *E = timer_list.front();
		while (E) {
			List<Ref<SceneTreeTimer>>::Element *N = E->next();
			const bool last = E == L;
			const Ref<SceneTreeTimer> &timer = E->get();
			if ((!paused || timer->is_process_always()) && timer->is_process_in_physics() == p_physics) {
				const double time_left = MAX(timer->get_time_left_raw(), 0.0) - (timer->is_ignoring_time_scale() ? unscaled : p_delta);
				timer->set_time_left(time_left);
				if (time_left <= 0.0) {
					fired.push_back(timer);
					timer_list.erase(E);
				}
			}
			if (last) {
				break;
			}
			E = N;
		}
	}

	// Then fire, in creation order, without the lock.
	static const StringName timeout_name("timeout", true);
	for (Ref<SceneTreeTimer> &timer : fired) {
		timer->emit_signal(timeout_name);
	}
}

void SceneTree::step_tweens(double p_delta, bool p_physics) {
	const double unscaled = _tree_unscaled_step();

	// The tweens listed when the walk begins; those created meanwhile wait for the next step.
	LocalVector<Ref<Tween>> walk;
	{
		MutexLock lock(tree_lock);
		walk.reserve(tween_list.size());
		for (const Ref<RefCounted> &ref : tween_list) {
			walk.push_back(Ref<Tween>(_as_tween(ref)));
		}
	}

	const Tween::TweenProcessMode mode = p_physics ? Tween::TWEEN_PROCESS_PHYSICS : Tween::TWEEN_PROCESS_IDLE;
	bool dropped = false;
	for (Ref<Tween> &tween : walk) {
		// Removed from the tree (made a sub-tween) by an earlier tween's callback.
		if (!tween->processed_by_tree) {
			continue;
		}
		// Being stepped further up the stack (a callback that runs the frame step again).
		if (tween->in_step) {
			continue;
		}
		if (!tween->can_process(paused) || tween->get_process_mode() != mode) {
			continue;
		}
		if (!tween->step(tween->is_ignoring_time_scale() ? unscaled : p_delta)) {
			tween->clear();
			tween->processed_by_tree = false;
			dropped = true;
		}
	}

	if (dropped) {
		MutexLock lock(tree_lock);
		List<Ref<RefCounted>>::Element *E = tween_list.front();
		while (E) {
			List<Ref<RefCounted>>::Element *N = E->next();
			if (!_as_tween(E->get())->processed_by_tree) {
				tween_list.erase(E);
			}
			E = N;
		}
	}
}

void SceneTree::_release_timers_and_tweens() {
	MutexLock lock(tree_lock);
	for (Ref<SceneTreeTimer> &timer : timer_list) {
		timer->release_connections();
	}
	timer_list.clear();
	for (Ref<RefCounted> &ref : tween_list) {
		Tween *tween = _as_tween(ref);
		tween->clear();
		tween->processed_by_tree = false;
	}
	tween_list.clear();
}
