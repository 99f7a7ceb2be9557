#include "core/object/script_language.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_instance.h"
#include "core/templates/sort_array.h"
#include "core/variant/typed_array.h"

#include <atomic>

/*************************************************************************/
/*  ScriptServer                                                         */
/*************************************************************************/

ScriptLanguage *ScriptServer::_languages[MAX_LANGUAGES];
int ScriptServer::_language_count = 0;
bool ScriptServer::languages_ready = false;
Mutex ScriptServer::languages_mutex;
bool ScriptServer::scripting_enabled = true;
bool ScriptServer::reload_scripts_on_save = false;
HashMap<StringName, ScriptServer::GlobalScriptClass> ScriptServer::global_classes;
Mutex ScriptServer::global_classes_mutex;

// Set while the process destroys its static objects: from then on no
// backtraces are captured. Defined after the mutexes, so it is destroyed
// before them.
static bool program_exiting = false;
struct ScriptServerExitMarker {
	~ScriptServerExitMarker() { program_exiting = true; }
};
static ScriptServerExitMarker exit_marker;

// Whether this thread has announced itself to the languages.
static thread_local bool thread_entered = false;

// The global class lists kept in the project settings. The project settings
// do not exist yet, so there is nothing to import: the older list is empty
// (and there is no setting to remove), and so is the current one.
static Array _take_legacy_global_class_list() {
	return Array();
}
static Array _get_project_global_class_list() {
	return Array();
}

// The script-facing OS object removes the loggers that scripts of a language
// installed. That object does not exist yet, so there is nothing to remove.
static void _remove_script_loggers(const ScriptLanguage *p_language) {
}

Error ScriptServer::register_language(ScriptLanguage *p_language) {
	// Backtraces are captured under the languages lock, also from error reports
	// made while the class database is locked: their class must be entered in
	// the class database now, before any capture could need its lock.
	ScriptBacktrace::initialize_class();
	MutexLock lock(languages_mutex);
	ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE, "Script languages limit has been reach, cannot register more.");
	const int count = _language_count;
	for (int i = 0; i < count; i++) {
		const ScriptLanguage *other_language = _languages[i];
		ERR_FAIL_COND_V_MSG(other_language->get_extension() == p_language->get_extension(), ERR_ALREADY_EXISTS, vformat("A script language with extension '%s' is already registered.", p_language->get_extension()));
		ERR_FAIL_COND_V_MSG(other_language->get_name() == p_language->get_name(), ERR_ALREADY_EXISTS, vformat("A script language with name '%s' is already registered.", p_language->get_name()));
		ERR_FAIL_COND_V_MSG(other_language->get_type() == p_language->get_type(), ERR_ALREADY_EXISTS, vformat("A script language with type '%s' is already registered.", p_language->get_type()));
	}
	_languages[count] = p_language;
	_set_language_count(count + 1);
	if (languages_ready) {
		p_language->init();
	}
	return OK;
}

Error ScriptServer::unregister_language(const ScriptLanguage *p_language) {
	MutexLock lock(languages_mutex);
	const int count = _language_count;
	for (int i = 0; i < count; i++) {
		if (_languages[i] == p_language) {
			// The last language fills the hole.
			if (i != count - 1) {
				_languages[i] = _languages[count - 1];
			}
			_languages[count - 1] = nullptr;
			_set_language_count(count - 1);
			return OK;
		}
	}
	return ERR_DOES_NOT_EXIST;
}

// The count is written under the languages mutex but read without it here,
// so both sides go through atomic accesses.
void ScriptServer::_set_language_count(int p_count) {
	std::atomic_ref<int>(_language_count).store(p_count, std::memory_order_relaxed);
}

int ScriptServer::get_language_count() {
	return std::atomic_ref<int>(_language_count).load(std::memory_order_relaxed);
}

ScriptLanguage *ScriptServer::get_language(int p_idx) {
	MutexLock lock(languages_mutex);
	ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
	return _languages[p_idx];
}

// The registered languages, each once, in registration order.
static LocalVector<ScriptLanguage *> _collect_languages(ScriptLanguage *const *p_languages, int p_count) {
	LocalVector<ScriptLanguage *> languages;
	for (int i = 0; i < p_count; i++) {
		bool seen = false;
		for (const ScriptLanguage *language : languages) {
			seen = seen || language == p_languages[i];
		}
		if (!seen) {
			languages.push_back(p_languages[i]);
		}
	}
	return languages;
}

void ScriptServer::_add_global_classes_from(const Array &p_classes) {
	for (int64_t i = 0; i < p_classes.size(); i++) {
		const Dictionary c = p_classes[i];
		if (!c.has("class") || !c.has("language") || !c.has("path") || !c.has("base") || !c.has("is_abstract") || !c.has("is_tool")) {
			continue;
		}
		add_global_class(c["class"], c["base"], c["language"], c["path"], c["is_abstract"], c["is_tool"]);
	}
}

void ScriptServer::init_languages() {
	{
		MutexLock lock(global_classes_mutex);
		global_classes.clear();
	}

	_add_global_classes_from(_take_legacy_global_class_list());
	_add_global_classes_from(_get_project_global_class_list());

	LocalVector<ScriptLanguage *> languages;
	{
		MutexLock lock(languages_mutex);
		languages = _collect_languages(_languages, _language_count);
	}

	for (ScriptLanguage *language : languages) {
		language->init();
	}

	{
		MutexLock lock(languages_mutex);
		languages_ready = true;
	}
}

void ScriptServer::finish_languages() {
	LocalVector<ScriptLanguage *> languages;
	{
		MutexLock lock(languages_mutex);
		languages = _collect_languages(_languages, _language_count);
	}

	for (ScriptLanguage *language : languages) {
		_remove_script_loggers(language);
		language->finish();
	}

	{
		MutexLock lock(languages_mutex);
		languages_ready = false;
	}

	MutexLock lock(global_classes_mutex);
	global_classes.clear();
}

void ScriptServer::thread_enter() {
	if (thread_entered) {
		return;
	}

	MutexLock lock(languages_mutex);
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_enter();
	}
	thread_entered = true;
}

void ScriptServer::thread_exit() {
	if (!thread_entered) {
		return;
	}

	MutexLock lock(languages_mutex);
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_exit();
	}
	thread_entered = false;
}

Vector<Ref<ScriptBacktrace>> ScriptServer::capture_script_backtraces(bool p_include_variables) {
	if (program_exiting) {
		return Vector<Ref<ScriptBacktrace>>();
	}

	MutexLock lock(languages_mutex);
	if (!languages_ready) {
		return Vector<Ref<ScriptBacktrace>>();
	}

	const int count = _language_count;
	Vector<Ref<ScriptBacktrace>> result;
	result.resize(count);
	for (int i = 0; i < count; i++) {
		result.write[i].instantiate(_languages[i], p_include_variables);
	}
	return result;
}

// Whether p_class is p_base or lies on the chain of bases above it (the
// first name of the chain that is not a global class included).
bool ScriptServer::_base_chain_has(const StringName &p_base, const StringName &p_class) {
	StringName base = p_base;
	while (true) {
		if (base == p_class) {
			return true;
		}
		const GlobalScriptClass *entry = global_classes.getptr(base);
		if (entry == nullptr) {
			return false;
		}
		base = entry->base;
	}
}

// The reports of the global class functions are printed after the table's
// lock is released: the error printer asks the script languages for their
// stacks under the languages lock, and a language may reach this table while
// the script server holds that lock.

void ScriptServer::add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool) {
	bool cyclic = false;
	bool closes_loop = false;
	{
		MutexLock lock(global_classes_mutex);
		cyclic = p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class);
		// Replacing the base of a class already in the table must not close a
		// loop further up the chain either: every later walk would never end.
		closes_loop = !cyclic && _base_chain_has(p_base, p_class);

		if (!cyclic && !closes_loop) {
			GlobalScriptClass *existing = global_classes.getptr(p_class);
			if (existing) {
				// Same base, path and language: nothing changes, not even the flags.
				if (existing->base == p_base && existing->path == p_path && existing->language == p_language) {
					return;
				}
				existing->base = p_base;
				existing->path = p_path;
				existing->language = p_language;
				existing->is_abstract = p_is_abstract;
				existing->is_tool = p_is_tool;
				return;
			}

			GlobalScriptClass g;
			g.language = p_language;
			g.path = p_path;
			g.base = p_base;
			g.is_abstract = p_is_abstract;
			g.is_tool = p_is_tool;
			global_classes[p_class] = g;
			return;
		}
	}

	if (cyclic) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class)\" is true.", "Cyclic inheritance in script class.");
	} else {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"_base_chain_has(p_base, p_class)\" is true.", "Cyclic inheritance in script class.");
	}
}

bool ScriptServer::is_global_class(const StringName &p_class) {
	MutexLock lock(global_classes_mutex);
	return global_classes.has(p_class);
}

String ScriptServer::get_global_class_path(const String &p_class) {
	{
		MutexLock lock(global_classes_mutex);
		if (const GlobalScriptClass *entry = global_classes.getptr(p_class)) {
			return entry->path;
		}
	}
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()");
	return String();
}

StringName ScriptServer::get_global_class_native_base(const String &p_class) {
	{
		MutexLock lock(global_classes_mutex);
		if (const GlobalScriptClass *entry = global_classes.getptr(p_class)) {
			StringName base = entry->base;
			while (const GlobalScriptClass *next = global_classes.getptr(base)) {
				base = next->base;
			}
			return base;
		}
	}
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()");
	return StringName();
}

namespace {
struct StringNameAlphabetical {
	_FORCE_INLINE_ bool operator()(const StringName &p_a, const StringName &p_b) const {
		return String(p_a) < String(p_b);
	}
};
} // namespace

void ScriptServer::get_global_class_list(LocalVector<StringName> &r_global_classes) {
	MutexLock lock(global_classes_mutex);
	if (global_classes.is_empty()) {
		return;
	}
	const uint32_t start = r_global_classes.size();
	r_global_classes.reserve(start + global_classes.size());
	for (const KeyValue<StringName, GlobalScriptClass> &E : global_classes) {
		r_global_classes.push_back(E.key);
	}
	SortArray<StringName, StringNameAlphabetical> sorter;
	sorter.sort_range(start, r_global_classes.size(), r_global_classes.ptr());
}

/*************************************************************************/
/*  Script                                                               */
/*************************************************************************/

Script::Script() {
	_add_known_base(KNOWN_BASE_SCRIPT);
}

void Script::reload_from_file() {
	Resource::reload_from_file();
}

int Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	const MethodInfo info = get_method_info(p_method);
	// An empty description: the script does not know the method.
	if (info.name.is_empty() && info.id == 0 && info.arguments.is_empty()) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return (int)info.arguments.size();
}

Variant Script::_get_rpc_config_bind() const {
	return get_rpc_config().duplicate(true);
}

TypedArray<Dictionary> Script::_get_script_property_list() {
	TypedArray<Dictionary> ret;
	List<PropertyInfo> list;
	get_script_property_list(&list);
	for (const PropertyInfo &E : list) {
		ret.append(E.operator Dictionary());
	}
	return ret;
}

TypedArray<Dictionary> Script::_get_script_method_list() {
	TypedArray<Dictionary> ret;
	List<MethodInfo> list;
	get_script_method_list(&list);
	for (const MethodInfo &E : list) {
		ret.append(E.operator Dictionary());
	}
	return ret;
}

TypedArray<Dictionary> Script::_get_script_signal_list() {
	TypedArray<Dictionary> ret;
	List<MethodInfo> list;
	get_script_signal_list(&list);
	for (const MethodInfo &E : list) {
		ret.append(E.operator Dictionary());
	}
	return ret;
}

Dictionary Script::_get_script_constant_map() {
	Dictionary ret;
	HashMap<StringName, Variant> map;
	get_constants(&map);
	for (const KeyValue<StringName, Variant> &E : map) {
		ret[E.key] = E.value;
	}
	return ret;
}

Variant Script::_get_property_default_value(const StringName &p_property) {
	Variant ret;
	get_property_default_value(p_property, ret);
	return ret;
}

// Whether the engine debugger runs with a script debugger.
static bool _is_debugger_active() {
	return EngineDebugger::is_active();
}

void Script::_set_debugger_break_language() {
	if (_is_debugger_active()) {
		EngineDebugger::get_script_debugger()->set_break_language(get_language());
	}
}

void Script::_notification(int p_what) {
	if (p_what == NOTIFICATION_POSTINITIALIZE && _is_debugger_active()) {
		callable_mp(this, &Script::_set_debugger_break_language).call_deferred();
	}
}

void Script::_bind_methods() {
	ClassDB::bind_method(D_METHOD("can_instantiate"), &Script::can_instantiate);
	ClassDB::bind_method(D_METHOD("instance_has", "base_object"), &Script::instance_has);
	ClassDB::bind_method(D_METHOD("has_source_code"), &Script::has_source_code);
	ClassDB::bind_method(D_METHOD("get_source_code"), &Script::get_source_code);
	ClassDB::bind_method(D_METHOD("set_source_code", "source"), &Script::set_source_code);
	ClassDB::bind_method(D_METHOD("reload", "keep_state"), &Script::reload, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_base_script"), &Script::get_base_script);
	ClassDB::bind_method(D_METHOD("get_instance_base_type"), &Script::get_instance_base_type);
	ClassDB::bind_method(D_METHOD("get_global_name"), &Script::get_global_name);
	ClassDB::bind_method(D_METHOD("has_script_signal", "signal_name"), &Script::has_script_signal);
	ClassDB::bind_method(D_METHOD("get_script_property_list"), &Script::_get_script_property_list);
	ClassDB::bind_method(D_METHOD("get_script_method_list"), &Script::_get_script_method_list);
	ClassDB::bind_method(D_METHOD("get_script_signal_list"), &Script::_get_script_signal_list);
	ClassDB::bind_method(D_METHOD("get_script_constant_map"), &Script::_get_script_constant_map);
	ClassDB::bind_method(D_METHOD("get_property_default_value", "property"), &Script::_get_property_default_value);
	ClassDB::bind_method(D_METHOD("is_tool"), &Script::is_tool);
	ClassDB::bind_method(D_METHOD("is_abstract"), &Script::is_abstract);
	ClassDB::bind_method(D_METHOD("get_rpc_config"), &Script::_get_rpc_config_bind);

	ADD_PROPERTY(PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_source_code", "get_source_code");
}

/*************************************************************************/
/*  ScriptLanguage                                                       */
/*************************************************************************/

void ScriptLanguage::_bind_methods() {
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_AUTO);
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_PASCAL_CASE);
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_SNAKE_CASE);
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_KEBAB_CASE);
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_CAMEL_CASE);
}

ScriptLanguage::CodeCompletionOption::CodeCompletionOption() {
	charac.set_typed(Variant::INT, StringName(), Variant());
}

static Array _new_int_array() {
	Array a;
	a.set_typed(Variant::INT, StringName(), Variant());
	return a;
}

Array ScriptLanguage::CodeCompletionOption::get_option_characteristics(const String &p_base) {
	if (!matches_dirty) {
		return charac;
	}
	charac.clear();
	matches_dirty = false;

	if (p_base.is_empty()) {
		charac.push_back(location);
		return charac;
	}

	charac.push_back(matches.size());
	if (matches.is_empty()) {
		// Only matched candidates are ranked; one without segments ranks as
		// not matching at the start, without case mismatches.
		charac.push_back(1);
		charac.push_back(0);
		charac.push_back(location);
		charac.push_back(0);
		return charac;
	}

	charac.push_back(matches[0].first == 0 ? 0 : 1);

	// The segments come from the language's answer: positions outside
	// `display` or past the end of `base` are not compared.
	int bad_case = 0;
	int64_t base_pos = 0;
	const int64_t display_length = display.length();
	const int64_t base_length = p_base.length();
	for (const Pair<int, int> &segment : matches) {
		for (int64_t j = 0; j < segment.second; j++) {
			const int64_t display_pos = (int64_t)segment.first + j;
			if (display_pos < 0 || display_pos >= display_length || base_pos >= base_length) {
				base_pos++;
				continue;
			}
			if (display[display_pos] != p_base[base_pos]) {
				bad_case++;
			}
			base_pos++;
		}
	}
	charac.push_back(bad_case);
	charac.push_back(location);
	charac.push_back(matches[0].first);
	return charac;
}

void ScriptLanguage::CodeCompletionOption::clear_characteristics() {
	charac = _new_int_array();
}

Array ScriptLanguage::CodeCompletionOption::get_option_cached_characteristics() const {
	if (matches_dirty) {
		WARN_PRINT("Characteristics are not up to date.");
	}
	return charac;
}
