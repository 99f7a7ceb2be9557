#include "test_script_language.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/core_globals.h"
#include "core/io/logger.h"
#include "core/object/script_backtrace.h"
#include "core/os/os.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <thread>

/*************************************************************************/
/*  The test language                                                    */
/*************************************************************************/

Script *TestScriptLanguage::create_script() const {
	TestScript *script = memnew(TestScript);
	script->language = const_cast<TestScriptLanguage *>(this);
	return script;
}

int TestScriptLanguage::debug_get_stack_level_line(int p_level) const {
	return stack[p_level].line;
}

String TestScriptLanguage::debug_get_stack_level_function(int p_level) const {
	return stack[p_level].func;
}

String TestScriptLanguage::debug_get_stack_level_source(int p_level) const {
	return stack[p_level].file;
}

static void _append_variables(const TestScriptLanguage::Variables &p_from, List<String> *r_names, List<Variant> *r_values) {
	for (const String &name : p_from.names) {
		r_names->push_back(name);
	}
	for (const Variant &value : p_from.values) {
		r_values->push_back(value);
	}
}

void TestScriptLanguage::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	variable_queries.push_back("locals:" + std::to_string(p_level) + ":" + std::to_string(p_max_subitems) + ":" + std::to_string(p_max_depth));
	if (p_level < locals.size()) {
		_append_variables(locals[p_level], p_locals, p_values);
	}
}

void TestScriptLanguage::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	variable_queries.push_back("members:" + std::to_string(p_level) + ":" + std::to_string(p_max_subitems) + ":" + std::to_string(p_max_depth));
	if (p_level < members.size()) {
		_append_variables(members[p_level], p_members, p_values);
	}
}

void TestScriptLanguage::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	variable_queries.push_back("globals:" + std::to_string(p_max_subitems) + ":" + std::to_string(p_max_depth));
	_append_variables(globals, p_globals, p_values);
}

void TestScript::add_method(const StringName &p_name, int p_argcount, const Function &p_function) {
	Method m;
	m.info.name = p_name;
	for (int i = 0; i < p_argcount; i++) {
		m.info.arguments.push_back(PropertyInfo(Variant::NIL, "arg" + String::num_int64(i), PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	}
	m.function = p_function;
	methods[p_name] = m;
}

void TestScript::add_property(const PropertyInfo &p_info, const Variant &p_default) {
	properties.push_back(p_info);
	defaults[p_info.name] = p_default;
}

bool TestScript::inherits_script(const Ref<Script> &p_script) const {
	const Script *s = this;
	while (s) {
		if (s == p_script.ptr()) {
			return true;
		}
		s = Object::cast_to<TestScript>(s) ? static_cast<const TestScript *>(s)->base.ptr() : nullptr;
	}
	return false;
}

ScriptInstance *TestScript::instance_create(Object *p_this) {
	return memnew(TestScriptInstance(Ref<TestScript>(this), p_this));
}

PlaceHolderScriptInstance *TestScript::placeholder_instance_create(Object *p_this) {
	return memnew(PlaceHolderScriptInstance(language, Ref<Script>(this), p_this));
}

MethodInfo TestScript::get_method_info(const StringName &p_method) const {
	const Method *m = methods.getptr(p_method);
	return m ? m->info : MethodInfo();
}

bool TestScript::has_script_signal(const StringName &p_signal) const {
	for (const MethodInfo &E : signals) {
		if (E.name == p_signal) {
			return true;
		}
	}
	return base.is_valid() && base->has_script_signal(p_signal);
}

void TestScript::get_script_signal_list(List<MethodInfo> *r_signals) const {
	for (const MethodInfo &E : signals) {
		r_signals->push_back(E);
	}
}

bool TestScript::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	if (const Variant *v = defaults.getptr(p_property)) {
		r_value = *v;
		return true;
	}
	return base.is_valid() && base->get_property_default_value(p_property, r_value);
}

void TestScript::get_script_method_list(List<MethodInfo> *p_list) const {
	for (const KeyValue<StringName, Method> &E : methods) {
		p_list->push_back(E.value.info);
	}
}

void TestScript::get_script_property_list(List<PropertyInfo> *p_list) const {
	if (base.is_valid()) {
		base->get_script_property_list(p_list);
	}
	for (const PropertyInfo &E : properties) {
		p_list->push_back(E);
	}
}

void TestScript::get_constants(HashMap<StringName, Variant> *p_constants) {
	for (const KeyValue<StringName, Variant> &E : constants) {
		(*p_constants)[E.key] = E.value;
	}
}

void TestScript::get_members(HashSet<StringName> *p_members) {
	for (const PropertyInfo &E : properties) {
		p_members->insert(E.name);
	}
}

const TestScript::Method *TestScript::find_method(const StringName &p_method) const {
	for (const TestScript *s = this; s; s = s->base.ptr()) {
		if (const Method *m = s->methods.getptr(p_method)) {
			return m;
		}
	}
	return nullptr;
}

bool TestScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	Variant defval;
	if (!script->get_property_default_value(p_name, defval)) {
		return false;
	}
	values[p_name] = p_value;
	return true;
}

bool TestScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	if (const Variant *v = values.getptr(p_name)) {
		r_ret = *v;
		return true;
	}
	return script->get_property_default_value(p_name, r_ret);
}

Variant::Type TestScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	Variant value;
	const bool valid = get(p_name, value);
	if (r_is_valid) {
		*r_is_valid = valid;
	}
	return value.get_type();
}

Variant TestScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const TestScript::Method *m = script->find_method(p_method);
	if (m == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	return m->function(this, p_args, p_argcount, r_error);
}

String TestScriptInstance::to_string(bool *r_valid) {
	if (script->instance_text.is_empty()) {
		return ScriptInstance::to_string(r_valid);
	}
	if (r_valid) {
		*r_valid = true;
	}
	return script->instance_text;
}

TestScriptInstance::TestScriptInstance(const Ref<TestScript> &p_script, Object *p_owner) :
		owner(p_owner), script(p_script) {
	script->instances.insert(p_owner);
}

TestScriptInstance::~TestScriptInstance() {
	script->instances.erase(owner);
}

TestScriptLanguageScope::TestScriptLanguageScope(bool p_init) {
	language = memnew(TestScriptLanguage);
	ScriptServer::register_language(language);
	if (p_init) {
		ScriptServer::init_languages();
	}
}

TestScriptLanguageScope::~TestScriptLanguageScope() {
	ScriptServer::finish_languages();
	ScriptServer::unregister_language(language);
	memdelete(language);
}

Ref<TestScript> TestScriptLanguageScope::new_script() const {
	Ref<TestScript> script;
	script.instantiate();
	script->language = language;
	return script;
}

/*************************************************************************/
/*  Tests                                                                */
/*************************************************************************/

namespace {

// Leaves the script server as it found it: no languages, not ready, no global classes.
class ScriptServerTest : public ::testing::Test {
protected:
	std::vector<TestScriptLanguage *> languages;

	TestScriptLanguage *make_language(const char *p_name, const char *p_type, const char *p_extension) {
		TestScriptLanguage *l = memnew(TestScriptLanguage(p_name, p_type, p_extension));
		languages.push_back(l);
		return l;
	}

	void TearDown() override {
		ScriptServer::finish_languages();
		for (TestScriptLanguage *l : languages) {
			ScriptServer::unregister_language(l);
			memdelete(l);
		}
		EXPECT_EQ(ScriptServer::get_language_count(), 0);
	}
};

std::vector<std::string> global_class_list() {
	LocalVector<StringName> list;
	ScriptServer::get_global_class_list(list);
	std::vector<std::string> names;
	for (const StringName &name : list) {
		names.push_back(to_std(name));
	}
	return names;
}

} // namespace

TEST_F(ScriptServerTest, RegisterLanguageRefusesNullFullAndDuplicates) {
	ErrorCapture capture;
	EXPECT_EQ(ScriptServer::register_language(nullptr), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"p_language\" is null.");
	EXPECT_EQ(capture.errors[0].function, "register_language");
	EXPECT_EQ(capture.errors[0].file, "core/object/script_language.cpp");

	ASSERT_EQ(ScriptServer::register_language(make_language("A", "TA", "a")), OK);

	// The extension is compared first, then the name, then the type.
	struct Case {
		const char *name, *type, *extension;
		const char *condition;
		const char *message;
	} cases[] = {
		{ "B", "TB", "a", "Condition \"other_language->get_extension() == p_language->get_extension()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with extension 'a' is already registered." },
		{ "A", "TA", "a", "Condition \"other_language->get_extension() == p_language->get_extension()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with extension 'a' is already registered." },
		{ "A", "TA", "b", "Condition \"other_language->get_name() == p_language->get_name()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with name 'A' is already registered." },
		{ "B", "TA", "b", "Condition \"other_language->get_type() == p_language->get_type()\" is true. Returning: ERR_ALREADY_EXISTS", "A script language with type 'TA' is already registered." },
	};
	for (const Case &c : cases) {
		capture.clear();
		EXPECT_EQ(ScriptServer::register_language(make_language(c.name, c.type, c.extension)), ERR_ALREADY_EXISTS) << c.message;
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.condition);
		EXPECT_EQ(capture.errors[0].message, c.message);
	}
	EXPECT_EQ(ScriptServer::get_language_count(), 1);

	// Sixteen at most: the 17th is refused and the first 16 stay.
	for (int i = 1; i < 16; i++) {
		const std::string s = std::to_string(i);
		ASSERT_EQ(ScriptServer::register_language(make_language(("L" + s).c_str(), ("T" + s).c_str(), ("e" + s).c_str())), OK);
	}
	capture.clear();
	TestScriptLanguage *extra = make_language("Extra", "TExtra", "extra");
	EXPECT_EQ(ScriptServer::register_language(extra), ERR_UNAVAILABLE);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"_language_count >= MAX_LANGUAGES\" is true. Returning: ERR_UNAVAILABLE");
	EXPECT_EQ(capture.errors[0].message, "Script languages limit has been reach, cannot register more.");
	EXPECT_EQ(ScriptServer::get_language_count(), 16);
	EXPECT_EQ(ScriptServer::get_language(0), languages[0]);
}

TEST_F(ScriptServerTest, UnregisterMovesTheLastLanguageIntoTheHole) {
	TestScriptLanguage *a = make_language("A", "TA", "a");
	TestScriptLanguage *b = make_language("B", "TB", "b");
	TestScriptLanguage *c = make_language("C", "TC", "c");
	for (TestScriptLanguage *l : { a, b, c }) {
		ASSERT_EQ(ScriptServer::register_language(l), OK);
	}
	EXPECT_EQ(ScriptServer::unregister_language(a), OK);
	EXPECT_EQ(ScriptServer::get_language_count(), 2);
	EXPECT_EQ(ScriptServer::get_language(0), c);
	EXPECT_EQ(ScriptServer::get_language(1), b);
	EXPECT_EQ(ScriptServer::unregister_language(a), ERR_DOES_NOT_EXIST);
	EXPECT_EQ(a->finish_count, 0); // Unregistering does not finish a language.

	ErrorCapture capture;
	for (int index : { -1, 2 }) {
		capture.clear();
		EXPECT_EQ(ScriptServer::get_language(index), nullptr);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Index p_idx = " + std::to_string(index) + " is out of bounds (_language_count = 2).");
		EXPECT_EQ(capture.errors[0].function, "get_language");
	}
}

TEST_F(ScriptServerTest, LanguagesInitFinishAndThreads) {
	TestScriptLanguage *a = make_language("A", "TA", "a");
	TestScriptLanguage *b = make_language("B", "TB", "b");
	ASSERT_EQ(ScriptServer::register_language(a), OK);

	// Runs thread_enter, thread_enter, thread_exit on a fresh thread.
	auto run_thread = [] {
		std::thread t([] {
			ScriptServer::thread_enter();
			ScriptServer::thread_enter();
			ScriptServer::thread_exit();
		});
		t.join();
	};

	run_thread(); // Not ready: nothing reaches the language.
	EXPECT_EQ(a->thread_enter_count, 0);
	EXPECT_EQ(a->init_count, 0);

	ScriptServer::init_languages();
	EXPECT_EQ(a->init_count, 1);
	// Registered while ready: initialised at once.
	ASSERT_EQ(ScriptServer::register_language(b), OK);
	EXPECT_EQ(b->init_count, 1);

	run_thread(); // Each thread enters once and exits once.
	EXPECT_EQ(a->thread_enter_count, 1);
	EXPECT_EQ(a->thread_exit_count, 1);
	EXPECT_EQ(b->thread_enter_count, 1);
	EXPECT_EQ(b->thread_exit_count, 1);

	ScriptServer::finish_languages();
	EXPECT_EQ(a->finish_count, 1);
	EXPECT_EQ(b->finish_count, 1);
	EXPECT_EQ(ScriptServer::get_language_count(), 2); // Still registered.
	run_thread();
	EXPECT_EQ(a->thread_enter_count, 1);
	EXPECT_TRUE(ScriptServer::capture_script_backtraces().is_empty());

	ScriptServer::init_languages();
	EXPECT_EQ(a->init_count, 2);
	EXPECT_EQ(b->init_count, 2);

	// A thread that entered keeps its flag while the languages are not ready,
	// and exits once they are again.
	std::thread t([&] {
		ScriptServer::thread_enter();
		ScriptServer::finish_languages();
		ScriptServer::thread_exit();
		EXPECT_EQ(a->thread_exit_count, 1);
		ScriptServer::init_languages();
		ScriptServer::thread_exit();
	});
	t.join();
	EXPECT_EQ(a->thread_enter_count, 2);
	EXPECT_EQ(a->thread_exit_count, 2);
}

TEST_F(ScriptServerTest, CaptureScriptBacktracesOnePerLanguage) {
	TestScriptLanguage *a = make_language("A", "TA", "a");
	TestScriptLanguage *b = make_language("B", "TB", "b");
	ASSERT_EQ(ScriptServer::register_language(a), OK);
	ASSERT_EQ(ScriptServer::register_language(b), OK);
	a->stack.push_back({ "res://a.tst", "f", 3 });
	a->globals.names.push_back("g");
	a->globals.values.push_back(1);

	EXPECT_TRUE(ScriptServer::capture_script_backtraces().is_empty()); // Not ready yet.
	ScriptServer::init_languages();

	Vector<Ref<ScriptBacktrace>> plain = ScriptServer::capture_script_backtraces();
	ASSERT_EQ(plain.size(), 2);
	EXPECT_EQ(plain[0]->get_language_name(), "A");
	EXPECT_EQ(plain[0]->get_frame_count(), 1);
	EXPECT_EQ(plain[0]->get_global_variable_count(), 0);
	EXPECT_EQ(plain[1]->get_language_name(), "B");
	EXPECT_TRUE(plain[1]->is_empty());
	EXPECT_TRUE(a->variable_queries.empty());

	Vector<Ref<ScriptBacktrace>> full = ScriptServer::capture_script_backtraces(true);
	ASSERT_EQ(full.size(), 2);
	EXPECT_EQ(full[0]->get_global_variable_count(), 1);
}

namespace {

// Records how many script backtraces came with each report.
class BacktraceCountingLogger : public Logger {
public:
	std::vector<int> *counts = nullptr;

	void log_message(const char *, va_list, bool) override {}
	void log_error(const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) override {
		counts->push_back(p_script_backtraces.size());
	}
};

} // namespace

TEST_F(ScriptServerTest, ErrorReportsReachTheOSWithOneBacktracePerLanguage) {
	ASSERT_EQ(OS::get_singleton(), nullptr);
	ASSERT_EQ(ScriptServer::register_language(make_language("A", "TA", "a")), OK);
	ASSERT_EQ(ScriptServer::register_language(make_language("B", "TB", "b")), OK);
	ScriptServer::init_languages();

	std::vector<int> counts;
	OS *os = memnew(OS);
	os->set_stderr_enabled(true);
	BacktraceCountingLogger *logger = memnew(BacktraceCountingLogger);
	logger->counts = &counts;
	os->add_logger(logger);
	CoreGlobals::print_ready = true;

	testing::internal::CaptureStderr();
	_err_print_error("f", "a.cpp", 1, "with the OS");
	// A second OS neither takes over the reports nor ends them when it goes.
	memdelete(memnew(OS));
	_err_print_error("f", "a.cpp", 2, "after a second OS");
	memdelete(os);
	_err_print_error("f", "a.cpp", 3, "without an OS");
	const std::string err = testing::internal::GetCapturedStderr();
	CoreGlobals::print_ready = false;

	EXPECT_EQ(counts, (std::vector<int>{ 2, 2 }));
	EXPECT_NE(err.find("ERROR: without an OS\n   at: f (a.cpp:3)\n"), std::string::npos) << err;
}

TEST_F(ScriptServerTest, GlobalClassesAndCyclicInheritance) {
	ErrorCapture capture;
	const std::string cyclic = "Condition \"p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class)\" is true.";

	ScriptServer::add_global_class("X", "X", "L", "res://x.tst", false, false);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, cyclic);
	EXPECT_EQ(capture.errors[0].message, "Cyclic inheritance in script class.");
	EXPECT_EQ(capture.errors[0].function, "add_global_class");
	EXPECT_FALSE(ScriptServer::is_global_class("X"));

	// P extends Q, which is no global class: Q may not extend P; R may.
	capture.clear();
	ScriptServer::add_global_class("P", "Q", "L", "res://p.tst", false, false);
	ScriptServer::add_global_class("Q", "P", "L", "res://q.tst", false, false);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, cyclic);
	EXPECT_FALSE(ScriptServer::is_global_class("Q"));
	ScriptServer::add_global_class("R", "P", "L", "res://r.tst", false, false);
	EXPECT_TRUE(ScriptServer::is_global_class("R"));
	EXPECT_EQ(ScriptServer::get_global_class_native_base("R"), StringName("Q"));

	// Replacing the base of a class in the middle of a chain must not close a
	// loop (P -> R -> P), which would make every walk of the chain endless.
	capture.clear();
	ScriptServer::add_global_class("P", "R", "L", "res://p.tst", false, false);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"_base_chain_has(p_base, p_class)\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Cyclic inheritance in script class.");
	EXPECT_EQ(ScriptServer::get_global_class_native_base("P"), StringName("Q"));

	// A -> B -> Node.
	capture.clear();
	ScriptServer::add_global_class("B", "Node", "L", "res://b.tst", false, false);
	ScriptServer::add_global_class("A", "B", "L", "res://a.tst", true, false);
	EXPECT_EQ(ScriptServer::get_global_class_native_base("A"), StringName("Node"));
	EXPECT_EQ(ScriptServer::get_global_class_path("A"), "res://a.tst");
	EXPECT_TRUE(capture.errors.empty());

	// Same base, path and language: the flags stay as they were.
	ScriptServer::add_global_class("A", "B", "L", "res://a.tst", false, true);
	ScriptServer::add_global_class("A", "B", "L", "res://a2.tst", false, true);
	EXPECT_EQ(ScriptServer::get_global_class_path("A"), "res://a2.tst");

	EXPECT_EQ(ScriptServer::get_global_class_native_base("Missing"), StringName());
	EXPECT_EQ(ScriptServer::get_global_class_path("Missing"), "");
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()");
	EXPECT_EQ(capture.errors[0].function, "get_global_class_native_base");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()");
	EXPECT_EQ(capture.errors[1].function, "get_global_class_path");

	// Appended names are sorted among themselves, behind what the list held.
	LocalVector<StringName> list;
	list.push_back("Zzz");
	ScriptServer::get_global_class_list(list);
	std::vector<std::string> names;
	for (const StringName &name : list) {
		names.push_back(to_std(name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "Zzz", "A", "B", "P", "R" }));

	// Finishing the languages empties the table.
	ScriptServer::finish_languages();
	EXPECT_TRUE(global_class_list().empty());
}

TEST(ScriptLanguageCodeCompletionOption, Characteristics) {
	ErrorCapture capture;
	struct Case {
		const char *base;
		const char *display;
		std::vector<std::pair<int, int>> matches;
		std::vector<int64_t> expected;
	} cases[] = {
		{ "", "Abc", { { 0, 2 } }, { 1024 } },
		{ "ab", "Abc", { { 0, 2 } }, { 1, 0, 1, 1024, 0 } },
		{ "ac", "xabc", { { 1, 1 }, { 3, 1 } }, { 2, 1, 0, 1024, 1 } },
		// Segments from a language's answer that reach outside the texts compare nothing there.
		{ "ab", "ab", { { 1, 5 } }, { 1, 1, 1, 1024, 1 } },
		{ "ab", "Ab", {}, { 0, 1, 0, 1024, 0 } },
	};
	for (const Case &c : cases) {
		ScriptLanguage::CodeCompletionOption option;
		option.display = c.display;
		for (const std::pair<int, int> &m : c.matches) {
			option.matches.push_back(Pair<int, int>(m.first, m.second));
		}
		Array key = option.get_option_characteristics(c.base);
		std::vector<int64_t> got;
		for (int64_t i = 0; i < key.size(); i++) {
			got.push_back(key[i]);
		}
		EXPECT_EQ(got, c.expected) << c.base << " / " << c.display;
		EXPECT_EQ(key.get_typed_builtin(), (uint32_t)Variant::INT);
	}
	EXPECT_TRUE(capture.errors.empty());

	// Cached until the matches change; a stale cache is read with a warning.
	ScriptLanguage::CodeCompletionOption option;
	option.display = "abc";
	option.matches.push_back(Pair<int, int>(0, 1));
	EXPECT_EQ(option.get_option_cached_characteristics().size(), 0);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Characteristics are not up to date.");
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[0].function, "get_option_cached_characteristics");
	EXPECT_EQ(option.get_option_characteristics("a").size(), 5);
	option.location = 0;
	EXPECT_EQ((int)option.get_option_characteristics("a")[3], 1024); // Still the cached key.
	option.clear_characteristics();
	EXPECT_EQ(option.get_option_cached_characteristics().size(), 0);
	EXPECT_EQ(option.get_option_cached_characteristics().get_typed_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(capture.errors.size(), 1u);
}

/*************************************************************************/
/*  Bindings                                                             */
/*************************************************************************/

namespace {

void register_script_classes() {
	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<TestScript>();
}

} // namespace

TEST(ScriptBindings, ScriptMethodsAndSourceCodeProperty) {
	register_script_classes();
	struct Case {
		const char *name;
		bool is_const;
	} methods[] = {
		{ "can_instantiate", true },
		{ "instance_has", true },
		{ "has_source_code", true },
		{ "get_source_code", true },
		{ "set_source_code", false },
		{ "reload", false },
		{ "get_base_script", true },
		{ "get_instance_base_type", true },
		{ "get_global_name", true },
		{ "has_script_signal", true },
		{ "get_script_property_list", false },
		{ "get_script_method_list", false },
		{ "get_script_signal_list", false },
		{ "get_script_constant_map", false },
		{ "get_property_default_value", false },
		{ "is_tool", true },
		{ "is_abstract", true },
		{ "get_rpc_config", true },
	};
	for (const Case &c : methods) {
		MethodBind *bind = ClassDB::get_method("Script", c.name);
		ASSERT_NE(bind, nullptr) << c.name;
		EXPECT_EQ(bind->is_const(), c.is_const) << c.name;
	}
	EXPECT_EQ(ClassDB::get_method("Script", "reload")->get_default_argument_count(), 1);

	PropertyInfo source;
	ASSERT_TRUE(ClassDB::get_property_info("Script", "source_code", &source));
	EXPECT_EQ(source.type, Variant::STRING);
	EXPECT_EQ(source.usage, 0u);
	EXPECT_EQ(ClassDB::get_property_setter("Script", "source_code"), StringName("set_source_code"));
	EXPECT_EQ(ClassDB::get_property_getter("Script", "source_code"), StringName("get_source_code"));
}

TEST(ScriptBindings, ScriptFacingCallsReachTheScript) {
	register_script_classes();
	TestScriptLanguage *language = memnew(TestScriptLanguage);
	Ref<TestScript> base;
	base.instantiate();
	Ref<TestScript> script;
	script.instantiate();
	script->language = language;
	script->base = base;
	script->global_name = "Enemy";
	script->add_property(PropertyInfo(Variant::INT, "hp"), 10);
	script->add_property(PropertyInfo(Variant::STRING, "tag"), "x");
	script->add_method("attack", 1, nullptr);
	script->add_signal(MethodInfo("died"));
	script->constants["LIMIT"] = 3;
	Dictionary rpc;
	Array nested;
	nested.push_back(1);
	rpc["attack"] = nested;
	script->rpc_config = rpc;

	EXPECT_EQ(script->call("get_base_script"), Variant(base.ptr()));
	EXPECT_EQ(script->call("get_global_name"), Variant(StringName("Enemy")));
	EXPECT_EQ(script->call("get_instance_base_type"), Variant(StringName("Object")));
	EXPECT_EQ(script->call("has_script_signal", "died"), Variant(true));
	EXPECT_EQ(script->call("reload"), Variant((int)OK));
	EXPECT_EQ(script->call("get_property_default_value", "hp"), Variant(10));
	EXPECT_EQ(script->call("get_property_default_value", "nothing"), Variant());

	script->set("source_code", "print()");
	EXPECT_EQ(script->get_source_code(), "print()");
	EXPECT_EQ(script->get("source_code"), Variant("print()"));

	// The lists are typed to Dictionary and keep the script's order.
	const Array properties = script->call("get_script_property_list");
	EXPECT_EQ(properties.get_typed_builtin(), (uint32_t)Variant::DICTIONARY);
	ASSERT_EQ(properties.size(), 2);
	EXPECT_EQ(Dictionary(properties[0])["name"], Variant("hp"));
	EXPECT_EQ(Dictionary(properties[1])["name"], Variant("tag"));
	const Array method_list = script->call("get_script_method_list");
	ASSERT_EQ(method_list.size(), 1);
	EXPECT_EQ(Dictionary(method_list[0])["name"], Variant("attack"));
	const Array signal_list = script->call("get_script_signal_list");
	ASSERT_EQ(signal_list.size(), 1);
	EXPECT_EQ(Dictionary(signal_list[0])["name"], Variant("died"));
	const Dictionary constants = script->call("get_script_constant_map");
	EXPECT_EQ(constants.size(), 1);
	EXPECT_EQ(constants[StringName("LIMIT")], Variant(3));

	// A deep copy: changing it leaves the script's configuration alone.
	Dictionary copy = script->call("get_rpc_config");
	EXPECT_EQ(Variant(copy), Variant(rpc));
	Array(copy["attack"]).push_back(2);
	EXPECT_EQ(nested.size(), 1);

	EXPECT_EQ(script->get_saved_class_name(), "Script");
	EXPECT_TRUE(Object::cast_to<Script>(script.ptr()) != nullptr);
	EXPECT_TRUE(Object::cast_to<Resource>(script.ptr()) != nullptr);
	script.unref();
	base.unref();
	memdelete(language);
}

TEST(ScriptBindings, ScriptNameCasingEnumeration) {
	register_script_classes();
	List<StringName> constants;
	ClassDB::get_enum_constants("ScriptLanguage", "ScriptNameCasing", &constants);
	std::vector<std::string> names;
	for (const StringName &name : constants) {
		names.push_back(to_std(name));
		bool ok = false;
		const int64_t value = ClassDB::get_integer_constant("ScriptLanguage", name, &ok);
		EXPECT_TRUE(ok);
		EXPECT_EQ(value, (int64_t)names.size() - 1);
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "SCRIPT_NAME_CASING_AUTO", "SCRIPT_NAME_CASING_PASCAL_CASE", "SCRIPT_NAME_CASING_SNAKE_CASE", "SCRIPT_NAME_CASING_KEBAB_CASE", "SCRIPT_NAME_CASING_CAMEL_CASE" }));
}

/*************************************************************************/
/*  Scripts in values                                                    */
/*************************************************************************/

TEST(ScriptsInValues, TextFormsNameTheScript) {
	TestScriptLanguageScope scope;
	Ref<TestScript> script = scope.new_script();
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));

	struct Case {
		const char *global_name;
		const char *path;
		const char *callable_text;
		const char *signal_text;
		const char *call_error_text;
	} cases[] = {
		{ "", "", "Object::hit", "Object::[signal]died", "'Object::hit': Method not found" },
		{ "", "res://dir/enemy.tst", "Object(enemy.tst)::hit", "Object(enemy.tst)::[signal]died", "'Object(enemy.tst)::hit': Method not found" },
		{ "", "res://level.tscn::3", "Object::hit", "Object::[signal]died", "'Object::hit': Method not found" },
		// Only callables prefer the global name.
		{ "Enemy", "res://dir/enemy.tst", "Object(Enemy)::hit", "Object(enemy.tst)::[signal]died", "'Object(enemy.tst)::hit': Method not found" },
	};
	for (const Case &c : cases) {
		script->global_name = c.global_name;
		script->set_path(c.path);
		EXPECT_EQ(to_std(String(Callable(object, "hit"))), c.callable_text);
		EXPECT_EQ(to_std(String(Signal(object, "died"))), c.signal_text);
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		EXPECT_EQ(to_std(Variant::get_call_error_text(object, "hit", nullptr, 0, ce)), c.call_error_text);
	}
	memdelete(object);
}

TEST(ScriptsInValues, TypedArraysRequireTheScript) {
	TestScriptLanguageScope scope;
	Ref<TestScript> base = scope.new_script();
	Ref<TestScript> derived = scope.new_script();
	derived->base = base;
	Ref<TestScript> other = scope.new_script();

	Object *with_base = memnew(Object);
	with_base->set_script(Variant(base.ptr()));
	Object *with_derived = memnew(Object);
	with_derived->set_script(Variant(derived.ptr()));
	Object *with_other = memnew(Object);
	with_other->set_script(Variant(other.ptr()));
	Object *plain = memnew(Object);

	Array typed;
	typed.set_typed(Variant::OBJECT, "Object", Variant(base.ptr()));
	EXPECT_EQ(typed.get_typed_script(), Variant(base.ptr()));

	ErrorCapture capture;
	typed.push_back(with_base);
	typed.push_back(with_derived);
	typed.push_back(Variant());
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(typed.size(), 3);

	typed.push_back(with_other);
	typed.push_back(plain);
	EXPECT_EQ(typed.size(), 3);
	std::vector<std::string> refusals;
	for (const CapturedError &e : capture.errors) {
		if (!e.message.empty()) {
			refusals.push_back(e.message);
		}
	}
	EXPECT_EQ(refusals, std::vector<std::string>(2, "Attempted to push_back an object into a TypedArray, that does not inherit from 'TestScript'."));

	// An array typed to the derived script may go where the base script is asked for, not the reverse.
	Array of_derived;
	of_derived.set_typed(Variant::OBJECT, "Object", Variant(derived.ptr()));
	of_derived.push_back(with_derived);
	capture.clear();
	Array target;
	target.set_typed(Variant::OBJECT, "Object", Variant(base.ptr()));
	target.assign(of_derived);
	EXPECT_EQ(target.size(), 1);
	Array narrow;
	narrow.set_typed(Variant::OBJECT, "Object", Variant(derived.ptr()));
	narrow.assign(typed);
	EXPECT_LT(narrow.size(), typed.size());
	EXPECT_FALSE(capture.errors.empty());

	for (Object *o : { with_base, with_derived, with_other, plain }) {
		memdelete(o);
	}
}
