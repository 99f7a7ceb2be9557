#include "core/object/undo_redo.h"

#include "core/object/class_db_binding.h"
#include "core/os/os.h"

#include <utility>

static const StringName &_version_changed_name() {
	static const StringName name("version_changed", true);
	return name;
}

/*************************************************************************/
/*  Operations                                                           */
/*************************************************************************/

void UndoRedo::Operation::release_reference() {
	if (type != TYPE_REFERENCE) {
		return;
	}
	if (ref.is_valid()) {
		// The object goes with its last reference.
		ref.unref();
		return;
	}
	Object *obj = ObjectDB::get_instance(object);
	if (obj) {
		memdelete(obj);
	}
}

UndoRedo::Operation UndoRedo::_make_method_operation(const Callable &p_callable, Object *p_object) {
	Operation operation;
	operation.type = Operation::TYPE_METHOD;
	operation.callable = p_callable;
	operation.object = p_callable.get_object_id();
	if (RefCounted *ref_counted = Object::cast_to<RefCounted>(p_object)) {
		operation.ref = Ref<RefCounted>(ref_counted);
	}
	operation.name = p_callable.get_method();
	if (operation.name == StringName()) {
		// A custom callable has no method name: its text stands in for it.
		operation.name = StringName(String(p_callable));
	}
	return operation;
}

UndoRedo::Operation UndoRedo::_make_object_operation(Operation::Type p_type, Object *p_object) {
	Operation operation;
	operation.type = p_type;
	operation.object = p_object->get_instance_id();
	if (RefCounted *ref_counted = Object::cast_to<RefCounted>(p_object)) {
		operation.ref = Ref<RefCounted>(ref_counted);
	}
	return operation;
}

void UndoRedo::_add_operation(bool p_undo, const Operation &p_operation) {
	Action &action = actions.write[current_action + 1];
	if (p_undo) {
		action.undo_ops.push_back(p_operation);
	} else {
		action.do_ops.push_back(p_operation);
	}
}

void UndoRedo::_reverse_operations(LocalVector<Operation> &r_operations) {
	const uint32_t count = r_operations.size();
	for (uint32_t i = 0; i < count / 2; i++) {
		std::swap(r_operations[i], r_operations[count - 1 - i]);
	}
}

/*************************************************************************/
/*  Building and committing actions                                      */
/*************************************************************************/

void UndoRedo::create_action(const String &p_name, MergeMode p_mode, bool p_backward_undo_ops) {
	const uint64_t ticks = OS::get_singleton()->get_ticks_msec();
	// Operations taken out of a merged action; destroyed (and their held
	// references dropped) once the state is consistent again.
	LocalVector<Operation> dropped;

	if (action_level == 0) {
		_drop_redo_history();

		const int last = actions.size() - 1;
		if (p_mode != MERGE_DISABLE && last >= 0 && actions[last].name == p_name && actions[last].backward_undo_ops == p_backward_undo_ops && ticks < actions[last].last_tick + MERGE_WINDOW_MSEC) {
			// The last action is being extended: it counts as not done until the commit.
			current_action = actions.size() - 2;
			Action &action = actions.write[last];

			if (p_mode == MERGE_ALL) {
				merge_total = action.do_ops.size();
			} else if (p_mode == MERGE_ENDS) {
				// The new do operations replace the old ones. The old action has
				// run, so the objects its reference operations own are in use:
				// those operations stay with the action (they do nothing when
				// run) and free their objects only when the merged action is
				// dropped from the redo history.
				dropped = std::move(action.do_ops);
				action.do_ops.clear();
				for (Operation &operation : dropped) {
					if (operation.type == Operation::TYPE_REFERENCE) {
						action.do_ops.push_back(std::move(operation));
					}
				}
				merge_total = 0;
			} else {
				merge_total = 0;
			}

			action.last_tick = ticks;
			if (action.backward_undo_ops) {
				// Reversed at its commit: new undo operations append in adding order again.
				_reverse_operations(action.undo_ops);
			}
			merge_mode = p_mode;
			merging = true;
		} else {
			Action new_action;
			new_action.name = p_name;
			new_action.last_tick = ticks;
			new_action.backward_undo_ops = p_backward_undo_ops;
			actions.push_back(std::move(new_action));
			merge_mode = MERGE_DISABLE;
			merge_total = 0;
		}
	}

	action_level++;
	force_keep_in_merge_ends = false;
}

void UndoRedo::add_do_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	ObjectID object_id = p_callable.get_object_id();
	Object *object = ObjectDB::get_instance(object_id);
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);
	_add_operation(false, _make_method_operation(p_callable, object));
}

void UndoRedo::add_undo_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	// Merging the ends keeps the first action's undo operations only.
	if (!force_keep_in_merge_ends && merge_mode == MERGE_ENDS) {
		return;
	}
	ObjectID object_id = p_callable.get_object_id();
	Object *object = ObjectDB::get_instance(object_id);
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);
	_add_operation(true, _make_method_operation(p_callable, object));
}

void UndoRedo::add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	Operation operation = _make_object_operation(Operation::TYPE_PROPERTY, p_object);
	operation.name = p_property;
	operation.value = p_value;
	_add_operation(false, operation);
}

void UndoRedo::add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	if (!force_keep_in_merge_ends && merge_mode == MERGE_ENDS) {
		return;
	}
	Operation operation = _make_object_operation(Operation::TYPE_PROPERTY, p_object);
	operation.name = p_property;
	operation.value = p_value;
	_add_operation(true, operation);
}

void UndoRedo::add_do_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	_add_operation(false, _make_object_operation(Operation::TYPE_REFERENCE, p_object));
}

void UndoRedo::add_undo_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	if (!force_keep_in_merge_ends && merge_mode == MERGE_ENDS) {
		return;
	}
	_add_operation(true, _make_object_operation(Operation::TYPE_REFERENCE, p_object));
}

void UndoRedo::start_force_keep_in_merge_ends() {
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = true;
}

void UndoRedo::end_force_keep_in_merge_ends() {
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = false;
}

void UndoRedo::commit_action(bool p_execute) {
	ERR_FAIL_COND(action_level <= 0);
	action_level--;
	if (action_level > 0) {
		return; // The commit of a nested action: the outermost one runs it.
	}

	if (merging) {
		// The commit's redo counts the version up again: a merge leaves it unchanged.
		version--;
		merging = false;
	}

	Action &action = actions.write[actions.size() - 1];
	if (action.backward_undo_ops) {
		_reverse_operations(action.undo_ops);
	}

	committing++;
	_redo(p_execute);
	committing--;

	if (max_steps > 0) {
		while (actions.size() > max_steps) {
			_drop_oldest_action();
		}
	}
}

bool UndoRedo::is_committing_action() const {
	return committing > 0;
}

/*************************************************************************/
/*  Undo and redo                                                        */
/*************************************************************************/

void UndoRedo::_process_operation_list(const LocalVector<Operation> &p_operations, uint32_t p_from, bool p_execute) {
	// The operations may call back into this object and change its history:
	// run from a copy of the list.
	LocalVector<Operation> operations;
	if (p_from < p_operations.size()) {
		operations.reserve(p_operations.size() - p_from);
		for (uint32_t i = p_from; i < p_operations.size(); i++) {
			operations.push_back(p_operations[i]);
		}
	}

	for (const Operation &operation : operations) {
		Object *obj = ObjectDB::get_instance(operation.object);
		if (!obj) {
			continue; // Freed meanwhile, or the operation names no object.
		}

		switch (operation.type) {
			case Operation::TYPE_METHOD: {
				if (!p_execute) {
					break;
				}
				Callable::CallError ce;
				Variant ret;
				operation.callable.callp(nullptr, 0, ret, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					ERR_PRINT(vformat("Error calling UndoRedo method operation '%s': %s.", String(operation.name), Variant::get_call_error_text(obj, operation.name, nullptr, 0, ce)));
				}
			} break;
			case Operation::TYPE_PROPERTY: {
				if (p_execute) {
					obj->set(operation.name, operation.value);
				}
			} break;
			case Operation::TYPE_REFERENCE: {
			} break;
		}
	}
}

bool UndoRedo::_redo(bool p_execute) {
	ERR_FAIL_COND_V(action_level > 0, false);
	if ((current_action + 1) >= actions.size()) {
		return false; // Nothing to redo.
	}

	current_action++;
	const LocalVector<Operation> &do_ops = actions[current_action].do_ops;
	// The do operations that a merged action had before the merge already ran.
	uint32_t from = 0;
	while (merge_total > 0 && from < do_ops.size()) {
		from++;
		merge_total--;
	}
	_process_operation_list(do_ops, from, p_execute);

	version++;
	emit_signal(_version_changed_name());
	return true;
}

bool UndoRedo::redo() {
	return _redo(true);
}

bool UndoRedo::undo() {
	ERR_FAIL_COND_V(action_level > 0, false);
	if (current_action < 0) {
		return false; // Nothing to undo.
	}
	_process_operation_list(actions[current_action].undo_ops, 0, true);
	current_action--;
	version--;
	emit_signal(_version_changed_name());
	return true;
}

/*************************************************************************/
/*  History                                                              */
/*************************************************************************/

void UndoRedo::_drop_redo_history() {
	if (current_action == actions.size() - 1) {
		return;
	}
	// Objects owned by the do operations of actions that are no longer done
	// are not in use: they go with the actions.
	for (int i = current_action + 1; i < actions.size(); i++) {
		for (Operation &operation : actions.write[i].do_ops) {
			operation.release_reference();
		}
	}
	actions.resize(current_action + 1);
}

void UndoRedo::_drop_oldest_action() {
	_drop_redo_history();
	if (actions.is_empty()) {
		return;
	}
	// The oldest action can no longer be undone: the objects kept to undo it go.
	for (Operation &operation : actions.write[0].undo_ops) {
		operation.release_reference();
	}
	actions.remove_at(0);
	if (current_action >= 0) {
		current_action--;
	}
}

void UndoRedo::clear_history(bool p_increase_version) {
	ERR_FAIL_COND(action_level > 0);
	_drop_redo_history();
	while (actions.size()) {
		_drop_oldest_action();
	}
	if (p_increase_version) {
		version++;
		emit_signal(_version_changed_name());
	}
}

int UndoRedo::get_history_count() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return actions.size();
}

int UndoRedo::get_current_action() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return current_action;
}

String UndoRedo::get_action_name(int p_id) {
	ERR_FAIL_INDEX_V(p_id, actions.size(), "");
	return actions[p_id].name;
}

String UndoRedo::get_current_action_name() const {
	ERR_FAIL_COND_V(action_level > 0, "");
	if (current_action < 0) {
		return "";
	}
	return actions[current_action].name;
}

bool UndoRedo::has_undo() const {
	return current_action >= 0;
}

bool UndoRedo::has_redo() const {
	return (current_action + 1) < actions.size();
}

uint64_t UndoRedo::get_version() const {
	return version;
}

void UndoRedo::set_max_steps(int p_max_steps) {
	max_steps = p_max_steps;
}

int UndoRedo::get_max_steps() const {
	return max_steps;
}

/*************************************************************************/
/*  Bindings and lifetime                                                */
/*************************************************************************/

void UndoRedo::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_action", "name", "merge_mode", "backward_undo_ops"), &UndoRedo::create_action, DEFVAL(MERGE_DISABLE), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("commit_action", "execute"), &UndoRedo::commit_action, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_committing_action"), &UndoRedo::is_committing_action);

	ClassDB::bind_method(D_METHOD("add_do_method", "callable"), &UndoRedo::add_do_method);
	ClassDB::bind_method(D_METHOD("add_undo_method", "callable"), &UndoRedo::add_undo_method);
	ClassDB::bind_method(D_METHOD("add_do_property", "object", "property", "value"), &UndoRedo::add_do_property);
	ClassDB::bind_method(D_METHOD("add_undo_property", "object", "property", "value"), &UndoRedo::add_undo_property);
	ClassDB::bind_method(D_METHOD("add_do_reference", "object"), &UndoRedo::add_do_reference);
	ClassDB::bind_method(D_METHOD("add_undo_reference", "object"), &UndoRedo::add_undo_reference);

	ClassDB::bind_method(D_METHOD("start_force_keep_in_merge_ends"), &UndoRedo::start_force_keep_in_merge_ends);
	ClassDB::bind_method(D_METHOD("end_force_keep_in_merge_ends"), &UndoRedo::end_force_keep_in_merge_ends);

	ClassDB::bind_method(D_METHOD("get_history_count"), &UndoRedo::get_history_count);
	ClassDB::bind_method(D_METHOD("get_current_action"), &UndoRedo::get_current_action);
	ClassDB::bind_method(D_METHOD("get_action_name", "id"), &UndoRedo::get_action_name);
	ClassDB::bind_method(D_METHOD("clear_history", "increase_version"), &UndoRedo::clear_history, DEFVAL(true));

	ClassDB::bind_method(D_METHOD("get_current_action_name"), &UndoRedo::get_current_action_name);
	ClassDB::bind_method(D_METHOD("has_undo"), &UndoRedo::has_undo);
	ClassDB::bind_method(D_METHOD("has_redo"), &UndoRedo::has_redo);
	ClassDB::bind_method(D_METHOD("get_version"), &UndoRedo::get_version);
	ClassDB::bind_method(D_METHOD("set_max_steps", "max_steps"), &UndoRedo::set_max_steps);
	ClassDB::bind_method(D_METHOD("get_max_steps"), &UndoRedo::get_max_steps);
	ClassDB::bind_method(D_METHOD("redo"), &UndoRedo::redo);
	ClassDB::bind_method(D_METHOD("undo"), &UndoRedo::undo);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_steps", PROPERTY_HINT_RANGE, "0,50,1,or_greater"), "set_max_steps", "get_max_steps");

	ADD_SIGNAL(MethodInfo("version_changed"));

	BIND_ENUM_CONSTANT(MERGE_DISABLE);
	BIND_ENUM_CONSTANT(MERGE_ENDS);
	BIND_ENUM_CONSTANT(MERGE_ALL);
}

UndoRedo::~UndoRedo() {
	// Releases every reference the history holds, and tells observers once more.
	clear_history(true);
}
