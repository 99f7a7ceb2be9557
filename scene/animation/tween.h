#pragma once

// Tweens: reference-counted objects that run groups of tweeners one after
// another, stepped by the scene tree that made them (or by hand). What exists
// so far: the tween's state, building with interval, callback and sub-tween
// tweeners, the flow operations, stepping and the tree's hooks. Property and
// method tweeners, transitions, easing and value interpolation do not exist yet.

#include "core/object/ref_counted.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/callable.h"

class Node;
class SceneTree;
class Tween;

// One unit of work in a tween's step group.
class Tweener : public RefCounted {
	OVCLASS(Tweener, RefCounted);

protected:
	ObjectID tween_id;
	double elapsed_time = 0;
	bool finished = false;

	static void _bind_methods();
	void _finish();
	Ref<Tween> _get_tween();

public:
	// Called once, when the tweener is appended to a tween.
	virtual void set_tween(const Ref<Tween> &p_tween);
	// Called when the tweener's group begins, on every loop and after every restart.
	virtual void start();
	// True while active; on return r_delta holds the time the tweener did not consume.
	virtual bool step(double &r_delta) = 0;
};

class Tween : public RefCounted {
	OVCLASS(Tween, RefCounted);

	friend class SubtweenTweener;
	friend class SceneTree;

public:
	enum TweenProcessMode : int32_t {
		TWEEN_PROCESS_PHYSICS,
		TWEEN_PROCESS_IDLE,
	};

	enum TweenPauseMode : int32_t {
		TWEEN_PAUSE_BOUND,
		TWEEN_PAUSE_STOP,
		TWEEN_PAUSE_PROCESS,
	};

private:
	TweenProcessMode process_mode = TWEEN_PROCESS_IDLE;
	TweenPauseMode pause_mode = TWEEN_PAUSE_BOUND;
	ObjectID bound_node;
	// The tree that made the tween, looked up when used: a script may keep the
	// tween after the tree is gone.
	ObjectID parent_tree_id;
	LocalVector<List<Ref<Tweener>>> tweeners;
	LocalVector<Ref<Tween>> subtweens;
	double total_time = 0;
	int32_t current_step = -1;
	int32_t loops = 1;
	int32_t loops_done = 0;
	float speed_scale = 1;
	bool ignore_time_scale = false;
	bool is_bound = false;
	bool started = false;
	bool running = true;
	bool in_step = false;
	bool dead = false;
	bool valid = false;
	bool default_parallel = false;
	bool parallel_enabled = false;
	// Set while the parent tree's list holds the tween; cleared when the tree
	// drops it or it becomes a sub-tween, so that a walk in progress skips it.
	bool processed_by_tree = false;

	void _start_tweeners();
	String _get_label() const;

protected:
	static void _bind_methods();

public:
	// The object's text form, followed by " (bound to <name>)" while the bound node lives.
	String _class_to_string() const override;

	Ref<class IntervalTweener> tween_interval(double p_time);
	Ref<class CallbackTweener> tween_callback(const Callable &p_callback);
	Ref<class SubtweenTweener> tween_subtween(const Ref<Tween> &p_subtween);
	void append(const Ref<Tweener> &p_tweener);

	bool custom_step(double p_delta);
	void stop();
	void pause();
	void play();
	void kill();

	bool is_running() const { return running; }
	bool is_valid() const { return valid; }
	// Stops the tween and drops its step groups (the sub-tweens stay); used by the tree.
	void clear();

	Ref<Tween> bind_node(const Node *p_node);
	Ref<Tween> set_process_mode(TweenProcessMode p_mode);
	TweenProcessMode get_process_mode() const { return process_mode; }
	Ref<Tween> set_pause_mode(TweenPauseMode p_mode);
	TweenPauseMode get_pause_mode() const { return pause_mode; }
	Ref<Tween> set_ignore_time_scale(bool p_ignore = true);
	bool is_ignoring_time_scale() const { return ignore_time_scale; }

	Ref<Tween> set_parallel(bool p_parallel = true);
	Ref<Tween> set_loops(int p_loops = 0);
	int get_loops_left() const;
	Ref<Tween> set_speed_scale(float p_speed);
	Ref<Tween> parallel();
	Ref<Tween> chain();

	double get_total_elapsed_time() const { return total_time; }

	// For the tree: advances by p_delta; false when the tree is to drop the tween.
	bool step(double p_delta);
	// Whether the tree may step the tween now, given its pause state.
	bool can_process(bool p_tree_paused) const;

	// A tween made by a script directly: invalid, never processed.
	Tween();
	// The working constructor: a tween processed by p_parent_tree.
	explicit Tween(SceneTree *p_parent_tree);
};

VARIANT_ENUM_CAST(Tween::TweenProcessMode);
VARIANT_ENUM_CAST(Tween::TweenPauseMode);

// Waits for a time.
class IntervalTweener : public Tweener {
	OVCLASS(IntervalTweener, Tweener);

	double duration = 0;

public:
	bool step(double &r_delta) override;

	IntervalTweener();
	explicit IntervalTweener(double p_time);
};

// Calls a callable once, after an optional delay.
class CallbackTweener : public Tweener {
	OVCLASS(CallbackTweener, Tweener);

	Callable callback;
	double delay = 0;
	Ref<RefCounted> ref_copy; // Keeps a counted callback object alive.

protected:
	static void _bind_methods();

public:
	Ref<CallbackTweener> set_delay(double p_delay);
	bool step(double &r_delta) override;

	CallbackTweener();
	explicit CallbackTweener(const Callable &p_callback);
};

// Runs another tween to its end.
class SubtweenTweener : public Tweener {
	OVCLASS(SubtweenTweener, Tweener);

	Ref<Tween> subtween;
	double delay = 0;

protected:
	static void _bind_methods();

public:
	Ref<SubtweenTweener> set_delay(double p_delay);
	void start() override;
	bool step(double &r_delta) override;

	SubtweenTweener();
	explicit SubtweenTweener(const Ref<Tween> &p_subtween);
};
