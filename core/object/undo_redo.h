#pragma once

// A linear history of user actions that can be undone and redone. An action is
// a named pair of operation lists: the do operations perform (and redo) it,
// the undo operations revert it. Operations are calls of callables, property
// assignments, and references: objects owned by the part of the history that
// needs them, freed when that part is dropped.
//
// Not thread-safe: one object is used from one thread at a time.

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"

class UndoRedo : public Object {
	OVCLASS(UndoRedo, Object);

public:
	enum MergeMode {
		MERGE_DISABLE,
		// Keep the first action's undo operations and the last action's do operations.
		MERGE_ENDS,
		// Keep every do and undo operation of both.
		MERGE_ALL,
	};

private:
	// Actions of the same name that start within this many milliseconds of
	// the previous one's creation or last merge are merged into it.
	static constexpr uint64_t MERGE_WINDOW_MSEC = 800;

	struct Operation {
		enum Type : int32_t {
			TYPE_METHOD,
			TYPE_PROPERTY,
			TYPE_REFERENCE,
		};

		Type type = TYPE_METHOD;
		// Keeps a reference-counted target alive as long as the operation exists.
		Ref<RefCounted> ref;
		ObjectID object;
		// The method's name (or a custom callable's text), or the property's name.
		StringName name;
		Callable callable;
		Variant value;

		// Frees the object of a reference operation: drops the held reference,
		// or deletes a plain object that still exists.
		void release_reference();
	};

	struct Action {
		String name;
		LocalVector<Operation> do_ops;
		LocalVector<Operation> undo_ops;
		uint64_t last_tick = 0;
		// The undo operations run newest first.
		bool backward_undo_ops = false;
	};

	Vector<Action> actions;
	int current_action = -1;
	bool force_keep_in_merge_ends = false;
	int action_level = 0;
	int max_steps = 0;
	MergeMode merge_mode = MERGE_DISABLE;
	bool merging = false;
	uint64_t version = 1;
	// Leading do operations of a merged action that already ran; the commit skips them.
	int merge_total = 0;
	int committing = 0;

	bool _redo(bool p_execute);
	void _process_operation_list(const LocalVector<Operation> &p_operations, uint32_t p_from, bool p_execute);
	void _drop_redo_history();
	void _drop_oldest_action();
	void _add_operation(bool p_undo, const Operation &p_operation);
	static void _reverse_operations(LocalVector<Operation> &r_operations);
	static Operation _make_method_operation(const Callable &p_callable, Object *p_object);
	static Operation _make_object_operation(Operation::Type p_type, Object *p_object);

protected:
	static void _bind_methods();

public:
	void create_action(const String &p_name, MergeMode p_mode = MERGE_DISABLE, bool p_backward_undo_ops = false);
	void commit_action(bool p_execute = true);
	bool is_committing_action() const;

	void add_do_method(const Callable &p_callable);
	void add_undo_method(const Callable &p_callable);
	void add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_do_reference(Object *p_object);
	void add_undo_reference(Object *p_object);

	void start_force_keep_in_merge_ends();
	void end_force_keep_in_merge_ends();

	bool redo();
	bool undo();

	int get_history_count();
	int get_current_action();
	String get_action_name(int p_id);
	void clear_history(bool p_increase_version = true);

	String get_current_action_name() const;
	bool has_undo() const;
	bool has_redo() const;
	uint64_t get_version() const;

	void set_max_steps(int p_max_steps);
	int get_max_steps() const;

	UndoRedo() {}
	~UndoRedo() override;
};

VARIANT_ENUM_CAST(UndoRedo::MergeMode)
