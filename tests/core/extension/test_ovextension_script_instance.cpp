#include "core/extension/ovextension_script_instance.h"

#include "core/extension/ovextension.h"
#include "core/extension/ovextension_interface.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/object/test_script_language.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace script_instance_test {

// The state of one script instance of a fake library; the callbacks below
// record every call into it, as "name" or "name:detail".
struct LibraryInstance {
	std::vector<std::string> calls;
	int frees = 0;
	Object *owner = nullptr;
	void *language = nullptr;
	Object *script = nullptr;
	// What the callbacks answer or hand out.
	OVExtensionBool answer = 1;
	OVExtensionBool valid_answer = 1;
	OVExtensionPropertyInfo properties[2] = {};
	OVExtensionMethodInfo methods[1] = {};
	bool fill_call_error = false;
	const void *freed_list = nullptr;
	StringName rename_to;
	String rehint_to;
	uint32_t freed_count = 0;

	bool called(const std::string &p_call) const {
		for (const std::string &c : calls) {
			if (c == p_call) {
				return true;
			}
		}
		return false;
	}
};

LibraryInstance *lib(void *p_data) {
	return (LibraryInstance *)p_data;
}

std::string name_of(OVExtensionConstStringNamePtr p_name) {
	return to_std(String(*(const StringName *)p_name));
}

struct Callbacks {
	static OVExtensionBool set(void *d, OVExtensionConstStringNamePtr n, OVExtensionConstVariantPtr v) {
		lib(d)->calls.push_back("set:" + name_of(n) + "=" + to_std(String(*(const Variant *)v)));
		return lib(d)->answer;
	}
	static OVExtensionBool get(void *d, OVExtensionConstStringNamePtr n, OVExtensionVariantPtr r) {
		lib(d)->calls.push_back("get:" + name_of(n));
		*(Variant *)r = 42;
		return lib(d)->answer;
	}
	static const OVExtensionPropertyInfo *get_property_list(void *d, uint32_t *r_count) {
		lib(d)->calls.push_back("get_property_list");
		*r_count = 2;
		return lib(d)->properties;
	}
	static void free_property_list_old(void *d, const OVExtensionPropertyInfo *p_list) {
		lib(d)->calls.push_back("free_property_list_old");
		lib(d)->freed_list = p_list;
	}
	static void free_property_list(void *d, const OVExtensionPropertyInfo *p_list, uint32_t p_count) {
		lib(d)->calls.push_back("free_property_list");
		lib(d)->freed_list = p_list;
		lib(d)->freed_count = p_count;
	}
	static OVExtensionBool property_can_revert(void *d, OVExtensionConstStringNamePtr n) {
		lib(d)->calls.push_back("property_can_revert:" + name_of(n));
		return lib(d)->answer;
	}
	static OVExtensionBool property_get_revert(void *d, OVExtensionConstStringNamePtr n, OVExtensionVariantPtr r) {
		lib(d)->calls.push_back("property_get_revert:" + name_of(n));
		*(Variant *)r = "reverted";
		return lib(d)->answer;
	}
	static OVExtensionObjectPtr get_owner(void *d) {
		return lib(d)->owner;
	}
	static void get_property_state(void *d, OVExtensionScriptInstancePropertyStateAdd p_add, void *p_userdata) {
		const StringName a = "a";
		const StringName b = "b";
		const Variant one = 1;
		const Variant two = "two";
		p_add(&a, &one, p_userdata);
		p_add(&b, &two, p_userdata);
		lib(d)->calls.push_back("get_property_state");
	}
	static const OVExtensionMethodInfo *get_method_list(void *d, uint32_t *r_count) {
		lib(d)->calls.push_back("get_method_list");
		*r_count = 1;
		return lib(d)->methods;
	}
	static void free_method_list_old(void *d, const OVExtensionMethodInfo *p_list) {
		lib(d)->calls.push_back("free_method_list_old");
	}
	static void free_method_list(void *d, const OVExtensionMethodInfo *p_list, uint32_t p_count) {
		lib(d)->calls.push_back("free_method_list:" + std::to_string(p_count));
	}
	static OVExtensionVariantType get_property_type(void *d, OVExtensionConstStringNamePtr n, OVExtensionBool *r_valid) {
		lib(d)->calls.push_back("get_property_type:" + name_of(n) + (*r_valid ? ":preset" : ""));
		*r_valid = lib(d)->valid_answer;
		return Variant::VECTOR2;
	}
	static OVExtensionBool validate_property(void *d, OVExtensionPropertyInfo *p_property) {
		lib(d)->calls.push_back("validate_property");
		return lib(d)->answer;
	}
	static OVExtensionBool has_method(void *d, OVExtensionConstStringNamePtr n) {
		lib(d)->calls.push_back("has_method:" + name_of(n));
		return lib(d)->answer;
	}
	static OVExtensionInt get_method_argument_count(void *d, OVExtensionConstStringNamePtr n, OVExtensionBool *r_valid) {
		lib(d)->calls.push_back("get_method_argument_count:" + name_of(n));
		*r_valid = lib(d)->valid_answer;
		return 3;
	}
	static void call(void *d, OVExtensionConstStringNamePtr m, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_count, OVExtensionVariantPtr r_ret, OVExtensionCallError *r_error) {
		std::string line = "call:" + name_of(m) + "(";
		for (OVExtensionInt i = 0; i < p_count; i++) {
			line += (i ? "," : "") + to_std(String(*(const Variant *)p_args[i]));
		}
		lib(d)->calls.push_back(line + ")");
		*(Variant *)r_ret = p_count * 10;
		if (lib(d)->fill_call_error) {
			r_error->error = OVEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error->argument = 1;
			r_error->expected = 2;
		}
	}
	static void notification_old(void *d, int32_t p_what) {
		lib(d)->calls.push_back("notification_old:" + std::to_string(p_what));
	}
	static void notification(void *d, int32_t p_what, OVExtensionBool p_reversed) {
		lib(d)->calls.push_back("notification:" + std::to_string(p_what) + (p_reversed ? ":reversed" : ""));
	}
	static void to_string(void *d, OVExtensionBool *r_valid, OVExtensionStringPtr r_text) {
		*(String *)r_text = "text";
		*r_valid = lib(d)->valid_answer;
	}
	static void refcount_incremented(void *d) {
		lib(d)->calls.push_back("refcount_incremented");
	}
	static OVExtensionBool refcount_decremented(void *d) {
		lib(d)->calls.push_back("refcount_decremented");
		return lib(d)->answer;
	}
	static OVExtensionObjectPtr get_script(void *d) {
		return lib(d)->script;
	}
	static OVExtensionBool is_placeholder(void *d) {
		return lib(d)->answer;
	}
	static OVExtensionBool set_fallback(void *d, OVExtensionConstStringNamePtr n, OVExtensionConstVariantPtr v) {
		lib(d)->calls.push_back("set_fallback:" + name_of(n));
		return lib(d)->answer;
	}
	static OVExtensionBool get_fallback(void *d, OVExtensionConstStringNamePtr n, OVExtensionVariantPtr r) {
		lib(d)->calls.push_back("get_fallback:" + name_of(n));
		*(Variant *)r = 7;
		return lib(d)->answer;
	}
	static OVExtensionScriptLanguagePtr get_language(void *d) {
		return lib(d)->language;
	}
	static void free(void *d) {
		lib(d)->frees++;
	}
	// Stands in the slots that the engine must never call.
	static void never(void *d) {
		ADD_FAILURE() << "a slot that is never read was called";
	}
};

// A current record with every callback set.
OVExtensionScriptInstanceInfo3 full_info3() {
	OVExtensionScriptInstanceInfo3 info = {};
	info.set_func = &Callbacks::set;
	info.get_func = &Callbacks::get;
	info.get_property_list_func = &Callbacks::get_property_list;
	info.free_property_list_func = &Callbacks::free_property_list;
	info.property_can_revert_func = &Callbacks::property_can_revert;
	info.property_get_revert_func = &Callbacks::property_get_revert;
	info.get_owner_func = &Callbacks::get_owner;
	info.get_property_state_func = &Callbacks::get_property_state;
	info.get_method_list_func = &Callbacks::get_method_list;
	info.free_method_list_func = &Callbacks::free_method_list;
	info.get_property_type_func = &Callbacks::get_property_type;
	info.validate_property_func = &Callbacks::validate_property;
	info.has_method_func = &Callbacks::has_method;
	info.get_method_argument_count_func = &Callbacks::get_method_argument_count;
	info.call_func = &Callbacks::call;
	info.notification_func = &Callbacks::notification;
	info.to_string_func = &Callbacks::to_string;
	info.refcount_incremented_func = &Callbacks::refcount_incremented;
	info.refcount_decremented_func = &Callbacks::refcount_decremented;
	info.get_script_func = &Callbacks::get_script;
	info.is_placeholder_func = &Callbacks::is_placeholder;
	info.set_fallback_func = &Callbacks::set_fallback;
	info.get_fallback_func = &Callbacks::get_fallback;
	info.get_language_func = &Callbacks::get_language;
	info.free_func = &Callbacks::free;
	return info;
}

// The interface functions, looked up as a library does.
class ScriptInstanceInterfaceTest : public ::testing::Test {
protected:
	OVExtensionInterfaceScriptInstanceCreate create = nullptr;
	OVExtensionInterfaceScriptInstanceCreate2 create2 = nullptr;
	OVExtensionInterfaceScriptInstanceCreate3 create3 = nullptr;
	OVExtensionInterfacePlaceHolderScriptInstanceCreate placeholder_create = nullptr;
	OVExtensionInterfacePlaceHolderScriptInstanceUpdate placeholder_update = nullptr;
	OVExtensionInterfaceObjectGetScriptInstance get_instance = nullptr;
	OVExtensionInterfaceObjectSetScriptInstance set_instance = nullptr;

	LibraryInstance data;
	// Names and texts that the library's records point to.
	StringName prop_name_a = "speed";
	StringName prop_name_b = "label";
	StringName class_name = "Node";
	String hint_text = "0,10";
	StringName method_name = "run";
	Variant method_defaults[2] = { 1, "x" };

	void SetUp() override {
		OVExtension::initialize_interface();
		create = (OVExtensionInterfaceScriptInstanceCreate)ovextension_get_proc_address("script_instance_create");
		create2 = (OVExtensionInterfaceScriptInstanceCreate2)ovextension_get_proc_address("script_instance_create2");
		create3 = (OVExtensionInterfaceScriptInstanceCreate3)ovextension_get_proc_address("script_instance_create3");
		placeholder_create = (OVExtensionInterfacePlaceHolderScriptInstanceCreate)ovextension_get_proc_address("placeholder_script_instance_create");
		placeholder_update = (OVExtensionInterfacePlaceHolderScriptInstanceUpdate)ovextension_get_proc_address("placeholder_script_instance_update");
		get_instance = (OVExtensionInterfaceObjectGetScriptInstance)ovextension_get_proc_address("object_get_script_instance");
		set_instance = (OVExtensionInterfaceObjectSetScriptInstance)ovextension_get_proc_address("object_set_script_instance");
		ASSERT_NE(create, nullptr);
		ASSERT_NE(create2, nullptr);
		ASSERT_NE(create3, nullptr);
		ASSERT_NE(placeholder_create, nullptr);
		ASSERT_NE(placeholder_update, nullptr);
		ASSERT_NE(get_instance, nullptr);
		ASSERT_NE(set_instance, nullptr);

		data.properties[0] = { Variant::INT, &prop_name_a, &class_name, PROPERTY_HINT_RANGE, &hint_text, PROPERTY_USAGE_DEFAULT };
		data.properties[1] = { Variant::STRING, &prop_name_b, &class_name, PROPERTY_HINT_NONE, &hint_text, PROPERTY_USAGE_STORAGE };
		OVExtensionMethodInfo &m = data.methods[0];
		m.name = &method_name;
		m.return_value = { Variant::BOOL, &prop_name_a, &class_name, 0, &hint_text, PROPERTY_USAGE_DEFAULT };
		m.flags = METHOD_FLAG_VARARG;
		m.id = 17;
		m.argument_count = 2;
		m.arguments = data.properties;
		m.default_argument_count = 2;
		m.default_arguments = method_defaults;
	}

	void TearDown() override {
		OVExtension::finalize_interface();
	}
};

TEST_F(ScriptInstanceInterfaceTest, CurrentRecordForwardsEveryOperation) {
	const OVExtensionScriptInstanceInfo3 info = full_info3();
	TestScriptLanguage language;
	Object owner;
	data.owner = &owner;
	data.language = &language;
	ScriptInstance *si = (ScriptInstance *)create3(&info, &data);

	EXPECT_TRUE(si->set("hp", 5));
	Variant value;
	EXPECT_TRUE(si->get("hp", value));
	EXPECT_EQ(value, Variant(42));
	EXPECT_TRUE(si->property_can_revert("hp"));
	EXPECT_TRUE(si->property_get_revert("hp", value));
	EXPECT_EQ(value, Variant("reverted"));
	EXPECT_EQ(si->get_owner(), &owner);
	EXPECT_EQ(si->get_language(), &language);
	EXPECT_TRUE(si->has_method("run"));
	EXPECT_TRUE(si->is_placeholder());

	bool valid = false;
	EXPECT_EQ(si->get_property_type("hp", &valid), Variant::VECTOR2);
	EXPECT_TRUE(valid);
	valid = false;
	EXPECT_EQ(si->get_method_argument_count("run", &valid), 3);
	EXPECT_TRUE(valid);

	si->notification(13, true);
	si->refcount_incremented();
	EXPECT_TRUE(si->refcount_decremented());

	si->property_set_fallback("fb", 1, &valid);
	EXPECT_TRUE(valid);
	valid = false;
	EXPECT_EQ(si->property_get_fallback("fb", &valid), Variant(7));
	EXPECT_TRUE(valid);

	List<Pair<StringName, Variant>> state;
	si->get_property_state(state);
	ASSERT_EQ(state.size(), 2);
	EXPECT_EQ(state.front()->get().first, StringName("a"));
	EXPECT_EQ(state.front()->get().second, Variant(1));
	EXPECT_EQ(state.back()->get().first, StringName("b"));
	EXPECT_EQ(state.back()->get().second, Variant("two"));

	const std::vector<std::string> expected = {
		"set:hp=5",
		"get:hp",
		"property_can_revert:hp",
		"property_get_revert:hp",
		"has_method:run",
		"get_property_type:hp",
		"get_method_argument_count:run",
		"notification:13:reversed",
		"refcount_incremented",
		"refcount_decremented",
		"set_fallback:fb",
		"get_fallback:fb",
		"get_property_state",
	};
	EXPECT_EQ(data.calls, expected);

	memdelete(si);
	EXPECT_EQ(data.frees, 1);
}

TEST_F(ScriptInstanceInterfaceTest, ListsAreConvertedAndHandedBack) {
	const OVExtensionScriptInstanceInfo3 info = full_info3();
	ScriptInstance *si = (ScriptInstance *)create3(&info, &data);

	List<PropertyInfo> properties;
	si->get_property_list(&properties);
	ASSERT_EQ(properties.size(), 2);
	const PropertyInfo &p = properties.front()->get();
	EXPECT_EQ(p.type, Variant::INT);
	EXPECT_EQ(p.name, "speed");
	EXPECT_EQ(p.class_name, StringName("Node"));
	EXPECT_EQ(p.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(p.hint_string, "0,10");
	EXPECT_EQ(p.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(properties.back()->get().name, "label");
	EXPECT_EQ(data.freed_list, data.properties);
	EXPECT_EQ(data.freed_count, 2u);

	List<MethodInfo> methods;
	si->get_method_list(&methods);
	ASSERT_EQ(methods.size(), 1);
	const MethodInfo &m = methods.front()->get();
	EXPECT_EQ(m.name, "run");
	EXPECT_EQ(m.return_val.type, Variant::BOOL);
	EXPECT_EQ(m.flags, (uint32_t)METHOD_FLAG_VARARG);
	EXPECT_EQ(m.id, 17);
	ASSERT_EQ(m.arguments.size(), 2);
	EXPECT_EQ(m.arguments[1].name, "label");
	ASSERT_EQ(m.default_arguments.size(), 2);
	EXPECT_EQ(m.default_arguments[0], Variant(1));
	EXPECT_EQ(m.default_arguments[1], Variant("x"));
	EXPECT_TRUE(data.called("free_method_list:1"));
	memdelete(si);
}

TEST_F(ScriptInstanceInterfaceTest, EmptyRecordGivesTheFixedAnswers) {
	const OVExtensionScriptInstanceInfo3 info = {};
	ScriptInstance *si = (ScriptInstance *)create3(&info, &data);

	Variant value = 3;
	EXPECT_FALSE(si->set("a", 1));
	EXPECT_FALSE(si->get("a", value));
	EXPECT_FALSE(si->property_can_revert("a"));
	EXPECT_FALSE(si->property_get_revert("a", value));
	EXPECT_FALSE(si->has_method("a"));
	EXPECT_FALSE(si->is_placeholder());
	EXPECT_EQ(si->get_owner(), nullptr);
	EXPECT_EQ(si->get_language(), nullptr);
	EXPECT_TRUE(si->get_script().is_null());

	// Flags and call errors the caller preset are left as they were.
	bool valid = true;
	EXPECT_EQ(si->get_property_type("a", &valid), Variant::NIL);
	EXPECT_TRUE(valid);
	EXPECT_EQ(si->to_string(&valid), String());
	EXPECT_TRUE(valid);
	si->property_set_fallback("a", 1, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(si->property_get_fallback("a", &valid), Variant());
	EXPECT_TRUE(valid);
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
	error.argument = 5;
	EXPECT_EQ(si->callp("a", nullptr, 0, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(error.argument, 5);

	List<PropertyInfo> properties;
	si->get_property_list(&properties);
	List<MethodInfo> methods;
	si->get_method_list(&methods);
	EXPECT_TRUE(properties.is_empty());
	EXPECT_TRUE(methods.is_empty());
	PropertyInfo property(Variant::INT, "a");
	si->validate_property(property);
	EXPECT_EQ(property.name, "a");

	// Without the callback a reference-counted object may still die.
	EXPECT_TRUE(si->refcount_decremented());
	memdelete(si);
}

TEST_F(ScriptInstanceInterfaceTest, CallErrorIsZeroedBeforeTheLibraryAndCopiedAfter) {
	const OVExtensionScriptInstanceInfo3 info = full_info3();
	ScriptInstance *si = (ScriptInstance *)create3(&info, &data);
	const Variant a = 1;
	const Variant b = "b";
	const Variant *args[] = { &a, &b };

	// The library leaves the record unfilled: the call reports success.
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	error.argument = 9;
	error.expected = 9;
	EXPECT_EQ(si->callp("run", args, 2, error), Variant(20));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, 0);
	EXPECT_TRUE(data.called("call:run(1,b)"));

	data.fill_call_error = true;
	si->callp("run", args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.argument, 1);
	EXPECT_EQ(error.expected, 2);
	memdelete(si);
}

TEST_F(ScriptInstanceInterfaceTest, TextOfAnInvalidAnswerIsReturnedWithTheFlagFalse) {
	const OVExtensionScriptInstanceInfo3 info = full_info3();
	ScriptInstance *si = (ScriptInstance *)create3(&info, &data);
	data.valid_answer = 0;
	bool valid = true;
	EXPECT_EQ(si->to_string(&valid), "text");
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(si->get_property_type("a", &valid), Variant::VECTOR2);
	EXPECT_FALSE(valid);
	// The validity byte handed to the library starts false.
	EXPECT_TRUE(data.called("get_property_type:a"));
	memdelete(si);
}

TEST_F(ScriptInstanceInterfaceTest, ValidatePropertyWritesBackOnlyOnTrue) {
	struct Renamer {
		static OVExtensionBool validate(void *d, OVExtensionPropertyInfo *p) {
			p->name = &lib(d)->rename_to;
			p->hint_string = &lib(d)->rehint_to;
			p->type = Variant::FLOAT;
			p->usage = PROPERTY_USAGE_NO_EDITOR;
			return lib(d)->answer;
		}
	};
	data.rename_to = "renamed";
	data.rehint_to = "new hint";
	OVExtensionScriptInstanceInfo3 info = {};
	info.validate_property_func = &Renamer::validate;
	ScriptInstance *si = (ScriptInstance *)create3(&info, &data);

	PropertyInfo property(Variant::INT, "speed", PROPERTY_HINT_RANGE, "0,10");
	data.answer = 0;
	si->validate_property(property);
	EXPECT_EQ(property.name, "speed");
	EXPECT_EQ(property.type, Variant::INT);
	EXPECT_EQ(property.hint_string, "0,10");

	data.answer = 1;
	si->validate_property(property);
	EXPECT_EQ(property.name, "renamed");
	EXPECT_EQ(property.type, Variant::FLOAT);
	EXPECT_EQ(property.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(property.hint_string, "new hint");
	EXPECT_EQ(property.usage, (uint32_t)PROPERTY_USAGE_NO_EDITOR);
	memdelete(si);
}

TEST_F(ScriptInstanceInterfaceTest, VersionOneRecordUsesItsOldFormCallbacks) {
	OVExtensionScriptInstanceInfo info = {};
	info.get_property_list_func = &Callbacks::get_property_list;
	info.free_property_list_func = &Callbacks::free_property_list_old;
	info.get_method_list_func = &Callbacks::get_method_list;
	info.free_method_list_func = &Callbacks::free_method_list_old;
	info.notification_func = &Callbacks::notification_old;
	info.call_func = &Callbacks::call;
	info.free_func = &Callbacks::free;
	ScriptInstance *si = (ScriptInstance *)create(&info, &data);
	// The record is copied: the library may change or free its own.
	info.call_func = nullptr;

	si->notification(13, true);
	List<PropertyInfo> properties;
	si->get_property_list(&properties);
	List<MethodInfo> methods;
	si->get_method_list(&methods);
	Callable::CallError error;
	si->callp("go", nullptr, 0, error);
	bool valid = true;
	EXPECT_EQ(si->get_method_argument_count("go", &valid), 0); // No script to ask.
	EXPECT_FALSE(valid);

	const std::vector<std::string> expected = { "notification_old:13", "get_property_list", "free_property_list_old", "get_method_list", "free_method_list_old", "call:go()" };
	EXPECT_EQ(data.calls, expected);
	EXPECT_EQ(properties.size(), 2);
	memdelete(si);
	EXPECT_EQ(data.frees, 1);
}

TEST_F(ScriptInstanceInterfaceTest, VersionTwoRecordNeverReadsItsUnusedWords) {
	OVExtensionScriptInstanceInfo2 info = {};
	info.unused_word_32 = (void *)&Callbacks::never;
	info.unused_word_96 = (void *)&Callbacks::never;
	info.get_property_list_func = &Callbacks::get_property_list;
	info.free_property_list_func = &Callbacks::free_property_list_old;
	info.notification_func = &Callbacks::notification;
	info.free_func = &Callbacks::free;
	ScriptInstance *si = (ScriptInstance *)create2(&info, &data);

	si->notification(13, true);
	List<PropertyInfo> properties;
	si->get_property_list(&properties);
	PropertyInfo property(Variant::INT, "speed");
	si->validate_property(property);
	EXPECT_EQ(property.name, "speed");

	const std::vector<std::string> expected = { "notification:13:reversed", "get_property_list", "free_property_list_old" };
	EXPECT_EQ(data.calls, expected);
	memdelete(si);
	EXPECT_EQ(data.frees, 1);
}

TEST_F(ScriptInstanceInterfaceTest, VersionThreeWithoutFreeListKeepsTheLibrarysArray) {
	OVExtensionScriptInstanceInfo3 info = {};
	info.get_property_list_func = &Callbacks::get_property_list;
	ScriptInstance *si = (ScriptInstance *)create3(&info, &data);
	List<PropertyInfo> properties;
	si->get_property_list(&properties);
	EXPECT_EQ(properties.size(), 2);
	EXPECT_EQ(data.freed_list, nullptr);
	memdelete(si);
	// The caller's record is used in place and stays the library's.
	EXPECT_EQ(info.get_property_list_func, &Callbacks::get_property_list);
}

TEST_F(ScriptInstanceInterfaceTest, LibraryTypesOutOfRangeBecomeNilWithAReport) {
	struct BadType {
		static OVExtensionVariantType get_property_type(void *, OVExtensionConstStringNamePtr, OVExtensionBool *r_valid) {
			*r_valid = 1;
			return 99;
		}
	};
	OVExtensionScriptInstanceInfo3 info = {};
	info.get_property_type_func = &BadType::get_property_type;
	info.get_property_list_func = &Callbacks::get_property_list;
	ScriptInstance *si = (ScriptInstance *)create3(&info, &data);
	data.properties[1].type = -1;

	ErrorCapture capture;
	EXPECT_EQ(si->get_property_type("a"), Variant::NIL);
	List<PropertyInfo> properties;
	si->get_property_list(&properties);
	ASSERT_EQ(properties.size(), 2);
	EXPECT_EQ(properties.back()->get().type, Variant::NIL);
	EXPECT_EQ(capture.errors.size(), 2u);
	memdelete(si);
}

TEST_F(ScriptInstanceInterfaceTest, GetScriptTakesAReference) {
	Ref<TestScript> script;
	script.instantiate();
	data.script = script.ptr();
	OVExtensionScriptInstanceInfo3 info = {};
	info.get_script_func = &Callbacks::get_script;
	ScriptInstance *si = (ScriptInstance *)create3(&info, &data);

	const int before = script->get_reference_count();
	{
		Ref<Script> got = si->get_script();
		EXPECT_EQ(got.ptr(), script.ptr());
		EXPECT_EQ(script->get_reference_count(), before + 1);
	}
	EXPECT_EQ(script->get_reference_count(), before);

	// A library object that is not a script gives no script.
	Object plain;
	data.script = &plain;
	EXPECT_TRUE(si->get_script().is_null());
	memdelete(si);
}

TEST_F(ScriptInstanceInterfaceTest, ReferenceCountedObjectWithoutDecrementCallbackIsFreed) {
	OVExtensionScriptInstanceInfo3 info = {};
	info.free_func = &Callbacks::free;
	ObjectID id;
	{
		Ref<RefCounted> object;
		object.instantiate();
		id = object->get_instance_id();
		set_instance(object.ptr(), create3(&info, &data));
		Ref<RefCounted> second = object;
	}
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(data.frees, 1);
}

TEST_F(ScriptInstanceInterfaceTest, ObjectScriptInstanceIsSetAndFoundByLanguage) {
	TestScriptLanguage language;
	TestScriptLanguage other_language;
	data.language = &language;
	OVExtensionScriptInstanceInfo3 info = {};
	info.get_language_func = &Callbacks::get_language;
	info.free_func = &Callbacks::free;
	Object object;

	EXPECT_EQ(get_instance(&object, &language), nullptr); // No script instance yet.
	set_instance(&object, create3(&info, &data));
	EXPECT_EQ(get_instance(&object, &language), &data);
	EXPECT_EQ(get_instance(&object, &other_language), nullptr);
	EXPECT_EQ(get_instance(&object, nullptr), nullptr);
	EXPECT_EQ(get_instance(nullptr, &language), nullptr);

	// Replacing the instance frees the previous one.
	LibraryInstance second;
	second.language = &language;
	set_instance(&object, create3(&info, &second));
	EXPECT_EQ(data.frees, 1);
	EXPECT_EQ(get_instance(&object, &language), &second);
	set_instance(&object, nullptr);
	EXPECT_EQ(second.frees, 1);

	ErrorCapture capture;
	set_instance(nullptr, nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"p_object\" is null.");
	EXPECT_EQ(capture.errors[0].function, "ovextension_object_set_script_instance");
	EXPECT_EQ(capture.errors[0].file, "core/extension/ovextension_interface.cpp");
}

TEST_F(ScriptInstanceInterfaceTest, PlaceholderIsCreatedAndUpdatedFromContainers) {
	TestScriptLanguage language;
	Ref<TestScript> script;
	script.instantiate();
	script->language = &language;
	Object owner;
	ScriptInstance *si = (ScriptInstance *)placeholder_create(&language, script.ptr(), &owner);
	ASSERT_NE(si, nullptr);
	EXPECT_TRUE(si->is_placeholder());
	EXPECT_EQ(si->get_language(), &language);
	EXPECT_EQ(si->get_owner(), &owner);
	EXPECT_EQ(si->get_script().ptr(), script.ptr());

	Array properties;
	properties.push_back(Dictionary(PropertyInfo(Variant::INT, "speed")));
	properties.push_back(7); // Not a dictionary: an empty description.
	properties.push_back(Dictionary(PropertyInfo(Variant::STRING, "label")));
	Dictionary values;
	values["speed"] = 3;
	values[StringName("label")] = "x";
	values[5] = "unnamed"; // Other keys become the empty name.
	placeholder_update(si, &properties, &values);

	List<PropertyInfo> list;
	si->get_property_list(&list);
	std::vector<std::string> names;
	for (const PropertyInfo &p : list) {
		names.push_back(to_std(p.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "speed", "", "label" }));
	Variant value;
	EXPECT_TRUE(si->get("speed", value));
	EXPECT_EQ(value, Variant(3));
	EXPECT_TRUE(si->get("label", value));
	EXPECT_EQ(value, Variant("x"));
	EXPECT_TRUE(si->get(StringName(), value));
	EXPECT_EQ(value, Variant("unnamed"));
	memdelete(si);
}

TEST_F(ScriptInstanceInterfaceTest, PlaceholderUpdateRefusesOtherInstances) {
	OVExtensionScriptInstanceInfo3 info = full_info3();
	ScriptInstance *si = (ScriptInstance *)create3(&info, &data);
	Array properties;
	properties.push_back(Dictionary(PropertyInfo(Variant::INT, "speed")));
	Dictionary values;
	values["speed"] = 3;

	ErrorCapture capture;
	placeholder_update(si, &properties, &values);
	placeholder_update(nullptr, &properties, &values);
	ASSERT_EQ(capture.errors.size(), 2u);
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.error, "Parameter \"placeholder\" is null.");
		EXPECT_EQ(e.message, "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");
		EXPECT_EQ(e.function, "ovextension_placeholder_script_instance_update");
	}
	EXPECT_TRUE(data.calls.empty());
	memdelete(si);
}

} // namespace script_instance_test
