#include "core/object/script_instance.h"

#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "test_script_language.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// An object that counts as a node for the class-family test.
class FakeNode : public Object {
	OVCLASS(FakeNode, Object);

public:
	FakeNode() { _add_known_base(KNOWN_BASE_NODE); }
};

// A script with the int property "speed" (default 5) and the constant "MAX" = 9,
// and a placeholder for it on a plain object.
class PlaceholderTest : public ::testing::Test {
protected:
	TestScriptLanguage *language = nullptr;
	Ref<TestScript> script;
	Object *owner = nullptr;
	PlaceHolderScriptInstance *placeholder = nullptr;

	void SetUp() override {
		language = memnew(TestScriptLanguage);
		script.instantiate();
		script->language = language;
		script->add_property(PropertyInfo(Variant::INT, "speed"), 5);
		script->constants["MAX"] = 9;
		script->add_method("run", 2, nullptr);
		owner = memnew(Object);
		placeholder = script->placeholder_instance_create(owner);
		List<PropertyInfo> properties;
		script->get_script_property_list(&properties);
		HashMap<StringName, Variant> defaults;
		defaults["speed"] = 5;
		placeholder->update(properties, defaults);
	}

	void TearDown() override {
		if (placeholder) {
			memdelete(placeholder);
		}
		memdelete(owner);
		script.unref();
		memdelete(language);
	}

	bool stored(const StringName &p_name) const {
		bool valid = false;
		placeholder->get_property_type(p_name, &valid);
		return valid;
	}
};

} // namespace

TEST_F(PlaceholderTest, KeepsOnlyValuesThatDifferFromTheDefaults) {
	Variant value;
	// The default: nothing stored, and it reads back as the default.
	EXPECT_TRUE(placeholder->set("speed", 5));
	EXPECT_FALSE(stored("speed"));
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(value, Variant(5));

	EXPECT_TRUE(placeholder->set("speed", 8));
	EXPECT_TRUE(stored("speed"));
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(value, Variant(8));
	EXPECT_EQ(placeholder->get_property_type("speed"), Variant::INT);

	// Back to the default erases the entry; 5.0 equals 5.
	EXPECT_TRUE(placeholder->set("speed", 5.0));
	EXPECT_FALSE(stored("speed"));

	// Without a default: refused, nothing stored.
	EXPECT_FALSE(placeholder->set("unknown", 1));
	EXPECT_FALSE(stored("unknown"));
	EXPECT_FALSE(placeholder->get("unknown", value));

	// Constants read like values.
	EXPECT_TRUE(placeholder->get("MAX", value));
	EXPECT_EQ(value, Variant(9));

	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.front()->get().name, "speed");
}

TEST_F(PlaceholderTest, RunsNoCode) {
	Callable::CallError ce;
	EXPECT_EQ(placeholder->callp("run", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	ce.error = Callable::CallError::CALL_OK;
	placeholder->call_const("run", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	bool valid = true;
	EXPECT_EQ(placeholder->get_method_argument_count("run", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(placeholder->is_placeholder());
	EXPECT_EQ(placeholder->get_rpc_config(), Variant());
	EXPECT_EQ(placeholder->get_owner(), owner);
	EXPECT_EQ(placeholder->get_language(), language);
	EXPECT_EQ(placeholder->get_script(), script);

	// Methods are looked up through the script and its bases.
	Ref<TestScript> derived;
	derived.instantiate();
	derived->base = script;
	PlaceHolderScriptInstance *other = derived->placeholder_instance_create(owner);
	EXPECT_TRUE(other->has_method("run"));
	EXPECT_FALSE(other->has_method("walk"));
	memdelete(other);
	ASSERT_EQ(derived->erased_placeholders.size(), 1u);
	EXPECT_EQ(derived->erased_placeholders[0], other);
}

TEST_F(PlaceholderTest, FallbackModeAcceptsAnyProperty) {
	EXPECT_TRUE(placeholder->set("speed", 7));
	script->placeholder_fallback = true;

	Variant value;
	EXPECT_FALSE(placeholder->set("speed", 8));
	EXPECT_TRUE(placeholder->get("speed", value)); // Stored values and constants still read.
	EXPECT_EQ(value, Variant(7));
	EXPECT_TRUE(placeholder->get("MAX", value));
	EXPECT_FALSE(placeholder->has_method("run"));
	List<MethodInfo> methods;
	placeholder->get_method_list(&methods);
	EXPECT_EQ(methods.size(), 0);

	// A property already listed is not listed again.
	placeholder->property_set_fallback("speed", 6, nullptr);
	FakeNode *node = memnew(FakeNode);
	bool valid = true;
	placeholder->property_set_fallback("target", node, &valid);
	EXPECT_FALSE(valid);
	placeholder->property_set_fallback("target", 3, &valid);
	EXPECT_FALSE(valid);
	placeholder->property_set_fallback("label", "x", nullptr);

	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	ASSERT_EQ(list.size(), 3);
	const PropertyInfo &target = list.front()->next()->get();
	EXPECT_EQ(target.name, "target");
	EXPECT_EQ(target.type, Variant::OBJECT);
	EXPECT_EQ(target.hint, PROPERTY_HINT_NODE_TYPE);
	EXPECT_EQ(target.usage, 4098u);
	EXPECT_EQ(list.back()->get().hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(placeholder->property_get_fallback("speed", &valid), Variant(6));

	EXPECT_EQ(placeholder->property_get_fallback("target", &valid), Variant(3));
	EXPECT_TRUE(valid);
	EXPECT_EQ(placeholder->property_get_fallback("MAX", &valid), Variant(9));
	EXPECT_TRUE(valid);
	EXPECT_EQ(placeholder->property_get_fallback("nothing", &valid), Variant());
	EXPECT_FALSE(valid);

	script->placeholder_fallback = false;
	EXPECT_EQ(placeholder->property_get_fallback("target", &valid), Variant());
	EXPECT_FALSE(valid);
	memdelete(node);
}

TEST_F(PlaceholderTest, UpdateFollowsTheScriptsProperties) {
	EXPECT_TRUE(placeholder->set("speed", 8));

	script->add_property(PropertyInfo(Variant::INT, "old"), 1);
	EXPECT_TRUE(placeholder->set("old", 2));
	script->constants.clear();
	script->constants["MIN"] = 0;

	// "speed" became a String; "old" is gone; a group entry is ignored.
	List<PropertyInfo> properties;
	properties.push_back(PropertyInfo(Variant::NIL, "Group", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_GROUP));
	properties.push_back(PropertyInfo(Variant::STRING, "speed"));
	properties.push_back(PropertyInfo(Variant::NIL, "any"));
	HashMap<StringName, Variant> defaults;
	defaults["speed"] = "fast";
	defaults["Group"] = 1;
	defaults["any"] = 4;
	script->defaults["speed"] = "slow";
	placeholder->update(properties, defaults);

	Variant value;
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(value, Variant("fast"));
	EXPECT_FALSE(stored("old"));
	EXPECT_FALSE(stored("Group"));
	// No stored value yet: takes the given default (the script has none for it).
	EXPECT_TRUE(placeholder->get("any", value));
	EXPECT_EQ(value, Variant(4));
	EXPECT_FALSE(placeholder->get("MAX", value));
	EXPECT_TRUE(placeholder->get("MIN", value));

	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	EXPECT_EQ(list.size(), 3);

	// A stored value equal to the script's default is dropped.
	script->defaults["speed"] = "fast";
	placeholder->update(properties, defaults);
	EXPECT_FALSE(stored("speed"));
}

TEST(PlaceholderWithoutScript, HasNoMethodsAndNoDefaults) {
	PlaceHolderScriptInstance *placeholder = memnew(PlaceHolderScriptInstance(nullptr, Ref<Script>(), nullptr));
	Variant value;
	EXPECT_FALSE(placeholder->set("x", 1));
	EXPECT_FALSE(placeholder->get("x", value));
	EXPECT_FALSE(placeholder->has_method("x"));
	List<MethodInfo> methods;
	placeholder->get_method_list(&methods);
	EXPECT_EQ(methods.size(), 0);
	placeholder->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
	memdelete(placeholder);
}

TEST(ScriptInstanceDefaults, ArgumentCountStateAndFallbacks) {
	TestScriptLanguage *language = memnew(TestScriptLanguage);
	Ref<TestScript> base;
	base.instantiate();
	base->language = language;
	base->add_method("jump", 3, nullptr);
	Ref<TestScript> script;
	script.instantiate();
	script->language = language;
	script->base = base;
	script->add_method("run", 1, nullptr);
	script->add_property(PropertyInfo(Variant::INT, "stored", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), 1);
	script->add_property(PropertyInfo(Variant::INT, "shown", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), 2);
	script->rpc_config = 42;
	Object *owner = memnew(Object);
	ScriptInstance *instance = script->instance_create(owner);

	// The first script up the chain that knows the method answers.
	bool valid = false;
	EXPECT_EQ(instance->get_method_argument_count("run", &valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->get_method_argument_count("jump", &valid), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->get_method_argument_count("fly", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(script->get_script_method_argument_count("jump", &valid), 0);
	EXPECT_FALSE(valid);

	// Only stored properties make the state.
	List<Pair<StringName, Variant>> state;
	instance->get_property_state(state);
	ASSERT_EQ(state.size(), 1);
	EXPECT_EQ(state.front()->get().first, StringName("stored"));
	EXPECT_EQ(state.front()->get().second, Variant(1));

	valid = true;
	EXPECT_EQ(instance->property_get_fallback("x", &valid), Variant());
	EXPECT_FALSE(valid);
	valid = true;
	instance->property_set_fallback("x", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(instance->get_rpc_config(), Variant(42));
	EXPECT_FALSE(instance->is_placeholder());
	valid = true;
	EXPECT_EQ(instance->ScriptInstance::to_string(&valid), "");
	EXPECT_FALSE(valid);
	EXPECT_TRUE(instance->ScriptInstance::refcount_decremented());

	memdelete(instance);
	EXPECT_FALSE(script->instance_has(owner));
	memdelete(owner);
	script.unref();
	base.unref();
	memdelete(language);
}

/*************************************************************************/
/*  Scripts attached to objects                                          */
/*************************************************************************/

namespace {

// A language in the script server, a script "Enemy" with the property "hp"
// (default 10), the method "attack" and the signal "died", and a listener
// object whose script counts the calls of "on_died".
class AttachedScriptTest : public ::testing::Test {
protected:
	TestScriptLanguageScope scope;
	Ref<TestScript> script;
	Ref<TestScript> listener_script;
	Object *object = nullptr;
	Object *listener = nullptr;
	int died_calls = 0;
	Variant died_argument;

	void SetUp() override {
		script = scope.new_script();
		script->add_property(PropertyInfo(Variant::INT, "hp"), 10);
		script->add_method("attack", 1, [](TestScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_error) -> Variant {
			if (p_argcount != 1) {
				r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
				r_error.expected = 1;
				return Variant();
			}
			// Spends its argument from the instance's hit points.
			Variant hp;
			p_instance->get("hp", hp);
			p_instance->set("hp", (int64_t)hp - (int64_t)*p_args[0]);
			return p_instance->owner->get("hp");
		});
		script->add_signal(MethodInfo("died", PropertyInfo(Variant::INT, "when")));

		listener_script = scope.new_script();
		listener_script->add_method("on_died", 1, [this](TestScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_error) -> Variant {
			died_calls++;
			died_argument = p_argcount > 0 ? *p_args[0] : Variant();
			return Variant();
		});

		object = memnew(Object);
		object->set_script(Variant(script.ptr()));
		listener = memnew(Object);
		listener->set_script(Variant(listener_script.ptr()));
	}

	void TearDown() override {
		if (object) {
			memdelete(object);
		}
		memdelete(listener);
		script.unref();
		listener_script.unref();
	}

	TestScriptInstance *instance() const { return static_cast<TestScriptInstance *>(object->get_script_instance()); }
};

} // namespace

TEST_F(AttachedScriptTest, CallsAndPropertiesGoThroughTheScript) {
	ASSERT_NE(instance(), nullptr);
	EXPECT_EQ(object->get_script(), Variant(script.ptr()));
	EXPECT_TRUE(script->instance_has(object));

	EXPECT_EQ(object->get("hp"), Variant(10));
	EXPECT_EQ(object->call("attack", 3), Variant(7));
	EXPECT_EQ(object->get("hp"), Variant(7));
	object->set("hp", 20);
	EXPECT_EQ(object->get("hp"), Variant(20));
	EXPECT_TRUE(object->has_method("attack"));
	EXPECT_EQ(object->get_method_argument_count("attack"), 1);

	// The script's call errors stand; a method it lacks is the class's.
	Callable::CallError ce;
	object->callp("attack", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(object->call("get_class"), Variant("Object"));
	object->callp("missing", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	// The script's properties are listed, once.
	List<PropertyInfo> list;
	object->get_property_list(&list);
	int hp_entries = 0;
	for (const PropertyInfo &p : list) {
		hp_entries += p.name == "hp";
	}
	EXPECT_EQ(hp_entries, 1);

	List<MethodInfo> methods;
	object->get_method_list(&methods);
	bool has_attack = false;
	for (const MethodInfo &m : methods) {
		has_attack = has_attack || m.name == "attack";
	}
	EXPECT_TRUE(has_attack);
}

TEST_F(AttachedScriptTest, ScriptSignalsConnectAndEmit) {
	EXPECT_EQ(object->connect("died", Callable(listener, "on_died")), OK);
	EXPECT_EQ(object->emit_signal("died", 5), OK);
	EXPECT_EQ(died_calls, 1);
	EXPECT_EQ(died_argument, Variant(5));

	// Without the script the signal is unknown.
	Object *plain = memnew(Object);
	ErrorCapture capture;
	EXPECT_NE(plain->connect("died", Callable(listener, "on_died")), OK);
	EXPECT_FALSE(capture.errors.empty());
	memdelete(plain);
}

TEST_F(AttachedScriptTest, NotificationsAndTextReachTheInstance) {
	instance()->notifications.clear();
	object->notification(42);
	object->notification(43, true);
	EXPECT_EQ(instance()->notifications, (std::vector<std::pair<int, bool>>{ { 42, false }, { 43, true } }));

	const std::string plain = to_std(object->to_string());
	EXPECT_EQ(plain.rfind("<Object#", 0), 0u);
	script->instance_text = "Enemy!";
	EXPECT_EQ(object->to_string(), "Enemy!");

	// Deleting the object deletes its instance.
	memdelete(object);
	object = nullptr;
	EXPECT_TRUE(script->instances.is_empty());
}

TEST_F(AttachedScriptTest, RefusedAndDetachedScripts) {
	ErrorCapture capture;

	// Not a script: refused, the current script stays.
	object->set_script(Variant(listener));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Cannot set object script. Parameter should be null or a reference to a valid script.");
	EXPECT_EQ(object->get_script(), Variant(script.ptr()));

	capture.clear();
	Ref<TestScript> abstract = scope.new_script();
	abstract->abstract = true;
	abstract->set_path("res://abstract.tst");
	object->set_script(Variant(abstract.ptr()));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Cannot set object script. Script 'res://abstract.tst' should not be abstract.");
	EXPECT_EQ(object->get_script(), Variant(script.ptr()));

	// A script that cannot be instantiated leaves the object without one.
	Ref<TestScript> inert = scope.new_script();
	inert->instantiable = false;
	object->set_script(Variant(inert.ptr()));
	EXPECT_EQ(object->get_script(), Variant());
	EXPECT_TRUE(script->instances.is_empty());

	object->set_script(Variant(script.ptr()));
	object->set_script(Variant());
	EXPECT_EQ(object->get_script_instance(), nullptr);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(AttachedScriptTest, PlaceholderUpdateTellsItsOwner) {
	EXPECT_EQ(object->connect("property_list_changed", Callable(listener, "on_died")), OK);
	PlaceHolderScriptInstance *placeholder = script->placeholder_instance_create(object);

	// Not the owner's instance yet: the owner hears nothing.
	placeholder->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
	EXPECT_EQ(died_calls, 0);

	object->set_script_instance(placeholder);
	placeholder->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
	EXPECT_EQ(died_calls, 1);
	EXPECT_EQ(object->get_script(), Variant(script.ptr()));

	object->set_script_instance(nullptr);
	ASSERT_EQ(script->erased_placeholders.size(), 1u);
	EXPECT_EQ(script->erased_placeholders[0], placeholder);
}

TEST(ScriptOnRefCounted, ReferenceChangesReachTheInstance) {
	TestScriptLanguageScope scope;
	Ref<TestScript> script = scope.new_script();
	Ref<RefCounted> a;
	a.instantiate();
	a->set_script(Variant(script.ptr()));
	TestScriptInstance *instance = static_cast<TestScriptInstance *>(a->get_script_instance());
	ASSERT_NE(instance, nullptr);
	ASSERT_EQ(a->get_reference_count(), 1);
	instance->refcount_increments = 0;
	instance->refcount_decrements = 0;

	// From one to two references, and back.
	Ref<RefCounted> b = a;
	EXPECT_EQ(instance->refcount_increments, 1);
	b.unref();
	EXPECT_EQ(instance->refcount_decrements, 1);

	// The instance may keep the object alive when the last reference goes.
	instance->allow_free = false;
	RefCounted *object = a.ptr();
	const ObjectID id = object->get_instance_id();
	a.unref();
	EXPECT_EQ(instance->refcount_decrements, 2);
	EXPECT_EQ(ObjectDB::get_instance(id), object);
	memdelete(object);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}
