#include "core/core_bind_class_db.h"

#include "core/object/class_db_binding.h"
#include "core/object/method_bind.h"
#include "core/object/test_classes.h"
#include "test_utils.h"

#include <gtest/gtest.h>

// Members of their own, so that other tests' additions to shared classes do not show.
class CbdBase : public Object {
	OVCLASS(CbdBase, Object);

public:
	enum Mode {
		MODE_A,
		MODE_B,
	};
	enum Flags {
		FLAG_X = 1,
	};
	static constexpr int ANSWER = 42;
	int add(int p_a, int p_b) const { return p_a + p_b; }

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(CbdBase::Mode)
VARIANT_BITFIELD_CAST(CbdBase::Flags)

void CbdBase::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add", "a", "b"), &CbdBase::add);
	BIND_CONSTANT(ANSWER);
	BIND_ENUM_CONSTANT(MODE_A);
	BIND_ENUM_CONSTANT(MODE_B);
	BIND_BITFIELD_FLAG(FLAG_X);
	ADD_SIGNAL(MethodInfo("changed", PropertyInfo(Variant::INT, "value")));
	ADD_SIGNAL(MethodInfo("reset"));
}

class CbdDerived : public CbdBase {
	OVCLASS(CbdDerived, CbdBase);

public:
	enum Mode {
		MODE_C = 2,
	};
	String who() const { return "derived"; }

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(CbdDerived::Mode)

void CbdDerived::_bind_methods() {
	ClassDB::bind_method(D_METHOD("who"), &CbdDerived::who);
	BIND_ENUM_CONSTANT(MODE_C);
	ClassDB::bind_integer_constant(get_class_static(), StringName(), "value", 99);
	ADD_SIGNAL(MethodInfo("derived_signal"));
}

namespace {

class CoreBindClassDBTest : public ::testing::Test {
protected:
	CoreBind::Special::ClassDB *db = nullptr;

	void SetUp() override {
		register_classdb_test_classes();
		ClassDB::register_class<CbdBase>();
		ClassDB::register_class<CbdDerived>();
		ClassDB::register_class<CoreBind::Special::ClassDB>();
		db = memnew(CoreBind::Special::ClassDB);
	}
	void TearDown() override { memdelete(db); }

	// Calls class_call_static through its binding, as a script does.
	Variant call_static(std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
		std::vector<Variant> args(p_args);
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : args) {
			ptrs.push_back(&arg);
		}
		MethodBind *bind = ClassDB::get_method("ClassDB", "class_call_static");
		EXPECT_NE(bind, nullptr);
		return bind->call(db, ptrs.data(), (int)ptrs.size(), r_error);
	}
};

std::vector<std::string> to_vector(const PackedStringArray &p_array) {
	std::vector<std::string> ret;
	for (const String &s : p_array) {
		ret.push_back(to_std(s));
	}
	return ret;
}

bool contains(const PackedStringArray &p_array, const char *p_name) {
	return p_array.has(String(p_name));
}

} // namespace

TEST_F(CoreBindClassDBTest, ClassListsAndInheritance) {
	const PackedStringArray classes = db->get_class_list();
	ASSERT_GT(classes.size(), 5);
	for (int i = 1; i < classes.size(); i++) {
		EXPECT_TRUE(classes[i - 1] < classes[i]) << to_std(classes[i - 1]) << " " << to_std(classes[i]);
	}
	EXPECT_TRUE(contains(classes, "CdbBase"));
	EXPECT_TRUE(contains(classes, "ClassDB"));

	const PackedStringArray inheriters = db->get_inheriters_from_class("CdbBase");
	EXPECT_TRUE(contains(inheriters, "CdbDerived"));
	EXPECT_FALSE(contains(inheriters, "CdbBase"));
	EXPECT_TRUE(db->get_inheriters_from_class("CdbDerived").is_empty());
	EXPECT_TRUE(db->get_inheriters_from_class("NoSuchClass").is_empty());

	EXPECT_TRUE(db->is_parent_class("CdbDerived", "CdbBase"));
	EXPECT_TRUE(db->is_parent_class("CdbBase", "CdbBase"));
	EXPECT_FALSE(db->is_parent_class("NoSuchClass", "Object"));
	EXPECT_EQ(db->get_parent_class("CdbDerived"), StringName("CdbBase"));
	EXPECT_EQ(db->get_parent_class("Object"), StringName());
	EXPECT_TRUE(db->class_exists("CdbBase"));
	EXPECT_FALSE(db->class_exists("NoSuchClass"));

	EXPECT_EQ(db->class_get_api_type("CdbBase"), CoreBind::Special::ClassDB::API_CORE);
	ErrorCapture capture;
	EXPECT_EQ(db->class_get_api_type("NoSuchClass"), CoreBind::Special::ClassDB::API_NONE);
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Cannot get class 'NoSuchClass'." });
}

TEST_F(CoreBindClassDBTest, InstantiateHandsOverOwnership) {
	ObjectID counted_id;
	{
		Variant v = db->instantiate("CdbCounted");
		Object *obj = v;
		ASSERT_NE(obj, nullptr);
		counted_id = obj->get_instance_id();
		EXPECT_EQ(Object::cast_to<RefCounted>(obj)->get_reference_count(), 1);
	}
	EXPECT_EQ(ObjectDB::get_instance(counted_id), nullptr); // The value held the only reference.

	Variant plain = db->instantiate("CdbBase");
	Object *obj = plain;
	ASSERT_NE(obj, nullptr);
	const ObjectID plain_id = obj->get_instance_id();
	plain = Variant();
	EXPECT_NE(ObjectDB::get_instance(plain_id), nullptr); // The caller owns a plain object.
	memdelete(obj);

	ErrorCapture capture;
	EXPECT_EQ(db->instantiate("NoSuchClass"), Variant());
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Cannot get class 'NoSuchClass'." });
	EXPECT_EQ(db->instantiate("CdbAbstract"), Variant());
	EXPECT_FALSE(db->can_instantiate("CdbAbstract"));
	EXPECT_TRUE(db->can_instantiate("CdbBase"));
}

TEST_F(CoreBindClassDBTest, CallStatic) {
	Callable::CallError ce;
	ErrorCapture capture;

	EXPECT_EQ(call_static({ "CdbBase" }, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	ce = Callable::CallError();
	EXPECT_EQ(call_static({ 5, "twice" }, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	ce = Callable::CallError();
	EXPECT_EQ(call_static({ "CdbBase", Variant(5) }, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_TRUE(capture.errors.empty()); // Only the call error tells.

	ce = Callable::CallError();
	EXPECT_EQ(call_static({ StringName("CdbDerived"), "twice", 21 }, ce), Variant(42)); // Found in the ancestor.
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	EXPECT_EQ(call_static({ "CdbBase", "add", 1, 2 }, ce), Variant());
	EXPECT_EQ(call_static({ "CdbBase", "no_such_method" }, ce), Variant());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"!bind->is_static()\" is true. Returning: Variant::NIL",
									   "Parameter \"bind\" is null.",
							   }));
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Method is not static.", "Cannot find static method." }));
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "class_call_static");
	EXPECT_EQ(capture.errors[0].file.rfind("core/core_bind", 0), 0u) << capture.errors[0].file;

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("ClassDB", "class_call_static", &info));
	EXPECT_TRUE(info.flags & METHOD_FLAG_VARARG);
	EXPECT_EQ(info.arguments.size(), 2u);
	EXPECT_TRUE(info.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
}

TEST_F(CoreBindClassDBTest, PropertiesByName) {
	CdbBase *base = memnew(CdbBase);
	EXPECT_EQ(db->class_set_property(base, "value", 3), OK);
	EXPECT_EQ(base->value, 3);
	EXPECT_EQ(db->class_set_property(base, "read_only", 4), ERR_INVALID_DATA);
	EXPECT_EQ(db->class_set_property(base, "no_such_property", 4), ERR_UNAVAILABLE);
	EXPECT_EQ(db->class_get_property(base, "value"), Variant(3));
	EXPECT_EQ(db->class_get_property(base, "ANSWER"), Variant(42));
	const Variant method = db->class_get_property(base, "add");
	ASSERT_EQ(method.get_type(), Variant::CALLABLE);
	EXPECT_EQ(Callable(method).get_object(), base);
	EXPECT_EQ(db->class_get_property(base, "no_such_property"), Variant());

	EXPECT_EQ(db->class_get_property_getter("CdbDerived", "value"), StringName("get_value"));
	EXPECT_EQ(db->class_get_property_setter("CdbBase", "read_only"), StringName());
	EXPECT_EQ(db->class_get_property_default_value("CdbBase", "value"), Variant(7));
	EXPECT_EQ(db->class_get_property_default_value("CdbBase", "no_such_property"), Variant());

	ErrorCapture capture;
	EXPECT_EQ(db->class_set_property(nullptr, "value", 1), ERR_UNAVAILABLE);
	EXPECT_EQ(db->class_get_property(nullptr, "value"), Variant());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Parameter \"p_object\" is null.", "Parameter \"p_object\" is null." }));
	memdelete(base);
}

TEST_F(CoreBindClassDBTest, MembersAndTheNoInheritanceSwitch) {
	EXPECT_TRUE(db->class_has_method("CbdDerived", "add"));
	EXPECT_FALSE(db->class_has_method("CbdDerived", "add", true));
	EXPECT_EQ(db->class_get_method_argument_count("CbdDerived", "add"), 2);
	EXPECT_EQ(db->class_get_method_argument_count("CbdDerived", "nothing"), 0);
	EXPECT_TRUE(db->class_has_enum("CbdDerived", "Flags"));
	EXPECT_FALSE(db->class_has_enum("CbdDerived", "Flags", true));
	EXPECT_TRUE(db->is_class_enum_bitfield("CbdDerived", "Flags"));
	EXPECT_FALSE(db->is_class_enum_bitfield("CbdDerived", "Mode"));
	EXPECT_EQ(to_vector(db->class_get_enum_constants("CbdDerived", "Mode")), (std::vector<std::string>{ "MODE_C", "MODE_A", "MODE_B" }));
	EXPECT_EQ(to_vector(db->class_get_enum_constants("CbdDerived", "Mode", true)), std::vector<std::string>{ "MODE_C" });
	EXPECT_EQ(to_vector(db->class_get_enum_list("CbdBase", true)), (std::vector<std::string>{ "Mode", "Flags" }));
	EXPECT_EQ(db->class_get_integer_constant_enum("CbdBase", "FLAG_X"), StringName("Flags"));
	EXPECT_EQ(db->class_get_integer_constant_enum("CbdBase", "ANSWER"), StringName());
	EXPECT_EQ(to_vector(db->class_get_integer_constant_list("CbdDerived", true)), (std::vector<std::string>{ "MODE_C", "value" }));
	EXPECT_TRUE(db->class_has_integer_constant("CbdDerived", "ANSWER"));
	EXPECT_EQ(db->class_get_integer_constant("CbdDerived", "ANSWER"), 42);

	EXPECT_EQ(db->class_get_signal_list("CbdDerived", true).size(), 1);
	EXPECT_EQ(db->class_get_signal_list("CbdDerived").size(), 3 + db->class_get_signal_list("Object").size());
	EXPECT_TRUE(db->class_has_signal("CbdDerived", "changed"));
	const Dictionary signal = db->class_get_signal("CbdDerived", "changed");
	EXPECT_EQ(signal["name"], Variant("changed"));
	EXPECT_TRUE(db->class_get_signal("CbdDerived", "nothing").is_empty());

	const TypedArray<Dictionary> methods = db->class_get_method_list("CbdDerived", true);
	ASSERT_EQ(methods.size(), 1);
	EXPECT_EQ(Dictionary(methods[0])["name"], Variant("who"));
	EXPECT_EQ(methods.get_typed_builtin(), Variant::DICTIONARY);
	EXPECT_GT(db->class_get_property_list("CdbBase", true).size(), 4);
	EXPECT_TRUE(db->is_class_enabled("CbdBase"));

	ErrorCapture capture;
	EXPECT_FALSE(db->class_has_integer_constant("CbdBase", "MISSING"));
	EXPECT_EQ(db->class_get_integer_constant("CbdBase", "MISSING"), 0);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"!found\" is true. Returning: 0" });
}

TEST_F(CoreBindClassDBTest, Bindings) {
	List<StringName> enums;
	ClassDB::get_enum_list("ClassDB", &enums, true);
	ASSERT_EQ(enums.size(), 1);
	EXPECT_EQ(enums.front()->get(), StringName("APIType"));
	EXPECT_EQ(ClassDB::get_integer_constant("ClassDB", "API_NONE"), 4);
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("ClassDB", "class_get_api_type", &info));
	EXPECT_EQ(info.return_val.class_name, StringName("ClassDB.APIType"));
	List<MethodInfo> methods;
	ClassDB::get_method_list("ClassDB", &methods, true);
	EXPECT_EQ(methods.size(), 30);
	EXPECT_EQ(methods.front()->get().name, "get_class_list");
}
