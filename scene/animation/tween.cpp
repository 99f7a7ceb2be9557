#include "scene/animation/tween.h"

#include "core/object/class_db_binding.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

static const char *TWEEN_INVALID_MSG = "Tween invalid. Either finished or created outside scene tree.";
static const char *TWEEN_STARTED_MSG = "Can't append to a Tween that has started. Use stop() first.";

/* Tweener */

void Tweener::set_tween(const Ref<Tween> &p_tween) {
	tween_id = p_tween->get_instance_id();
}

void Tweener::start() {
	elapsed_time = 0;
	finished = false;
}

void Tweener::_finish() {
	finished = true;
	static const StringName finished_name("finished", true);
	emit_signal(finished_name);
}

Ref<Tween> Tweener::_get_tween() {
	return Ref<Tween>(Object::cast_to<Tween>(ObjectDB::get_instance(tween_id)));
}

void Tweener::_bind_methods() {
	ADD_SIGNAL(MethodInfo("finished"));
}

/* Tween */

Tween::Tween() {
	ERR_PRINT("Tween can't be created directly. Use create_tween() method.");
}

Tween::Tween(SceneTree *p_parent_tree) {
	if (p_parent_tree) {
		parent_tree_id = p_parent_tree->get_instance_id();
	}
	valid = true;
}

Ref<IntervalTweener> Tween::tween_interval(double p_time) {
	ERR_FAIL_COND_V_MSG(!valid, nullptr, TWEEN_INVALID_MSG);
	ERR_FAIL_COND_V_MSG(started, nullptr, TWEEN_STARTED_MSG);

	Ref<IntervalTweener> tweener;
	tweener.instantiate(p_time);
	append(tweener);
	return tweener;
}

Ref<CallbackTweener> Tween::tween_callback(const Callable &p_callback) {
	ERR_FAIL_COND_V_MSG(!valid, nullptr, TWEEN_INVALID_MSG);
	ERR_FAIL_COND_V_MSG(started, nullptr, TWEEN_STARTED_MSG);

	Ref<CallbackTweener> tweener;
	tweener.instantiate(p_callback);
	append(tweener);
	return tweener;
}

Ref<SubtweenTweener> Tween::tween_subtween(const Ref<Tween> &p_subtween) {
	ERR_FAIL_COND_V_MSG(!valid, nullptr, TWEEN_INVALID_MSG);
	ERR_FAIL_COND_V_MSG(started, nullptr, TWEEN_STARTED_MSG);
	if (p_subtween.is_null()) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_subtween\" is null.");
		return nullptr;
	}

	Ref<SubtweenTweener> tweener;
	tweener.instantiate(p_subtween);
	// From now on only this tween advances the sub-tween.
	SceneTree *sub_tree = Object::cast_to<SceneTree>(ObjectDB::get_instance(p_subtween->parent_tree_id));
	if (sub_tree) {
		sub_tree->remove_tween(p_subtween);
	}
	subtweens.push_back(p_subtween);
	append(tweener);
	return tweener;
}

void Tween::append(const Ref<Tweener> &p_tweener) {
	p_tweener->set_tween(this);

	if (parallel_enabled) {
		current_step = MAX(current_step, 0);
	} else {
		current_step++;
	}
	parallel_enabled = default_parallel;

	tweeners.resize(current_step + 1);
	tweeners[current_step].push_back(p_tweener);
}

void Tween::stop() {
	started = false;
	running = false;
	dead = false;
	total_time = 0;
}

void Tween::pause() {
	running = false;
}

void Tween::play() {
	ERR_FAIL_COND_MSG(!valid, TWEEN_INVALID_MSG);
	ERR_FAIL_COND_MSG(dead, "Can't play finished Tween, use stop() first to reset its state.");
	running = true;
}

void Tween::kill() {
	running = false;
	dead = true;
	valid = false;
	for (Ref<Tween> &subtween : subtweens) {
		subtween->kill();
	}
}

void Tween::clear() {
	valid = false;
	tweeners.clear();
}

Ref<Tween> Tween::bind_node(const Node *p_node) {
	if (p_node == nullptr) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_node\" is null.");
		return this;
	}
	bound_node = p_node->get_instance_id();
	is_bound = true;
	return this;
}

Ref<Tween> Tween::set_process_mode(TweenProcessMode p_mode) {
	process_mode = p_mode;
	return this;
}

Ref<Tween> Tween::set_pause_mode(TweenPauseMode p_mode) {
	pause_mode = p_mode;
	return this;
}

Ref<Tween> Tween::set_ignore_time_scale(bool p_ignore) {
	ignore_time_scale = p_ignore;
	return this;
}

Ref<Tween> Tween::set_parallel(bool p_parallel) {
	default_parallel = p_parallel;
	parallel_enabled = p_parallel;
	return this;
}

Ref<Tween> Tween::set_loops(int p_loops) {
	loops = p_loops;
	return this;
}

int Tween::get_loops_left() const {
	if (loops <= 0) {
		return -1;
	}
	return loops - loops_done;
}

Ref<Tween> Tween::set_speed_scale(float p_speed) {
	speed_scale = p_speed;
	return this;
}

Ref<Tween> Tween::parallel() {
	parallel_enabled = true;
	return this;
}

Ref<Tween> Tween::chain() {
	parallel_enabled = false;
	return this;
}

void Tween::_start_tweeners() {
	if (tweeners.is_empty()) {
		dead = true;
		ERR_FAIL_MSG("Tween without commands, aborting.");
	}
	for (Ref<Tweener> &tweener : tweeners[current_step]) {
		tweener->start();
	}
}

String Tween::_get_label() const {
	if (is_bound) {
		const Node *node = Object::cast_to<Node>(ObjectDB::get_instance(bound_node));
		if (node) {
			const String where = node->is_inside_tree() ? String(node->get_path()) : String(node->get_name());
			return vformat("Tween (bound to %s)", where);
		}
	}
	return const_cast<Tween *>(this)->to_string();
}

String Tween::_class_to_string() const {
	String ret = RefCounted::_class_to_string();
	const Node *node = Object::cast_to<Node>(ObjectDB::get_instance(bound_node));
	if (is_bound && node) {
		ret += vformat(" (bound to %s)", node->get_name());
	}
	return ret;
}

bool Tween::custom_step(double p_delta) {
	ERR_FAIL_COND_V_MSG(in_step, true, "Can't call custom_step() during another Tween step.");

	const bool r = running;
	running = true;
	const bool ret = step(p_delta);
	running = running && r;
	return ret;
}

bool Tween::step(double p_delta) {
	if (dead) {
		return false;
	}

	if (is_bound) {
		const Node *node = Object::cast_to<Node>(ObjectDB::get_instance(bound_node));
		if (!node) {
			return false;
		}
		if (!node->is_inside_tree()) {
			return true;
		}
	}

	if (!running) {
		return true;
	}
	in_step = true;

	if (!started) {
		if (tweeners.is_empty()) {
			in_step = false;
			ERR_FAIL_V_MSG(false, _get_label() + ": started with no Tweeners.");
		}
		current_step = 0;
		loops_done = 0;
		total_time = 0;
		_start_tweeners();
		started = true;
	}

	if (tweeners.is_empty()) {
		// Cleared after it started: nothing is left to run.
		in_step = false;
		return false;
	}

	double rem_delta = p_delta * speed_scale;
	total_time += rem_delta;

	// An endless tween whose groups take no time would loop here forever:
	// counts the groups finished in a row without consuming time.
	uint32_t groups_without_time = 0;
	bool stalled = false;

	while (running && rem_delta > 0) {
		if (current_step < 0 || current_step >= (int32_t)tweeners.size()) {
			// The groups changed under a handler (cleared, or stepped from inside a step).
			break;
		}
		double step_delta = rem_delta;
		bool step_active = false;

		// Tweeners may run user code that changes this tween: walk a copy of the group.
		const List<Ref<Tweener>> group = tweeners[current_step];
		for (const Ref<Tweener> &tweener : group) {
			double temp_delta = rem_delta;
			step_active = tweener->step(temp_delta) || step_active;
			step_delta = MIN(temp_delta, step_delta);
		}
		if (step_delta < rem_delta) {
			groups_without_time = 0;
		} else if (!step_active) {
			groups_without_time++;
		}

		rem_delta = step_delta;

		if (!step_active) {
			static const StringName step_finished_name("step_finished", true);
			static const StringName loop_finished_name("loop_finished", true);
			static const StringName finished_name("finished", true);
			emit_signal(step_finished_name, current_step);
			current_step++;

			if (current_step == (int32_t)tweeners.size()) {
				loops_done++;
				if (loops_done == loops) {
					running = false;
					dead = true;
					emit_signal(finished_name);
					break;
				}
				emit_signal(loop_finished_name, loops_done);
				current_step = 0;
				const bool endless = loops <= 0 || loops_done > loops;
				stalled = endless && groups_without_time >= tweeners.size();
			}
			if (tweeners.is_empty()) {
				// Cleared by a signal handler.
				break;
			}
			_start_tweeners();
			if (stalled) {
				// The next loop is ready; it runs at the next step.
				in_step = false;
				ERR_FAIL_V_MSG(true, "Infinite loop detected: an endless Tween whose steps take no time. Give it a step that takes time, or a finite number of loops.");
			}
		}
		if (!running) {
			break;
		}
	}

	in_step = false;
	return true;
}

bool Tween::can_process(bool p_tree_paused) const {
	if (is_bound && pause_mode == TWEEN_PAUSE_BOUND) {
		const Node *node = Object::cast_to<Node>(ObjectDB::get_instance(bound_node));
		if (node) {
			return node->is_inside_tree() && node->can_process();
		}
	}
	return !p_tree_paused || pause_mode == TWEEN_PAUSE_PROCESS;
}

void Tween::_bind_methods() {
	ClassDB::bind_method(D_METHOD("tween_interval", "time"), &Tween::tween_interval);
	ClassDB::bind_method(D_METHOD("tween_callback", "callback"), &Tween::tween_callback);
	ClassDB::bind_method(D_METHOD("tween_subtween", "subtween"), &Tween::tween_subtween);

	ClassDB::bind_method(D_METHOD("custom_step", "delta"), &Tween::custom_step);
	ClassDB::bind_method(D_METHOD("stop"), &Tween::stop);
	ClassDB::bind_method(D_METHOD("pause"), &Tween::pause);
	ClassDB::bind_method(D_METHOD("play"), &Tween::play);
	ClassDB::bind_method(D_METHOD("kill"), &Tween::kill);
	ClassDB::bind_method(D_METHOD("get_total_elapsed_time"), &Tween::get_total_elapsed_time);

	ClassDB::bind_method(D_METHOD("is_running"), &Tween::is_running);
	ClassDB::bind_method(D_METHOD("is_valid"), &Tween::is_valid);
	ClassDB::bind_method(D_METHOD("bind_node", "node"), &Tween::bind_node);
	ClassDB::bind_method(D_METHOD("set_process_mode", "mode"), &Tween::set_process_mode);
	ClassDB::bind_method(D_METHOD("set_pause_mode", "mode"), &Tween::set_pause_mode);
	ClassDB::bind_method(D_METHOD("set_ignore_time_scale", "ignore"), &Tween::set_ignore_time_scale, DEFVAL(true));

	ClassDB::bind_method(D_METHOD("set_parallel", "parallel"), &Tween::set_parallel, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("set_loops", "loops"), &Tween::set_loops, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_loops_left"), &Tween::get_loops_left);
	ClassDB::bind_method(D_METHOD("set_speed_scale", "speed"), &Tween::set_speed_scale);
	ClassDB::bind_method(D_METHOD("parallel"), &Tween::parallel);
	ClassDB::bind_method(D_METHOD("chain"), &Tween::chain);

	ADD_SIGNAL(MethodInfo("step_finished", PropertyInfo(Variant::INT, "idx")));
	ADD_SIGNAL(MethodInfo("loop_finished", PropertyInfo(Variant::INT, "loop_count")));
	ADD_SIGNAL(MethodInfo("finished"));

	BIND_ENUM_CONSTANT(TWEEN_PROCESS_PHYSICS);
	BIND_ENUM_CONSTANT(TWEEN_PROCESS_IDLE);

	BIND_ENUM_CONSTANT(TWEEN_PAUSE_BOUND);
	BIND_ENUM_CONSTANT(TWEEN_PAUSE_STOP);
	BIND_ENUM_CONSTANT(TWEEN_PAUSE_PROCESS);
}

/* IntervalTweener */

IntervalTweener::IntervalTweener() {
	ERR_PRINT("IntervalTweener can't be created directly. Use the tween_interval() method in Tween.");
}

IntervalTweener::IntervalTweener(double p_time) {
	duration = p_time;
}

bool IntervalTweener::step(double &r_delta) {
	if (finished) {
		return false;
	}
	elapsed_time += r_delta;
	if (elapsed_time < duration) {
		r_delta = 0;
		return true;
	}
	r_delta = elapsed_time - duration;
	_finish();
	return false;
}

/* CallbackTweener */

CallbackTweener::CallbackTweener() {
	ERR_PRINT("CallbackTweener can't be created directly. Use the tween_callback() method in Tween.");
}

CallbackTweener::CallbackTweener(const Callable &p_callback) {
	callback = p_callback;
	Object *callback_instance = p_callback.get_object();
	if (callback_instance && callback_instance->is_ref_counted()) {
		ref_copy = Ref<RefCounted>(static_cast<RefCounted *>(callback_instance));
	}
}

Ref<CallbackTweener> CallbackTweener::set_delay(double p_delay) {
	delay = p_delay;
	return this;
}

bool CallbackTweener::step(double &r_delta) {
	if (finished) {
		return false;
	}
	if (!callback.is_valid()) {
		_finish();
		return false;
	}

	elapsed_time += r_delta;
	if (elapsed_time < delay) {
		r_delta = 0;
		return true;
	}

	Variant result;
	Callable::CallError ce;
	callback.callp(nullptr, 0, result, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_V_MSG(false, "Error calling method from CallbackTweener: " + Variant::get_callable_error_text(callback, nullptr, 0, ce) + ".");
	}

	r_delta = elapsed_time - delay;
	_finish();
	return false;
}

void CallbackTweener::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_delay", "delay"), &CallbackTweener::set_delay);
}

/* SubtweenTweener */

SubtweenTweener::SubtweenTweener() {
	ERR_PRINT("SubtweenTweener can't be created directly. Use the tween_subtween() method in Tween.");
}

SubtweenTweener::SubtweenTweener(const Ref<Tween> &p_subtween) {
	subtween = p_subtween;
}

Ref<SubtweenTweener> SubtweenTweener::set_delay(double p_delay) {
	delay = p_delay;
	return this;
}

void SubtweenTweener::start() {
	Tweener::start();
	subtween->stop();
	if (subtween->is_valid()) {
		subtween->running = true;
	} else {
		_finish();
	}
}

bool SubtweenTweener::step(double &r_delta) {
	if (finished) {
		return false;
	}
	elapsed_time += r_delta;
	if (elapsed_time < delay) {
		r_delta = 0;
		return true;
	}
	if (subtween->step(r_delta)) {
		r_delta = 0;
		return true;
	}
	r_delta = elapsed_time - delay - subtween->get_total_elapsed_time();
	_finish();
	return false;
}

void SubtweenTweener::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_delay", "delay"), &SubtweenTweener::set_delay);
}
