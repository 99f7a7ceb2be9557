// SceneTree: scene timers and tween stepping.

#include "scene/main/scene_tree.h"

#include "core/object/class_db_binding.h"
#include "scene/main/node.h"

void SceneTreeTimer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_time_left", "time"), &SceneTreeTimer::set_time_left);
	ClassDB::bind_method(D_METHOD("get_time_left"), &SceneTreeTimer::get_time_left);
	ADD_SIGNAL(MethodInfo("timeout"));
}

void SceneTreeTimer::set_time_left(double p_time) {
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

Ref<SceneTreeTimer> SceneTree::create_timer(double p_delay_sec, bool p_process_always, bool p_process_in_physics, bool p_ignore_time_scale) {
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

// create_tween, remove_tween and get_processed_tweens come with the tween class.

void SceneTree::step_timers(double p_delta, bool p_physics) {
	MutexLock lock(tree_lock);
	List<Ref<SceneTreeTimer>>::Element *L = timer_list.back();
	List<Ref<SceneTreeTimer>>::Element *E = timer_list.front();
	while (E) {
		List<Ref<SceneTreeTimer>>::Element *N = E->next();
		Ref<SceneTreeTimer> timer = E->get();
		if ((!paused || timer->is_process_always()) && timer->is_process_in_physics() == p_physics) {
			double time_left = MAX(timer->get_time_left_raw(), 0.0) - p_delta;
			timer->set_time_left(time_left);
			if (time_left <= 0.0) {
				static const StringName timeout_name("timeout", true);
				timer->emit_signal(timeout_name);
				timer_list.erase(E);
			}
		}
		if (E == L) {
			break;
		}
		E = N;
	}
}

void SceneTree::step_tweens(double p_delta, bool p_physics) {
}

void SceneTree::_release_timers_and_tweens() {
	MutexLock lock(tree_lock);
	for (Ref<SceneTreeTimer> &timer : timer_list) {
		timer->release_connections();
	}
	timer_list.clear();
	tween_list.clear();
}
