#include "core/object/script_extension.h"
#include "core/object/script_language_extension.h"

#include "core/extension/ov_extension_class.h"
#include "core/object/class_db.h"
#include "test_script_language.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

/*************************************************************************/
/*  A stand-in extension library                                         */
/*************************************************************************/

// What the library offers and what the engine asked of it. One library backs
// the extension class "OvvScript" (under ScriptExtension); each test sets the
// lookups it wants before it creates objects.
struct FakeLibrary {
	std::map<std::string, void *> functions;
	std::vector<std::pair<std::string, uint32_t>> hashed_lookups;
	std::vector<std::string> plain_lookups;
	int calls_with_data = 0;
};

FakeLibrary *library = nullptr;
int extension_instance_marker = 0;

void *lookup(const StringName *p_name) {
	auto it = library->functions.find(to_std(String(*p_name)));
	return it == library->functions.end() ? nullptr : it->second;
}

OVExtensionClassCallVirtual get_virtual_by_hash(void *, OVExtensionConstStringNamePtr p_name_ptr, uint32_t p_hash) {
	const StringName *p_name = static_cast<const StringName *>(p_name_ptr);
	library->hashed_lookups.push_back({ to_std(String(*p_name)), p_hash });
	return (OVExtensionClassCallVirtual)lookup(p_name);
}

OVExtensionClassCallVirtual get_virtual(void *, OVExtensionConstStringNamePtr p_name_ptr) {
	const StringName *p_name = static_cast<const StringName *>(p_name_ptr);
	library->plain_lookups.push_back(to_std(String(*p_name)));
	return (OVExtensionClassCallVirtual)lookup(p_name);
}

void *get_virtual_call_data_by_hash(void *, OVExtensionConstStringNamePtr p_name_ptr, uint32_t p_hash) {
	const StringName *p_name = static_cast<const StringName *>(p_name_ptr);
	library->hashed_lookups.push_back({ to_std(String(*p_name)), p_hash });
	return lookup(p_name);
}

void call_virtual_with_data(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr p_name, void *p_data, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	library->calls_with_data++;
	reinterpret_cast<OVExtensionClassCallVirtualFunction>(p_data)(p_instance, const_cast<const void **>(p_args), r_ret);
}

OVExtensionObjectPtr create_object(void *p_class_userdata, uint8_t p_notify_postinitialize) {
	Object *object = ClassDB::instantiate_no_postinit("ScriptExtension");
	ClassDB::set_object_extension_instance(object, "OvvScript", &extension_instance_marker);
	return object;
}

void free_instance(void *, OVExtensionClassInstancePtr) {}

OVExtensionClass *ovv_record = nullptr;

// Native implementations, in the extension's calling form.
void member_line_42(void *p_instance, const void **p_args, void *r_ret) {
	EXPECT_EQ(p_instance, &extension_instance_marker);
	EXPECT_EQ(*reinterpret_cast<const StringName *>(p_args[0]), StringName("speed"));
	*reinterpret_cast<int64_t *>(r_ret) = 42;
}

void answer_true(void *, const void **, void *r_ret) {
	*reinterpret_cast<uint8_t *>(r_ret) = 1;
}

Object *returned_object = nullptr;
void return_object(void *, const void **, void *r_ret) {
	*reinterpret_cast<Object **>(r_ret) = returned_object;
}

class ScriptExtensionTest : public ::testing::Test {
protected:
	FakeLibrary lib;
	TestScriptLanguageScope scope;

	void SetUp() override {
		library = &lib;
		ClassDB::register_class<Resource>();
		ClassDB::register_abstract_class<Script>();
		ClassDB::register_class<ScriptExtension>();
		ClassDB::register_class<TestScript>();
		if (ovv_record == nullptr) {
			ovv_record = memnew(OVExtensionClass);
			ovv_record->class_name = "OvvScript";
			ovv_record->parent_class_name = "ScriptExtension";
			ovv_record->ovtype = memnew(OVType(ClassDB::get_ovtype("ScriptExtension"), "OvvScript"));
			ovv_record->class_userdata = ovv_record;
			ovv_record->create_instance2 = &create_object;
			ovv_record->free_instance = &free_instance;
			ClassDB::register_extension_class(ovv_record);
		}
		// Every test picks its own lookups.
		ovv_record->get_virtual = nullptr;
		ovv_record->get_virtual_by_hash = nullptr;
		ovv_record->get_virtual_call_data = nullptr;
		ovv_record->get_virtual_call_data_by_hash = nullptr;
		ovv_record->call_virtual_with_data = nullptr;
	}

	void TearDown() override {
		library = nullptr;
	}

	Ref<ScriptExtension> new_extension_object() {
		Object *object = ClassDB::instantiate("OvvScript");
		EXPECT_NE(object, nullptr);
		EXPECT_EQ(object->_get_extension(), ovv_record);
		return Ref<ScriptExtension>(Object::cast_to<ScriptExtension>(object));
	}

	// A script with the given methods, each answering p_answers[name].
	Ref<TestScript> script_answering(const std::map<std::string, Variant> &p_answers) {
		Ref<TestScript> script = scope.new_script();
		for (const auto &answer : p_answers) {
			const Variant value = answer.second;
			script->add_method(StringName(answer.first.c_str()), 1, [value](TestScriptInstance *, const Variant **, int, Callable::CallError &) -> Variant {
				return value;
			});
		}
		return script;
	}
};

} // namespace

/*************************************************************************/
/*  The calling protocol                                                 */
/*************************************************************************/

TEST_F(ScriptExtensionTest, TheHashedLookupResolvesEachWordOnce) {
	ovv_record->get_virtual_by_hash = &get_virtual_by_hash;
	lib.functions["_get_member_line"] = (void *)&member_line_42;

	Ref<ScriptExtension> script = new_extension_object();
	EXPECT_EQ(script->_ovvirtual__get_member_line, nullptr);
	EXPECT_EQ(script->get_member_line("speed"), 42);
	EXPECT_EQ(script->get_member_line("speed"), 42);
	EXPECT_EQ(script->_ovvirtual__get_member_line, (void *)&member_line_42);

	// The hash is that of the signature: a const required virtual with a 32-bit integer result.
	const MethodInfo info = ScriptExtension::_ovvirtual__get_member_line_get_method_info();
	EXPECT_EQ(info.flags, 140u);
	EXPECT_EQ(info.return_val.type, Variant::INT);
	EXPECT_EQ(info.return_val_metadata, 3);
	ASSERT_EQ(lib.hashed_lookups.size(), 1u);
	EXPECT_EQ(lib.hashed_lookups[0].first, "_get_member_line");
	EXPECT_EQ(lib.hashed_lookups[0].second, info.get_compatibility_hash());

	// Not offered: marked as not found, and not looked up again; silent for an optional virtual.
	ErrorCapture capture;
	EXPECT_FALSE(script->is_abstract());
	EXPECT_FALSE(script->is_abstract());
	EXPECT_EQ(script->_ovvirtual__is_abstract, OVVIRTUAL_NOT_FOUND);
	EXPECT_EQ(lib.hashed_lookups.size(), 2u);
	EXPECT_TRUE(capture.errors.empty());

	// Each object resolves its own words.
	Ref<ScriptExtension> other = new_extension_object();
	EXPECT_EQ(other->_ovvirtual__get_member_line, nullptr);
	EXPECT_EQ(other->get_member_line("speed"), 42);
	EXPECT_EQ(lib.hashed_lookups.size(), 3u);
}

TEST_F(ScriptExtensionTest, CallDataGoesThroughTheCallWithDataEntry) {
	ovv_record->get_virtual_by_hash = &get_virtual_by_hash;
	ovv_record->get_virtual_call_data_by_hash = &get_virtual_call_data_by_hash;
	ovv_record->call_virtual_with_data = &call_virtual_with_data;
	lib.functions["_has_source_code"] = (void *)&answer_true;

	Ref<ScriptExtension> script = new_extension_object();
	EXPECT_TRUE(script->has_source_code());
	EXPECT_EQ(lib.calls_with_data, 1);
	EXPECT_EQ(lib.hashed_lookups.size(), 1u);
}

TEST_F(ScriptExtensionTest, ThePlainLookupIsUsedOnlyWithoutRecordedOlderSignatures) {
	ovv_record->get_virtual = &get_virtual;
	lib.functions["_has_source_code"] = (void *)&answer_true;
	lib.functions["_is_valid"] = (void *)&answer_true;

	Ref<ScriptExtension> script = new_extension_object();
	EXPECT_TRUE(script->has_source_code());
	EXPECT_EQ(lib.plain_lookups, (std::vector<std::string>{ "_has_source_code" }));

	// With an older signature of _is_valid on record, a by-name lookup cannot
	// tell which one the library implements: not found, and not asked.
	ClassDB::add_virtual_compatibility_method("ScriptExtension", MethodInfo(Variant::BOOL, "_is_valid", PropertyInfo(Variant::INT, "legacy")));
	ErrorCapture capture;
	EXPECT_FALSE(script->is_valid());
	EXPECT_EQ(script->_ovvirtual__is_valid, OVVIRTUAL_NOT_FOUND);
	EXPECT_EQ(lib.plain_lookups.size(), 1u);
}

TEST_F(ScriptExtensionTest, TheScriptIsAskedFirst) {
	ovv_record->get_virtual_by_hash = &get_virtual_by_hash;
	lib.functions["_get_member_line"] = (void *)&member_line_42;

	// The script answers: the extension is never asked.
	Ref<ScriptExtension> answered = new_extension_object();
	answered->set_script(Variant(script_answering({ { "_get_member_line", "7" } }).ptr()));
	ASSERT_NE(answered->get_script_instance(), nullptr);
	EXPECT_EQ(answered->get_member_line("speed"), 7);
	EXPECT_EQ(answered->_ovvirtual__get_member_line, nullptr);
	EXPECT_TRUE(lib.hashed_lookups.empty());

	// A script without the method lets the extension answer.
	Ref<ScriptExtension> passed_on = new_extension_object();
	passed_on->set_script(Variant(script_answering({ { "_other", 1 } }).ptr()));
	EXPECT_EQ(passed_on->get_member_line("speed"), 42);
	EXPECT_EQ(lib.hashed_lookups.size(), 1u);
	answered->set_script(Variant());
	passed_on->set_script(Variant());
}

TEST_F(ScriptExtensionTest, AReferenceResultKeepsExactlyTheCallersReference) {
	ovv_record->get_virtual_by_hash = &get_virtual_by_hash;
	lib.functions["_get_base_script"] = (void *)&return_object;
	Ref<ScriptExtension> script = new_extension_object();

	// A new object, carrying its creation reference.
	TestScript *fresh = memnew(TestScript);
	returned_object = fresh;
	{
		Ref<Script> base = script->get_base_script();
		EXPECT_EQ(base.ptr(), fresh);
		EXPECT_EQ(base->get_reference_count(), 1);
	}

	// A held object, with one reference added for the caller.
	Ref<TestScript> held = scope.new_script();
	held->reference();
	returned_object = held.ptr();
	{
		Ref<Script> base = script->get_base_script();
		EXPECT_EQ(held->get_reference_count(), 2);
	}
	EXPECT_EQ(held->get_reference_count(), 1);
	returned_object = nullptr;
}

/*************************************************************************/
/*  ScriptExtension                                                      */
/*************************************************************************/

TEST_F(ScriptExtensionTest, NobodyAnsweringGivesTheDefaultsAndOneReportPerVirtual) {
	Ref<ScriptExtension> script;
	script.instantiate();
	ErrorCapture capture;

	EXPECT_FALSE(script->can_instantiate());
	EXPECT_FALSE(script->can_instantiate());
	EXPECT_EQ(script->get_member_line("x"), 0);
	EXPECT_EQ(script->reload(), OK);
	EXPECT_FALSE(script->is_abstract()); // Optional: silent.

	ASSERT_EQ(capture.errors.size(), 3u);
	const char *virtuals[] = { "_can_instantiate", "_get_member_line", "_reload" };
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(capture.errors[i].function, std::string("_ovvirtual_") + virtuals[i] + "_call");
		EXPECT_EQ(capture.errors[i].error, std::string("Required virtual method ScriptExtension::") + virtuals[i] + " must be overridden before calling.");
	}

	// A second object gets the defaults without a report.
	capture.clear();
	Ref<ScriptExtension> other;
	other.instantiate();
	EXPECT_FALSE(other->can_instantiate());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ScriptExtensionTest, AnswersAreConvertedIntoTheCallersContainers) {
	Dictionary method;
	method["name"] = "jump";
	Array args;
	args.push_back(Dictionary());
	args.push_back(Dictionary());
	method["args"] = args;
	Dictionary constants;
	constants["SPEED"] = 3;
	constants["NAME"] = "x";
	Array members;
	members.push_back("hp");
	members.push_back("mp");
	Array methods;
	methods.push_back(method);

	Ref<ScriptExtension> script;
	script.instantiate();
	script->set_script(Variant(script_answering({
												  { "_get_script_method_argument_count", "3" }, // Not an integer: ignored.
												  { "_get_method_info", method },
												  { "_has_property_default_value", true },
												  { "_get_constants", constants },
												  { "_get_members", members },
												  { "_get_script_method_list", methods },
										  })
											   .ptr()));

	bool valid = false;
	EXPECT_EQ(script->get_script_method_argument_count("jump", &valid), 2);
	EXPECT_TRUE(valid);

	// Told there is a default, but nobody gives it: true with nil, and a report.
	ErrorCapture capture;
	Variant value = 5;
	EXPECT_TRUE(script->get_property_default_value("hp", value));
	EXPECT_EQ(value, Variant());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "_ovvirtual__get_property_default_value_call");

	HashMap<StringName, Variant> map;
	map[StringName("SPEED")] = 1;
	script->get_constants(&map);
	EXPECT_EQ(map.size(), 2u);
	EXPECT_EQ(map[StringName("SPEED")], Variant(3));
	EXPECT_EQ(map[StringName("NAME")], Variant("x"));

	HashSet<StringName> set;
	script->get_members(&set);
	EXPECT_TRUE(set.has("hp") && set.has("mp"));

	List<MethodInfo> list;
	list.push_back(MethodInfo("existing"));
	script->get_script_method_list(&list);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.back()->get().name, "jump");
	EXPECT_EQ(list.back()->get().arguments.size(), 2);
	script->set_script(Variant());
}

TEST_F(ScriptExtensionTest, ScriptsCannotHandBackNativePointers) {
	// A script's integer is never taken as an instance address.
	Ref<ScriptExtension> script;
	script.instantiate();
	Object *owner = memnew(Object);
	script->set_script(Variant(script_answering({ { "_instance_create", (int64_t)(uintptr_t)owner } }).ptr()));
	ErrorCapture capture;
	EXPECT_EQ(script->instance_create(owner), nullptr);
	EXPECT_FALSE(capture.errors.empty());
	script->set_script(Variant());
	memdelete(owner);
}

/*************************************************************************/
/*  ScriptLanguageExtension                                              */
/*************************************************************************/

namespace {

class LanguageExtensionTest : public ScriptExtensionTest {
protected:
	ScriptLanguageExtension *language = nullptr;

	void SetUp() override {
		ScriptExtensionTest::SetUp();
		ClassDB::register_abstract_class<ScriptLanguage>();
		ClassDB::register_class<ScriptLanguageExtension>();
		language = memnew(ScriptLanguageExtension);
	}

	void TearDown() override {
		language->set_script(Variant());
		memdelete(language);
		ScriptExtensionTest::TearDown();
	}

	void answer(const std::map<std::string, Variant> &p_answers) {
		language->set_script(Variant(script_answering(p_answers).ptr()));
		ASSERT_NE(language->get_script_instance(), nullptr);
	}
};

Dictionary dict(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
	Dictionary d;
	for (const auto &entry : p_entries) {
		d[entry.first] = entry.second;
	}
	return d;
}

} // namespace

TEST_F(LanguageExtensionTest, TemplatesSkipIncompleteEntries) {
	auto complete = [](const char *p_name) {
		return dict({ { "inherit", "Node" }, { "name", p_name }, { "description", "d" }, { "content", "c" }, { "id", 4 }, { "origin", 1 } });
	};
	Dictionary no_origin = complete("second");
	no_origin.erase("origin");
	Dictionary no_name_nor_id = complete("fourth");
	no_name_nor_id.erase("name");
	no_name_nor_id.erase("id");
	Array templates;
	templates.push_back(complete("first"));
	templates.push_back(no_origin);
	templates.push_back(complete("third"));
	templates.push_back(no_name_nor_id);
	answer({ { "_get_built_in_templates", templates } });

	ErrorCapture capture;
	const Vector<ScriptLanguage::ScriptTemplate> result = language->get_built_in_templates("Node");
	ASSERT_EQ(result.size(), 2);
	EXPECT_EQ(result[0].name, "first");
	EXPECT_EQ(result[1].name, "third");
	EXPECT_EQ(result[1].id, 4);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"!d.has(\"origin\")\" is true. Continuing.",
									   "Condition \"!d.has(\"name\")\" is true. Continuing.",
							   }));
	EXPECT_EQ(capture.errors[0].file, "core/object/script_language_extension.h");
}

TEST_F(LanguageExtensionTest, ValidationFillsOnlyTheListsAskedFor) {
	Array errors;
	errors.push_back(dict({ { "line", 3 }, { "column", 2 }, { "message", "bad" } })); // No path: empty.
	errors.push_back(dict({ { "line", 4 }, { "message", "no column" } }));
	Array safe;
	safe.push_back(7);

	// Without "valid": false, nothing touched.
	answer({ { "_validate", dict({ { "errors", errors } }) } });
	List<ScriptLanguage::ScriptError> list;
	EXPECT_FALSE(language->validate("code", "", nullptr, &list));
	EXPECT_TRUE(list.is_empty());

	answer({ { "_validate", dict({ { "valid", true }, { "errors", errors }, { "safe_lines", safe }, { "functions", PackedStringArray({ "f" }) } }) } });
	ErrorCapture capture;
	List<String> functions;
	HashSet<int> safe_lines;
	EXPECT_TRUE(language->validate("code", "res://a", &functions, &list, nullptr, &safe_lines));
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.front()->get().path, "");
	EXPECT_EQ(list.front()->get().line, 3);
	EXPECT_EQ(list.front()->get().message, "bad");
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"!err.has(\"column\")\" is true. Continuing." }));
	EXPECT_TRUE(safe_lines.has(7));
	ASSERT_EQ(functions.size(), 1);

	// Without an errors list the answer's errors are ignored.
	list.clear();
	capture.clear();
	EXPECT_TRUE(language->validate("code", "res://a", &functions));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(LanguageExtensionTest, CompletionOptionsAndTheirMatches) {
	auto option = [](const Variant &p_matches) {
		Dictionary d = dict({ { "kind", 2 }, { "display", "run" }, { "insert_text", "run()" }, { "font_color", Color(1, 0, 0) }, { "icon", Variant() }, { "default_value", 5 }, { "location", 1024 } });
		if (p_matches.get_type() != Variant::NIL) {
			d["matches"] = p_matches;
		}
		return d;
	};
	Array options;
	options.push_back(option(PackedInt32Array({ 4, 2, 9, 1 })));
	options.push_back(option(PackedInt32Array({ 4, 2, 9 })));

	struct Case {
		Dictionary answer;
		Error result;
		int options;
		bool force;
		std::vector<std::string> reports;
	} cases[] = {
		{ dict({ { "result", OK }, { "options", options }, { "force", true }, { "call_hint", "hint" } }), OK, 1, true, { "Condition \"matches.size() & 1\" is true. Continuing." } },
		// No force: the options stay, the flag does not change.
		{ dict({ { "result", OK }, { "options", options } }), ERR_UNAVAILABLE, 1, false, { "Condition \"matches.size() & 1\" is true. Continuing.", "Condition \"!ret.has(\"force\")\" is true. Returning: ERR_UNAVAILABLE" } },
		// No result: unavailable at once, without a report.
		{ dict({ { "options", options }, { "force", true }, { "call_hint", "hint" } }), ERR_UNAVAILABLE, 0, false, {} },
	};
	for (const Case &c : cases) {
		answer({ { "_complete_code", c.answer } });
		ErrorCapture capture;
		List<ScriptLanguage::CodeCompletionOption> list;
		bool force = false;
		String hint;
		EXPECT_EQ(language->complete_code("code", "res://a", nullptr, &list, force, hint), c.result);
		EXPECT_EQ(list.size(), c.options);
		EXPECT_EQ(force, c.force);
		EXPECT_EQ(capture.texts(), c.reports);
		if (c.options == 1) {
			const ScriptLanguage::CodeCompletionOption &o = list.front()->get();
			EXPECT_EQ(o.display, "run");
			EXPECT_EQ(o.font_color, Color(1, 0, 0));
			ASSERT_EQ(o.matches.size(), 2);
			EXPECT_EQ(o.matches[0].first, 4);
			EXPECT_EQ(o.matches[1].second, 1);
		}
	}
}

TEST_F(LanguageExtensionTest, LookupFillsEveryFieldOrItsDefault) {
	answer({ { "_lookup_code", dict({ { "result", OK } }) } });
	ErrorCapture capture;
	ScriptLanguage::LookupResult result;
	result.location = 9;
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, result), ERR_UNAVAILABLE);
	EXPECT_EQ(result.location, 9);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"!ret.has(\"type\")\" is true. Returning: ERR_UNAVAILABLE" }));

	answer({ { "_lookup_code", dict({ { "result", ERR_BUSY }, { "type", ScriptLanguage::LOOKUP_RESULT_CLASS }, { "class_name", "Node" } }) } });
	result.description = "stale";
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, result), ERR_BUSY);
	EXPECT_EQ(result.type, ScriptLanguage::LOOKUP_RESULT_CLASS);
	EXPECT_EQ(result.class_name, "Node");
	EXPECT_EQ(result.description, "");
	EXPECT_FALSE(result.is_deprecated);
	EXPECT_TRUE(result.script.is_null());
	EXPECT_EQ(result.location, -1);
}

TEST_F(LanguageExtensionTest, OperationDefaultsWhenNobodyAnswers) {
	ErrorCapture capture;
	EXPECT_EQ(language->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_TRUE(language->get_doc_comment_delimiters().is_empty());
	EXPECT_TRUE(capture.errors.empty()); // Both optional.
	EXPECT_EQ(language->find_function("f", "code"), 0);
	EXPECT_EQ(language->open_in_external_editor(Ref<Script>(), 1, 2), OK);
	// Without an answer the caller's code is kept, not wiped.
	String code = "keep";
	language->auto_indent_code(code, 0, 1);
	EXPECT_EQ(code, "keep");

	// An answer that is not a script gives no script.
	Object *not_a_script = memnew(Object);
	answer({ { "_create_script", not_a_script } });
	EXPECT_EQ(language->create_script(), nullptr);
	memdelete(not_a_script);
}

TEST_F(LanguageExtensionTest, DebuggerListsAndGlobalClasses) {
	Array one_value;
	one_value.push_back(1);
	Dictionary locals = dict({ { "locals", PackedStringArray({ "a", "b" }) }, { "values", one_value } });
	Dictionary constants;
	constants[0] = dict({ { "name", "PI2" }, { "value", 6.28 } });
	constants[1] = dict({ { "value", 1 } });
	answer({
			{ "_debug_get_stack_level_locals", locals },
			{ "_get_public_constants", constants },
			{ "_get_global_class_name", dict({ { "name", "Enemy" }, { "base_type", "Node" } }) },
	});

	List<String> names;
	List<Variant> values;
	language->debug_get_stack_level_locals(0, &names, &values);
	EXPECT_EQ(names.size(), 2);
	EXPECT_EQ(values.size(), 1);

	ErrorCapture capture;
	List<Pair<String, Variant>> list;
	language->get_public_constants(&list);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.front()->get().first, "PI2");
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"!d.has(\"name\")\" is true. Continuing." }));

	String base = "unchanged", icon = "unchanged";
	EXPECT_EQ(language->get_global_class_name("res://enemy", &base, &icon), "Enemy");
	EXPECT_EQ(base, "Node");
	EXPECT_EQ(icon, "unchanged");
}
