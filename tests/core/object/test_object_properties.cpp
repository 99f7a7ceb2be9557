#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_classes.h"
#include "test_script_language.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the emissions of the two signals that property and script changes send.
class SignalCounter : public CallableCustom {
public:
	std::vector<std::string> *log;
	std::string name;

	uint32_t hash() const override { return (uint32_t)(uintptr_t)this; }
	String get_as_text() const override { return "SignalCounter"; }
	CompareEqualFunc get_compare_equal_func() const override {
		return [](const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; };
	}
	CompareLessFunc get_compare_less_func() const override {
		return [](const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; };
	}
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		log->push_back(name);
		r_call_error.error = Callable::CallError::CALL_OK;
	}

	SignalCounter(std::vector<std::string> *p_log, const std::string &p_name) :
			log(p_log), name(p_name) {}
};

void watch(Object *p_object, std::vector<std::string> *p_log) {
	p_object->connect("property_list_changed", Callable(memnew(SignalCounter(p_log, "property_list_changed"))));
	p_object->connect("script_changed", Callable(memnew(SignalCounter(p_log, "script_changed"))));
}

class ObjectPropertiesTest : public ::testing::Test {
protected:
	void SetUp() override { register_object_behaviour_test_classes(); }
};

std::vector<std::string> names_of(const List<PropertyInfo> &p_list) {
	std::vector<std::string> names;
	for (const PropertyInfo &pi : p_list) {
		names.push_back(to_std(pi.name));
	}
	return names;
}

} // namespace

TEST_F(ObjectPropertiesTest, SourcesAreAskedInOrder) {
	TestScriptLanguageScope scope;
	ObDerived *obj = memnew(ObDerived);
	bool valid = false;

	// The class registry's property, through its setter and getter.
	obj->set("number", 3, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(obj->number, 3);
	EXPECT_EQ((int)obj->get("number", &valid), 3);
	EXPECT_TRUE(valid);

	// The class's own handlers.
	obj->set("dynamic", "d", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(String(obj->get("dynamic")), "d");

	// Unknown names: not valid, nothing printed.
	ErrorCapture capture;
	obj->set("unknown", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(obj->get("unknown", &valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_TRUE(capture.errors.empty());

	// A script member of the same name answers first.
	Ref<TestScript> script = scope.new_script();
	script->add_property(PropertyInfo(Variant::INT, "number"), 100);
	obj->set("script", Variant(script.ptr()), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(obj->get("script"), Variant(script.ptr()));
	EXPECT_EQ((int)obj->get("number"), 100);
	obj->set("number", 101);
	EXPECT_EQ((int)obj->get("number"), 101);
	EXPECT_EQ(obj->number, 3);

	// Keyed access takes names only.
	obj->set_keyed(Variant("dynamic"), "k", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(String(obj->get_keyed(StringName("dynamic"), &valid)), "k");
	obj->set_keyed(5, "x", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(obj->get_keyed(5, &valid), Variant());
	EXPECT_FALSE(valid);
	memdelete(obj);
}

TEST_F(ObjectPropertiesTest, Metadata) {
	ObBase *obj = memnew(ObBase);
	std::vector<std::string> signals;
	watch(obj, &signals);

	obj->set_meta("answer", 42);
	EXPECT_EQ(signals, (std::vector<std::string>{ "property_list_changed" }));
	EXPECT_TRUE(obj->has_meta("answer"));
	EXPECT_EQ((int)obj->get("metadata/answer"), 42);

	// Replacing a value sends nothing; underscore names never send.
	obj->set_meta("answer", 43);
	obj->set_meta("_hidden", 1);
	obj->set_meta("_hidden", Variant());
	EXPECT_FALSE(obj->has_meta("_hidden"));
	EXPECT_EQ(signals.size(), 1u);

	// The "metadata/" prefix creates entries through set, but not through get.
	bool valid = false;
	obj->set("metadata/created", "yes", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(String(obj->get_meta("created")), "yes");
	EXPECT_EQ(signals.size(), 2u);
	EXPECT_EQ(obj->get("metadata/missing", &valid), Variant());
	EXPECT_FALSE(valid);

	List<StringName> names;
	obj->get_meta_list(&names);
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names.front()->get(), StringName("answer"));
	EXPECT_EQ(names.back()->get(), StringName("created"));
	const Array script_names = obj->call("get_meta_list");
	EXPECT_EQ(script_names.get_typed_builtin(), Variant::STRING_NAME);
	EXPECT_EQ(script_names.size(), 2);

	// Invalid identifiers are refused for new entries only.
	ErrorCapture capture;
	for (const char *bad : { "1st", "with-hyphen", "" }) {
		capture.clear();
		obj->set_meta(bad, 1);
		EXPECT_FALSE(obj->has_meta(bad)) << bad;
		ASSERT_EQ(capture.errors.size(), 1u) << bad;
		EXPECT_EQ(capture.errors[0].error, "Condition \"!p_name.operator String().is_valid_ascii_identifier()\" is true.");
		EXPECT_EQ(capture.errors[0].message, std::string("Invalid metadata identifier: '") + bad + "'.");
	}

	// Missing entries: a default answers silently; none (or nil) is reported.
	capture.clear();
	EXPECT_EQ((int)obj->get_meta("missing", 7), 7);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(obj->get_meta("missing"), Variant());
	EXPECT_EQ(obj->get_meta("missing", Variant()), Variant());
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: Variant()");
	EXPECT_EQ(capture.errors[0].message, "The object does not have any 'meta' values with the key 'missing'.");

	// Removing sends the signal and drops the "metadata/" property.
	obj->remove_meta("answer");
	EXPECT_FALSE(obj->has_meta("answer"));
	EXPECT_EQ(obj->get("metadata/answer", &valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(signals.size(), 3u);

	// Copies keep the source's order.
	ObBase *copy = memnew(ObBase);
	obj->set_meta("zeta", 1);
	copy->copy_metadata_from(obj);
	List<StringName> copied;
	copy->get_meta_list(&copied);
	ASSERT_EQ(copied.size(), 2);
	EXPECT_EQ(copied.front()->get(), StringName("created"));
	EXPECT_EQ(copied.back()->get(), StringName("zeta"));
	memdelete(copy);
	memdelete(obj);
}

TEST_F(ObjectPropertiesTest, PropertyListOrder) {
	TestScriptLanguageScope scope;
	ObDerived *obj = memnew(ObDerived);
	Ref<TestScript> script = scope.new_script();
	script->add_property(PropertyInfo(Variant::INT, "script_member"), 1);
	obj->set_script(Variant(script.ptr()));
	obj->set_meta("note", "n");
	Ref<ObCounted> resource_like;
	resource_like.instantiate();
	obj->set_meta("thing", Variant(resource_like.ptr()));
	obj->set_meta("code", Variant(script.ptr()));

	List<PropertyInfo> list;
	obj->get_property_list(&list);
	// Object itself adds no category.
	EXPECT_EQ(names_of(list), (std::vector<std::string>{ "ObBase", "number", "dynamic", "ObDerived", "position", "script", "script_member", "metadata/note", "metadata/thing", "metadata/code" }));

	std::vector<PropertyInfo> entries;
	for (const PropertyInfo &pi : list) {
		entries.push_back(pi);
	}
	EXPECT_EQ(entries[0].usage, (uint32_t)PROPERTY_USAGE_CATEGORY);
	EXPECT_EQ(entries[0].hint_string, "ObBase");
	const PropertyInfo &script_entry = entries[5];
	EXPECT_EQ(script_entry.type, Variant::OBJECT);
	EXPECT_EQ(script_entry.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(script_entry.hint_string, "Script");
	EXPECT_EQ(script_entry.class_name, StringName("Script"));
	EXPECT_EQ(script_entry.usage, (uint32_t)(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
	EXPECT_EQ(entries[7].type, Variant::STRING);
	EXPECT_EQ(entries[7].hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(entries[8].hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(entries[8].hint_string, "Resource");
	EXPECT_EQ(entries[8].usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(entries[9].hint_string, "Script");
	EXPECT_EQ(entries[9].usage, (uint32_t)(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));

	// Reversed: the script first, each class before its parent.
	list.clear();
	obj->get_property_list(&list, true);
	EXPECT_EQ(names_of(list), (std::vector<std::string>{ "script_member", "ObDerived", "position", "ObBase", "number", "dynamic", "script", "metadata/note", "metadata/thing", "metadata/code" }));

	// The script-facing form: the forward list as dictionaries.
	const Array dicts = obj->call("get_property_list");
	EXPECT_EQ(dicts.get_typed_builtin(), Variant::DICTIONARY);
	EXPECT_EQ(dicts.size(), 10);

	// A script object has no "script" entry.
	list.clear();
	script->get_property_list(&list);
	for (const PropertyInfo &pi : list) {
		EXPECT_NE(pi.name, "script");
	}
	memdelete(obj);
}

TEST_F(ObjectPropertiesTest, PathsWriteChangedMembersBack) {
	ObDerived *obj = memnew(ObDerived);
	obj->set_position(Vector2(1, 2));
	obj->position_sets = 0;
	bool valid = false;

	obj->set_indexed({ "position", "x" }, 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(obj->position, Vector2(5, 2));
	EXPECT_EQ(obj->position_sets, 1); // Written back whole, through the setter.
	EXPECT_EQ((double)obj->get_indexed({ "position", "y" }, &valid), 2.0);
	EXPECT_TRUE(valid);

	// Through the script-facing form, with a property path.
	obj->call("set_indexed", NodePath(":position:y"), 9);
	EXPECT_EQ(obj->position, Vector2(5, 9));
	EXPECT_EQ((double)obj->call("get_indexed", NodePath(":position:x")), 5.0);

	// A dictionary member, two levels down.
	Dictionary inner;
	inner["count"] = 1;
	Dictionary outer;
	outer["inner"] = inner;
	obj->dynamic = outer;
	obj->set_indexed({ "dynamic", "inner", "count" }, 2, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ((int)obj->get_indexed({ "dynamic", "inner", "count" }), 2);

	// Failures: nothing is written.
	struct Case {
		Vector<StringName> names;
	} failures[] = {
		{ {} },
		{ { "unknown", "x" } },
		{ { "position", "q" } },
		{ { "position", "x", "y" } },
	};
	obj->position_sets = 0;
	for (const Case &c : failures) {
		valid = true;
		obj->set_indexed(c.names, 1, &valid);
		EXPECT_FALSE(valid);
		valid = true;
		if (c.names.size() > 0 && c.names[0] == StringName("unknown")) {
			EXPECT_EQ(obj->get_indexed(c.names, &valid), Variant());
			EXPECT_FALSE(valid);
		}
	}
	EXPECT_EQ(obj->position_sets, 0);
	EXPECT_EQ(obj->position, Vector2(5, 9));
	memdelete(obj);
}

TEST_F(ObjectPropertiesTest, RevertQueries) {
	ObBase *obj = memnew(ObBase);
	EXPECT_TRUE(obj->property_can_revert("number"));
	EXPECT_EQ((int)obj->property_get_revert("number"), -1);
	EXPECT_FALSE(obj->property_can_revert("dynamic"));
	EXPECT_EQ(obj->property_get_revert("dynamic"), Variant());
	EXPECT_EQ((bool)obj->call("property_can_revert", "number"), true);
	memdelete(obj);
}

TEST_F(ObjectPropertiesTest, AttachingScripts) {
	TestScriptLanguageScope scope;
	ObBase *obj = memnew(ObBase);
	std::vector<std::string> signals;
	watch(obj, &signals);

	// Nothing attached and nothing given: nothing happens.
	obj->set_script(Variant());
	EXPECT_TRUE(signals.empty());

	Ref<TestScript> first = scope.new_script();
	obj->set_script(Variant(first.ptr()));
	EXPECT_EQ(obj->get_script(), Variant(first.ptr()));
	EXPECT_EQ(signals, (std::vector<std::string>{ "property_list_changed", "script_changed" }));

	// The same script again: nothing.
	obj->set_script(Variant(first.ptr()));
	EXPECT_EQ(signals.size(), 2u);

	// Errors keep the current script.
	ErrorCapture capture;
	ObBase *not_a_script = memnew(ObBase);
	obj->set_script(Variant(not_a_script));
	memdelete(not_a_script);
	Ref<TestScript> abstract = scope.new_script();
	abstract->abstract = true;
	abstract->set_path("res://abstract.tst");
	obj->set_script(Variant(abstract.ptr()));
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"s.is_null()\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Cannot set object script. Parameter should be null or a reference to a valid script.");
	EXPECT_EQ(capture.errors[1].error, "Condition \"s->is_abstract()\" is true.");
	EXPECT_EQ(capture.errors[1].message, "Cannot set object script. Script 'res://abstract.tst' should not be abstract.");
	EXPECT_EQ(obj->get_script(), Variant(first.ptr()));
	EXPECT_EQ(signals.size(), 2u);

	// A script that cannot be instantiated leaves the object without one.
	Ref<TestScript> dormant = scope.new_script();
	dormant->instantiable = false;
	obj->set_script(Variant(dormant.ptr()));
	EXPECT_EQ(obj->get_script(), Variant());
	EXPECT_EQ(obj->get_script_instance(), nullptr);
	EXPECT_FALSE(first->instance_has(obj));
	EXPECT_EQ(signals.size(), 4u);

	// Any other value detaches.
	obj->set_script(Variant(first.ptr()));
	obj->set_script(5);
	EXPECT_EQ(obj->get_script_instance(), nullptr);
	EXPECT_EQ(signals.size(), 8u);
	memdelete(obj);
}

TEST_F(ObjectPropertiesTest, ScriptInstancesSetDirectly) {
	TestScriptLanguageScope scope;
	ObBase *obj = memnew(ObBase);
	Ref<TestScript> script = scope.new_script();
	TestScriptInstance *instance = memnew(TestScriptInstance(script, obj));
	obj->set_script_instance(instance);
	obj->set_script_instance(instance); // The same instance: kept.
	EXPECT_EQ(obj->get_script_instance(), instance);
	EXPECT_TRUE(script->instance_has(obj));

	obj->set_script_instance(nullptr); // Destroys the old one.
	EXPECT_FALSE(script->instance_has(obj));
	memdelete(obj);
}
