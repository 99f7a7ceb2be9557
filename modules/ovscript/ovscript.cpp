#include "modules/ovscript/ovscript.h"

#include "core/config/engine.h"
#include "core/debugger/engine_debugger.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/rb_set.h"
#include "modules/ovscript/ovscript_analyzer.h"
#include "modules/ovscript/ovscript_cache.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_parser.h"

// The function states and the remote-call callable are built beside the
// script class; until their files are part of the build, suspended states
// are only unlinked and static functions are plain method callables.
#include "modules/ovscript/ovscript_function_state.h"
#include "modules/ovscript/ovscript_rpc_callable.h"

/* OVScriptNativeClass */

bool OVScriptNativeClass::_get(const StringName &p_name, Variant &r_ret) const {
	bool found = false;
	const int64_t constant = ClassDB::get_integer_constant(name, p_name, &found);
	if (found) {
		r_ret = constant;
		return true;
	}
	MethodBind *method = ClassDB::get_method(name, p_name);
	if (method && method->is_static()) {
		r_ret = Callable(const_cast<OVScriptNativeClass *>(this), p_name);
		return true;
	}
	return false;
}

void OVScriptNativeClass::_bind_methods() {
	ClassDB::bind_method(D_METHOD("new"), &OVScriptNativeClass::_new);
}

Variant OVScriptNativeClass::_new() {
	Object *o = instantiate();
	ERR_FAIL_NULL_V_MSG(o, Variant(), "Class type: '" + String(name) + "' is not instantiable.");
	// A counted object lives as long as the values that refer to it.
	return Variant(o);
}

Object *OVScriptNativeClass::instantiate() {
	return ClassDB::instantiate(name);
}

Variant OVScriptNativeClass::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	static const StringName new_name = "new";
	if (p_method == new_name) {
		return RefCounted::callp(p_method, p_args, p_argcount, r_error);
	}
	MethodBind *method = ClassDB::get_method(name, p_method);
	if (method && method->is_static()) {
		return method->call(nullptr, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

OVScriptNativeClass::OVScriptNativeClass(const StringName &p_name) {
	name = p_name;
}

/* OVScript */

String OVScript::get_source_path() const {
	if (!source_path_set && !get_path().is_empty()) {
		return get_path();
	}
	return source_path;
}

Error OVScript::load_source_code(const String &p_path) {
	if (p_path.is_empty() || p_path.begins_with("ovscript://") || ResourceLoader::get_resource_type(p_path.get_slice("::", 0)) == "PackedScene") {
		return OK;
	}
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err) {
		const String name = (err >= 0 && err < ERR_MAX) ? String(error_texts[err]) : String("(invalid error code)");
		ERR_FAIL_COND_V_MSG(err, err, "Attempt to open script '" + p_path + "' resulted in error '" + name + "'.");
	}
	const uint64_t len = f->get_length();
	Vector<uint8_t> buffer;
	buffer.resize(len + 1);
	uint8_t *w = buffer.ptrw();
	const uint64_t r = f->get_buffer(w, len);
	ERR_FAIL_COND_V(r != len, ERR_CANT_OPEN);
	w[len] = 0;
	String s;
	ERR_FAIL_COND_V_MSG(s.append_utf8((const char *)w, len) != OK, ERR_INVALID_DATA, "Script '" + p_path + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
	source = s;
	source_path = p_path;
	source_path_set = true;
	return OK;
}

void OVScript::set_token_stream(const Vector<uint8_t> &p_tokens) {
	token_stream = p_tokens;
}

String OVScript::canonical_source_path(const String &p_path) {
	if (p_path.get_extension() == "ovc") {
		return p_path.get_basename() + ".ov";
	}
	return p_path;
}

OVScript *OVScript::find_inner_class(const String &p_qualified_name) {
	const String first = p_qualified_name.get_slice("::", 0);
	Vector<String> names;
	OVScript *current = nullptr;
	if (first.is_empty() || first == String(global_name)) {
		names = p_qualified_name.split("::");
		current = this;
	} else {
		OVScript *root = this;
		while (root->outer) {
			root = root->outer;
		}
		if (p_qualified_name.begins_with(root->source_path)) {
			names = p_qualified_name.substr(root->source_path.length()).split("::");
			current = root;
		} else if (inner_classes.has(first)) {
			names = p_qualified_name.split("::");
			current = inner_classes[first].ptr();
		} else if (outer) {
			return outer->find_inner_class(p_qualified_name);
		} else {
			return nullptr;
		}
	}
	for (int i = 1; i < names.size(); i++) {
		const Ref<OVScript> *next = current->inner_classes.getptr(names[i]);
		if (!next) {
			return nullptr;
		}
		current = next->ptr();
	}
	return current;
}

bool OVScript::contains_class(const OVScript *p_script) const {
	const String f = p_script->qualified_name;
	if (qualified_name.is_empty() && f.get_slice("::", 0).is_empty()) {
		return p_script == this;
	}
	if (f.begins_with(qualified_name)) {
		return const_cast<OVScript *>(this)->find_inner_class(f.substr(qualified_name.length())) == p_script;
	}
	return false;
}

const OVScriptDataType &OVScript::get_member_type(const StringName &p_member) const {
	return member_indices[p_member].data_type;
}

void OVScript::init_static_defaults() {
	for (const KeyValue<StringName, MemberInfo> &E : static_indices) {
		const OVScriptDataType &type = E.value.data_type;
		if (type.kind != OVScriptDataType::BUILTIN_TYPE) {
			continue;
		}
		ERR_CONTINUE(E.value.index < 0 || E.value.index >= static_values.size());
		static_values.write[E.value.index] = _get_default_variant_for_data_type(type);
	}
}

void OVScript::cancel_suspended_states() {
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (!language) {
		return;
	}
	// Each state is held while its connections go, so that its saved values
	// are released even when a connection was its last holder; that release
	// may free objects, so it happens after the lock is let go.
	LocalVector<Ref<OVScriptFunctionState>> cancelled;
	{
		MutexLock lock(language->mutex);
		while (SelfList<OVScriptFunctionState> *element = suspended_states.first()) {
			// Unlinked first: the state no longer resumes from here on.
			suspended_states.remove(element);
			Ref<OVScriptFunctionState> state(element->self());
			if (state.is_valid()) { // Null when it is being destroyed elsewhere.
				cancelled.push_back(state);
			}
		}
	}
	for (const Ref<OVScriptFunctionState> &state : cancelled) {
		state->disconnect_all();
		state->release_stack();
	}
}

void OVScript::clear() {
	if (clearing) {
		return;
	}
	clearing = true;
	_clear_updatable_pointers();
	RBSet<OVScriptFunction *> functions_to_delete;
	for (const KeyValue<StringName, OVScriptFunction *> &E : functions) {
		functions_to_delete.insert(E.value);
	}
	functions.clear();
	init_function = nullptr;
	for (KeyValue<StringName, MemberInfo> &E : member_indices) {
		E.value.data_type.script_class_ref = Ref<Script>();
	}
	member_indices.clear();
	static_values.clear();
	static_indices.clear();
	OVScriptFunction *generated[3] = { implicit_initializer, implicit_ready, static_initializer };
	for (OVScriptFunction *function : generated) {
		if (function) {
			functions_to_delete.insert(function);
		}
	}
	implicit_initializer = nullptr;
	implicit_ready = nullptr;
	static_initializer = nullptr;
	release_inner_classes();
	for (OVScriptFunction *function : functions_to_delete) {
		memdelete(function);
	}
	clearing = false;
}

bool OVScript::_get(const StringName &p_name, Variant &r_ret) const {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language && p_name == language->hook_names._script_source) {
		r_ret = get_source_code();
		return true;
	}
	for (const OVScript *current = this; current; current = current->base.ptr()) {
		if (const Variant *constant = current->constants.getptr(p_name)) {
			r_ret = *constant;
			return true;
		}
		if (const MemberInfo *member = current->static_indices.getptr(p_name)) {
			if (current->valid && member->getter != StringName()) {
				Callable::CallError call_error;
				const Variant value = const_cast<OVScript *>(this)->callp(member->getter, nullptr, 0, call_error);
				r_ret = call_error.error == Callable::CallError::CALL_OK ? value : Variant();
			} else {
				ERR_FAIL_INDEX_V(member->index, current->static_values.size(), false);
				r_ret = current->static_values[member->index];
			}
			return true;
		}
		if (current->valid) {
			OVScriptFunction *const *function = current->functions.getptr(p_name);
			if (function && (*function)->is_static()) {
				if (current->rpc_config.has(p_name)) {
					r_ret = Callable(memnew(OVScriptRPCCallable(const_cast<OVScript *>(current), p_name)));
					return true;
				}
				r_ret = Callable(const_cast<OVScript *>(current), p_name);
				return true;
			}
		}
		if (const Ref<OVScript> *inner = current->inner_classes.getptr(p_name)) {
			r_ret = Variant(inner->ptr());
			return true;
		}
	}
	return false;
}

bool OVScript::_set(const StringName &p_name, const Variant &p_value) {
	const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language && p_name == language->hook_names._script_source) {
		set_source_code(p_value);
		// A source that does not compile is a failed assignment, not a silent one.
		return reload(true) == OK;
	}
	for (OVScript *current = this; current; current = current->base.ptr()) {
		const MemberInfo *member = current->static_indices.getptr(p_name);
		if (!member) {
			continue;
		}
		Variant candidate = p_value;
		if (!member->data_type.accepts(candidate)) {
			Callable::CallError call_error;
			const Variant *args[1] = { &p_value };
			Variant::construct(member->data_type.variant_type, candidate, args, 1, call_error);
			if (call_error.error != Callable::CallError::CALL_OK || !member->data_type.accepts(candidate)) {
				return false;
			}
		}
		if (current->valid && member->setter != StringName()) {
			Callable::CallError call_error;
			const Variant *args[1] = { &candidate };
			callp(member->setter, args, 1, call_error);
			return call_error.error == Callable::CallError::CALL_OK;
		}
		ERR_FAIL_INDEX_V(member->index, current->static_values.size(), false);
		current->static_values.write[member->index] = candidate;
		return true;
	}
	return false;
}

void OVScript::_get_property_list(List<PropertyInfo> *p_properties) const {
	p_properties->push_back(PropertyInfo(Variant::STRING, "script/source", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	Vector<const OVScript *> chain;
	for (const OVScript *current = this; current; current = current->base.ptr()) {
		chain.push_back(current);
	}
	for (int i = chain.size() - 1; i >= 0; i--) {
		const OVScript *current = chain[i];
		Vector<const PropertyInfo *> ordered;
		ordered.resize(current->static_values.size());
		for (const KeyValue<StringName, MemberInfo> &E : current->static_indices) {
			if (E.value.index >= 0 && E.value.index < ordered.size()) {
				ordered.write[E.value.index] = &E.value.property_info;
			}
		}
		for (const PropertyInfo *info : ordered) {
			if (info) {
				p_properties->push_back(*info);
			}
		}
	}
}

Variant OVScript::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	for (OVScript *current = this; current; current = current->base.ptr()) {
		if (!current->valid) {
			continue;
		}
		HashMap<StringName, OVScriptFunction *>::Iterator E = current->functions.find(p_method);
		if (E) {
			ERR_FAIL_COND_V_MSG(!E->value->is_static(), Variant(), "Can't call non-static function '" + String(p_method) + "' in script.");
			return E->value->call(nullptr, p_args, p_argcount, r_error);
		}
	}
	return Script::callp(p_method, p_args, p_argcount, r_error);
}

String OVScript::get_debug_path() const {
	const String path = get_path();
	const bool built_in = path.is_empty() || path.contains("::") || path.begins_with("local://");
	if (built_in && !get_name().is_empty()) {
		return vformat("%s(%s)", get_name(), get_source_path());
	}
	return get_source_path();
}

bool OVScript::can_instantiate() const {
	return valid;
}

Ref<Script> OVScript::get_base_script() const {
	return base;
}

StringName OVScript::get_global_name() const {
	return global_name;
}

bool OVScript::inherits_script(const Ref<Script> &p_script) const {
	const Ref<OVScript> script = p_script;
	if (script.is_null()) {
		return false;
	}
	const OVScript *current = this;
	while (current) {
		if (current == script.ptr()) {
			return true;
		}
		current = current->base.ptr();
	}
	return false;
}

StringName OVScript::get_instance_base_type() const {
	if (native.is_valid()) {
		return native->get_name();
	}
	if (base.is_valid() && base->is_valid()) {
		return base->get_instance_base_type();
	}
	return StringName();
}

PlaceHolderScriptInstance * OVScript::placeholder_instance_create(Object *p_this) {
	return nullptr;
}

bool OVScript::instance_has(const Object *p_this) const {
	MutexLock lock(OVScriptLanguage::get_singleton()->mutex);
	return instance_owners.has(const_cast<Object *>(p_this));
}

bool OVScript::has_source_code() const {
	return !source.is_empty();
}

String OVScript::get_source_code() const {
	return source;
}

void OVScript::set_source_code(const String &p_code) {
	if (source == p_code) {
		return;
	}
	source = p_code;
}

namespace {

// Holds a script's reload for one thread and lets it go on every way out.
class OVScriptReloadGuard {
	OVScript *script;

public:
	explicit OVScriptReloadGuard(OVScript *p_script) :
			script(p_script) {
		script->reloading = true;
	}
	~OVScriptReloadGuard() {
		script->reloading = false;
		script->reload_owner.store(0, std::memory_order_release);
	}
};

} // namespace

Error OVScript::reload(bool p_keep_state) {
	// Thread ids start at 1 here so that 0 means "no reload running".
	const uint64_t thread_id = uint64_t(Thread::get_caller_id()) + 1;
	uint64_t running = 0;
	if (!reload_owner.compare_exchange_strong(running, thread_id, std::memory_order_acq_rel)) {
		if (running == thread_id) {
			return OK; // Already reloading further up this thread's stack.
		}
		// Waiting here could deadlock against the script cache's lock, which
		// the running reload needs again; a clear error is the safe answer.
		ERR_FAIL_V_MSG(ERR_BUSY, "Script '" + get_source_path() + "' is being reloaded on another thread.");
	}
	OVScriptReloadGuard guard(this);
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	bool has_instances = false;
	if (language) {
		MutexLock lock(language->mutex);
		has_instances = !instance_owners.is_empty();
	}
	if (has_instances && !p_keep_state) {
		ERR_FAIL_V_MSG(ERR_ALREADY_IN_USE, "Cannot reload script while instances exist.");
	}

	const String path = source_path.is_empty() ? get_path() : source_path;
	if (!path.is_empty()) {
		OVScriptCache::register_outline_script(path, Ref<OVScript>(this));
		if (OVScriptCache::has_parser(path)) {
			Error err = OK;
			Ref<OVScriptParserRef> parser_ref = OVScriptCache::get_parser(path, OVScriptParserRef::EMPTY, err);
			if (parser_ref.is_valid()) {
				const uint32_t hash = token_stream.is_empty() ? source.hash() : OVScriptCache::hash_token_buffer(token_stream);
				if (hash != parser_ref->get_source_hash()) {
					OVScriptCache::remove_parser(path);
				}
			}
		}
	}

	valid = false;
	const String error_file = source_path.is_empty() ? String("built-in") : source_path;
	const CharString error_file_utf8 = error_file.utf8();

	OVScriptParser parser;
	Error err = token_stream.is_empty() ? parser.parse(source, source_path) : parser.parse_binary_tokens(token_stream, source_path);
	if (err) {
		const OVScriptParser::ParserError &error = parser.get_errors().front()->get();
		if (EngineDebugger::is_active() && OVScriptLanguage::get_singleton()) {
			OVScriptLanguage::get_singleton()->enter_debug_parse_break(get_debug_path(), error.line, "Parser Error: " + error.message);
		}
		_err_print_error("OVScript::reload", error_file_utf8.get_data(), error.line, ("Parse Error: " + error.message).utf8().get_data(), "", false, ERROR_TYPE_SCRIPT);
		return ERR_PARSE_ERROR;
	}

	OVScriptAnalyzer analyzer(&parser);
	err = analyzer.analyze();
	if (err) {
		if (EngineDebugger::is_active() && OVScriptLanguage::get_singleton() && !parser.get_errors().is_empty()) {
			const OVScriptParser::ParserError &first = parser.get_errors().front()->get();
			OVScriptLanguage::get_singleton()->enter_debug_parse_break(get_debug_path(), first.line, "Parser Error: " + first.message);
		}
		for (const OVScriptParser::ParserError &error : parser.get_errors()) {
			_err_print_error("OVScript::reload", error_file_utf8.get_data(), error.line, ("Parse Error: " + error.message).utf8().get_data(), "", false, ERROR_TYPE_SCRIPT);
		}
		return ERR_PARSE_ERROR;
	}

	const bool can_run = ScriptServer::is_scripting_enabled() || parser.is_tool();

	OVScriptCompiler compiler;
	err = compiler.compile(&parser, this, p_keep_state);
	if (err) {
		_err_print_error("OVScript::reload", error_file_utf8.get_data(), compiler.get_error_line(), ("Compile Error: " + compiler.get_error_message()).utf8().get_data(), "", false, ERROR_TYPE_SCRIPT);
		if (can_run && EngineDebugger::is_active() && OVScriptLanguage::get_singleton()) {
			OVScriptLanguage::get_singleton()->enter_debug_parse_break(get_debug_path(), compiler.get_error_line(), "Parser Error: " + compiler.get_error_message());
		}
		return can_run ? ERR_COMPILATION_FAILED : err;
	}
	if (!can_run) {
		return OK;
	}
	err = run_static_initializers();
	return err;
}

bool OVScript::has_method(const StringName &p_method) const {
	return functions.has(p_method);
}

bool OVScript::has_static_method(const StringName &p_method) const {
	OVScriptFunction *const *function = functions.getptr(p_method);
	return function && (*function)->is_static();
}

MethodInfo OVScript::get_method_info(const StringName &p_method) const {
	OVScriptFunction *const *function = functions.getptr(p_method);
	if (!function) {
		return MethodInfo();
	}
	return (*function)->info;
}

bool OVScript::is_tool() const {
	return tool;
}

bool OVScript::is_valid() const {
	return valid;
}

bool OVScript::is_abstract() const {
	return abstract;
}

ScriptLanguage *OVScript::get_language() const {
	return OVScriptLanguage::get_singleton();
}

bool OVScript::has_script_signal(const StringName &p_signal) const {
	if (signals.has(p_signal)) {
		return true;
	}
	return base.is_valid() && base->has_script_signal(p_signal);
}

void OVScript::get_script_signal_list(List<MethodInfo> *r_signals) const {
	for (const KeyValue<StringName, MethodInfo> &E : signals) {
		r_signals->push_back(E.value);
	}
	if (base.is_valid()) {
		base->get_script_signal_list(r_signals);
	}
}

bool OVScript::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	return false;
}

void OVScript::update_exports() {
}

void OVScript::get_script_method_list(List<MethodInfo> *p_list) const {
	for (const OVScript *current = this; current; current = current->base.ptr()) {
		for (const KeyValue<StringName, OVScriptFunction *> &E : current->functions) {
			p_list->push_back(E.value->info);
		}
	}
}

void OVScript::get_script_property_list(List<PropertyInfo> *p_list) const {
	for (const OVScript *current = this; current; current = current->base.ptr()) {
		Vector<const MemberInfo *> own;
		for (const KeyValue<StringName, MemberInfo> &E : current->member_indices) {
			if (current->own_members.has(E.key)) {
				own.push_back(&E.value);
			}
		}
		// Ascending slot index.
		for (int i = 1; i < own.size(); i++) {
			for (int j = i; j > 0 && own[j - 1]->index > own[j]->index; j--) {
				SWAP(own.write[j - 1], own.write[j]);
			}
		}
		for (const MemberInfo *member : own) {
			p_list->push_back(member->property_info);
		}
	}
}

void OVScript::get_constants(HashMap<StringName, Variant> *p_constants) {
	if (!p_constants) {
		return;
	}
	for (const KeyValue<StringName, Variant> &E : constants) {
		(*p_constants)[E.key] = E.value;
	}
}

void OVScript::get_members(HashSet<StringName> *p_members) {
	if (!p_members) {
		return;
	}
	for (const StringName &member : own_members) {
		p_members->insert(member);
	}
}

Variant OVScript::get_rpc_config() const {
	return rpc_config;
}

OVScript::OVScript() :
		live_scripts_link(this) {
	// Instance ids are unsigned 64-bit numbers.
	source_path = "ovscript://" + String::num_uint64(uint64_t(get_instance_id())) + ".ov";
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language) {
		MutexLock lock(language->mutex);
		language->live_scripts.add(&live_scripts_link);
	}
}

OVScript::~OVScript() {
	if (!destroying) {
		destroying = true;
		clear();
		cancel_suspended_states();
		OVScriptLanguage *language = OVScriptLanguage::get_singleton();
		if (language) {
			MutexLock lock(language->mutex);
			// The language's finish may have unlinked every script already.
			if (live_scripts_link.in_list()) {
				language->live_scripts.remove(&live_scripts_link);
			}
		}
	}
	// Lambdas that outlive the script become invalid (reported when verbose).
	_orphan_updatable_pointers();
}

/* OVScriptLanguage */

OVScriptLanguage *OVScriptLanguage::singleton = nullptr;

void OVScriptLanguage::_add_global_entry(const StringName &p_name, const Variant &p_value) {
	const int *index = global_indices.getptr(p_name);
	if (index) {
		global_values.write[*index] = p_value;
		global_values_ptr = global_values.ptrw();
		return;
	}
	global_indices[p_name] = global_values.size();
	global_values.push_back(p_value);
	global_values_ptr = global_values.ptrw();
}

bool OVScriptLanguage::has_any_global_constant(const StringName &p_name) const {
	return named_globals.has(p_name) || global_indices.has(p_name);
}

Variant OVScriptLanguage::get_any_global_constant(const StringName &p_name) const {
	const Variant *named = named_globals.getptr(p_name);
	if (named) {
		return *named;
	}
	const int *index = global_indices.getptr(p_name);
	if (index) {
		return global_values[*index];
	}
	ERR_FAIL_V_MSG(Variant(), vformat("Could not find any global constant with name: %s.", p_name));
}

void OVScriptLanguage::add_orphaned_subclass(const String &p_qualified_name, const ObjectID &p_subclass) {
	orphaned_subclasses[p_qualified_name] = p_subclass;
}

Ref<OVScript> OVScriptLanguage::take_orphaned_subclass(const String &p_qualified_name) {
	const ObjectID *id = orphaned_subclasses.getptr(p_qualified_name);
	if (!id) {
		return Ref<OVScript>();
	}
	Object *object = ObjectDB::get_instance(*id);
	orphaned_subclasses.erase(p_qualified_name);
	return Ref<OVScript>(Object::cast_to<OVScript>(object));
}

String OVScriptLanguage::get_name() const {
	return "OVScript";
}

void OVScriptLanguage::init() {
	for (int i = 0; i < CoreConstants::get_global_constant_count(); i++) {
		_add_global_entry(CoreConstants::get_global_constant_name(i), CoreConstants::get_global_constant_value(i));
	}
	_add_global_entry("PI", 3.141592653589793);
	_add_global_entry("TAU", 6.283185307179586);
	_add_global_entry("INF", (double)INFINITY);
	_add_global_entry("NAN", (double)NAN);

	LocalVector<StringName> class_list;
	ClassDB::get_class_list(class_list);
	for (const StringName &class_name : class_list) {
		if (global_indices.has(class_name)) {
			continue;
		}
		Ref<OVScriptNativeClass> native_class = memnew(OVScriptNativeClass(class_name));
		_add_global_entry(class_name, Variant(native_class.ptr()));
	}

	if (Engine::get_singleton()) {
		List<Engine::Singleton> singletons;
		Engine::get_singleton()->get_singletons(&singletons);
		for (const Engine::Singleton &singleton_entry : singletons) {
			_add_global_entry(singleton_entry.name, singleton_entry.ptr);
		}
	}
}

String OVScriptLanguage::get_type() const {
	return "OVScript";
}

String OVScriptLanguage::get_extension() const {
	return "ov";
}

void OVScriptLanguage::finish() {
	if (is_finishing) {
		return;
	}
	is_finishing = true;
	OVScriptCache::clear();
	// Every live script is held until the walk is over: letting one go may
	// free others (its base, its constants), which may be the next entries.
	Vector<Ref<OVScript>> held;
	for (SelfList<OVScript> *element = live_scripts.first(); element; element = element->next()) {
		OVScript *script = element->self();
		if (script->get_reference_count() > 0) {
			held.push_back(Ref<OVScript>(script));
		}
	}
	for (const Ref<OVScript> &script : held) {
		if (script.is_null()) {
			continue;
		}
		for (KeyValue<StringName, OVScriptFunction *> &E : script->functions) {
			for (OVScriptDataType &type : E.value->arg_types) {
				type.script_class_ref = Ref<Script>();
			}
			E.value->result_type.script_class_ref = Ref<Script>();
		}
		for (KeyValue<StringName, OVScript::MemberInfo> &E : script->member_indices) {
			E.value.data_type.script_class_ref = Ref<Script>();
		}
		script->clear();
	}
	while (live_scripts.first()) {
		live_scripts.remove(live_scripts.first());
	}
	held.clear();
	is_finishing = false;
}

Vector<String> OVScriptLanguage::get_reserved_words() const {
	static const Vector<String> words = [] {
		Vector<String> list;
		const char *const names[] = { "break", "continue", "elif", "else", "for", "if", "match", "pass", "return", "when", "while", "class", "class_name", "const", "enum", "extends", "func", "namespace", "signal", "static", "trait", "var", "await", "breakpoint", "self", "super", "yield", "and", "as", "in", "is", "not", "or", "false", "null", "true", "INF", "NAN", "PI", "TAU", "assert", "preload", "void" };
		for (const char *name : names) {
			list.push_back(name);
		}
		return list;
	}();
	return words;
}

bool OVScriptLanguage::is_control_flow_keyword(const String &p_string) const {
	return p_string == "break" || p_string == "continue" || p_string == "elif" || p_string == "else" || p_string == "for" || p_string == "if" || p_string == "match" || p_string == "pass" || p_string == "return" || p_string == "when" || p_string == "while";
}

Script *OVScriptLanguage::create_script() const {
	return memnew(OVScript);
}

void OVScriptLanguage::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	_add_global_entry(p_variable, p_value);
}

void OVScriptLanguage::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	named_globals[p_name] = p_value;
}

void OVScriptLanguage::remove_named_global_constant(const StringName &p_name) {
	ERR_FAIL_COND(!named_globals.has(p_name));
	named_globals.erase(p_name);
}

void OVScriptLanguage::thread_enter() {
}

void OVScriptLanguage::thread_exit() {
}

void OVScriptLanguage::reload_all_scripts() {
}

void OVScriptLanguage::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
}

void OVScriptLanguage::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	Array scripts;
	scripts.push_back(Variant(p_script.ptr()));
	reload_scripts(scripts, p_soft_reload);
}

void OVScriptLanguage::profiling_start() {
}

void OVScriptLanguage::profiling_stop() {
}

void OVScriptLanguage::profiling_set_save_native_calls(bool p_enable) {
}

int OVScriptLanguage::profiling_get_accumulated_data(ScriptLanguage::ProfilingInfo *p_info_arr, int p_info_max) {
	return 0;
}

int OVScriptLanguage::profiling_get_frame_data(ScriptLanguage::ProfilingInfo *p_info_arr, int p_info_max) {
	return 0;
}

void OVScriptLanguage::frame() {
}

bool OVScriptLanguage::handles_global_class_type(const String &p_type) const {
	return p_type == "OVScript";
}

namespace {

// Files that name their base through a path and inner classes may point
// back at each other; the walk stops after this many steps.
constexpr int OVSCRIPT_MAX_BASE_FILE_DEPTH = 64;

String ovscript_base_file_path(const String &p_current_path, const String &p_extends_path) {
	if (p_extends_path.is_relative_path()) {
		return p_current_path.get_base_dir().path_join(p_extends_path).simplify_path();
	}
	return p_extends_path;
}

String ovscript_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool, HashSet<String> &r_visited) {
	if (r_visited.has(p_path)) {
		return String();
	}
	r_visited.insert(p_path);

	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null()) {
		return String();
	}
	const String source = file->get_as_utf8_string();
	OVScriptParser parser;
	// Only the header: broken bodies and missing dependencies do not matter.
	parser.parse(source, p_path, false);
	const OVScriptParser::ClassNode *top = parser.get_root_class();
	if (!top) {
		return String();
	}

	if (r_base_type) {
		const OVScriptParser::ClassNode *current = top;
		String current_path = p_path;
		OVScriptParser base_parser;
		int steps = 0;
		while (current) {
			if (++steps > OVSCRIPT_MAX_BASE_FILE_DEPTH) {
				ERR_PRINT("The base classes of '" + p_path + "' refer to each other through their files.");
				break;
			}
			if (!current->extends_used) {
				*r_base_type = "RefCounted";
				break;
			}
			if (!current->extends_path.is_empty()) {
				const String base_path = ovscript_base_file_path(current_path, current->extends_path);
				if (current->extends.is_empty()) {
					// Only the base type of that file is wanted.
					ovscript_global_class_name(base_path, r_base_type, nullptr, nullptr, nullptr, r_visited);
					break;
				}
				// The names of the chain refer to nodes of current's parser,
				// which the next parse frees: read them first.
				Vector<StringName> chain;
				for (const OVScriptParser::IdentifierNode *name : current->extends) {
					chain.push_back(name->name);
				}
				Ref<FileAccess> base_file = FileAccess::open(base_path, FileAccess::READ);
				if (base_file.is_null()) {
					break;
				}
				const String base_source = base_file->get_as_utf8_string();
				if (base_source.is_empty()) {
					break;
				}
				if (base_parser.parse(base_source, base_path) != OK) {
					break;
				}
				current_path = base_path;
				current = base_parser.get_root_class();
				for (const StringName &name : chain) {
					if (!current) {
						break;
					}
					const OVScriptParser::ClassNode *inner = nullptr;
					if (current->has_member(name)) {
						const OVScriptParser::ClassNode::Member member = current->get_member(name);
						if (member.type == OVScriptParser::ClassNode::Member::CLASS) {
							inner = member.m_class;
						}
					}
					current = inner;
				}
				continue;
			}
			if (current->extends.size() == 1) {
				*r_base_type = current->extends[0]->name;
			}
			break;
		}
	}
	if (r_icon_path) {
		*r_icon_path = top->icon_path;
	}
	if (r_is_abstract) {
		*r_is_abstract = top->is_abstract;
	}
	if (r_is_tool) {
		*r_is_tool = parser.is_tool();
	}
	return top->identifier ? String(top->identifier->name) : String();
}

} // namespace

String OVScriptLanguage::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	HashSet<String> visited;
	return ovscript_global_class_name(p_path, r_base_type, r_icon_path, r_is_abstract, r_is_tool, visited);
}

OVScriptLanguage::OVScriptLanguage() {
	ERR_FAIL_COND(singleton);
	singleton = this;
	hook_names._init = "_init";
	hook_names._static_init = "_static_init";
	hook_names._notification = "_notification";
	hook_names._set = "_set";
	hook_names._get = "_get";
	hook_names._get_property_list = "_get_property_list";
	hook_names._validate_property = "_validate_property";
	hook_names._property_can_revert = "_property_can_revert";
	hook_names._property_get_revert = "_property_get_revert";
	hook_names._script_source = "script/source";
	if (ProjectSettings::get_singleton()) {
		max_call_stack = int(_GLOBAL_DEF(PropertyInfo(Variant::INT, "debug/settings/ovscript/max_call_stack", PROPERTY_HINT_RANGE, "512," + String::num_int64(2047) + ",1"), 1024, true));
		track_call_stacks = bool(_GLOBAL_DEF("debug/settings/ovscript/always_track_call_stacks", false, true));
		track_local_variables = bool(_GLOBAL_DEF("debug/settings/ovscript/always_track_local_variables", false, true));
	}
}

OVScriptLanguage::~OVScriptLanguage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void OVScript::release_inner_classes() {
	struct Released {
		ObjectID id;
		String qualified_name;
	};
	Vector<Released> released;
	for (KeyValue<StringName, Ref<OVScript>> &E : inner_classes) {
		E.value->outer = nullptr;
		released.push_back({ E.value->get_instance_id(), E.value->qualified_name });
	}
	inner_classes.clear();
	constants.clear();
	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	for (const Released &inner : released) {
		if (language && ObjectDB::get_instance(inner.id)) {
			language->add_orphaned_subclass(inner.qualified_name, inner.id);
		}
	}
}

Error OVScript::run_static_initializers() {
	if (valid && static_initializer) {
		Callable::CallError call_error;
		static_initializer->call(nullptr, nullptr, 0, call_error);
		if (call_error.error != Callable::CallError::CALL_OK) {
			return ERR_CANT_CREATE;
		}
	}
	for (KeyValue<StringName, Ref<OVScript>> &E : inner_classes) {
		const Error err = E.value->run_static_initializers();
		if (err) {
			return err;
		}
	}
	return OK;
}

void OVScript::set_path(const String &p_path, bool p_take_over) {
	if (!outer) {
		Resource::set_path(p_path, p_take_over);
	}
	const String old_path = source_path;
	source_path = p_path;
	source_path_set = true;
	OVScriptCache::rename_script(old_path, p_path);
	for (KeyValue<StringName, Ref<OVScript>> &E : inner_classes) {
		E.value->set_path(p_path, p_take_over);
	}
}

void OVScript::set_path_cache(const String &p_path) {
	if (!outer) {
		Resource::set_path_cache(p_path);
	}
	source_path = p_path;
	source_path_set = true;
	for (KeyValue<StringName, Ref<OVScript>> &E : inner_classes) {
		E.value->set_path_cache(p_path);
	}
}
