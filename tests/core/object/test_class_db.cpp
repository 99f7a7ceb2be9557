#include "core/object/class_db_binding.h"

#include "core/extension/ov_extension_class.h"
#include "core/io/resource.h"
#include "core/os/os.h"
#include "core/variant/array.h"
#include "test_classes.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A binding that counts its destructions.
class CountingBind : public MethodBind {
public:
	static inline int destroyed = 0;

	Variant::Type _gen_argument_type(int p_arg) const override { return Variant::NIL; }
	PropertyInfo _gen_argument_type_info(int p_arg) const override { return PropertyInfo(); }
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		r_error.error = Callable::CallError::CALL_OK;
		return 1;
	}
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {}
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {}

	explicit CountingBind(const StringName &p_class, const StringName &p_name = StringName()) {
		set_instance_class(p_class);
		set_name(p_name);
		_generate_argument_types(0);
	}
	~CountingBind() override { destroyed++; }
};

// Never initialised before the test that binds to it.
class CdbUnregistered : public Object {
	OVCLASS(CdbUnregistered, Object);

public:
	Variant nothing(const Variant **p_args, int p_argcount, Callable::CallError &r_error) { return Variant(); }
};

// Two engine classes that are initialised as bases only (not exposed).
class CdbHiddenA : public Object {
	OVCLASS(CdbHiddenA, Object);
};
class CdbHiddenB : public CdbHiddenA {
	OVCLASS(CdbHiddenB, CdbHiddenA);
};
class CdbHiddenC : public CdbHiddenB {
	OVCLASS(CdbHiddenC, CdbHiddenB);
};

// Registered by a validator while the registry lists properties.
class CdbLazy : public Object {
	OVCLASS(CdbLazy, Object);
};

// Registered while the registration API is API_NONE.
class CdbLate : public Object {
	OVCLASS(CdbLate, Object);
};

// Holds explicit defaults and groups of several depths.
class CdbDefaults : public CdbBase {
	OVCLASS(CdbDefaults, CdbBase);
};

// Created through a hook that its implementation installs; maps a file
// extension when it registers.
class CdbCustom : public Object {
	OVCLASS(CdbCustom, Object);

public:
	static inline CdbCustom *(*_create_func)(bool p_notify_postinitialize) = nullptr;
	static void _register_custom_data_to_classdb() { ClassDB::add_resource_base_extension("customcdb", get_class_static()); }
};

CdbCustom *create_custom(bool p_notify_postinitialize) {
	return memnew(CdbCustom);
}

// Marks every property it validates, and registers a class on first use.
class CdbValidator : public Object {
	OVCLASS(CdbValidator, Object);

protected:
	void _validate_property(PropertyInfo &p_property) const {
		ClassDB::register_class<CdbLazy>();
		p_property.hint_string += "!";
	}
};

std::vector<std::string> names_of(const List<PropertyInfo> &p_list) {
	std::vector<std::string> out;
	for (const PropertyInfo &pi : p_list) {
		out.push_back(to_std(pi.name));
	}
	return out;
}

template <typename T>
std::vector<std::string> to_strings(const List<T> &p_list) {
	std::vector<std::string> out;
	for (const T &e : p_list) {
		if constexpr (std::is_same_v<T, MethodInfo>) {
			out.push_back(to_std(e.name));
		} else {
			out.push_back(to_std(String(e)));
		}
	}
	return out;
}

// Exactly one report, from this registry, with these texts.
void expect_report(const ErrorCapture &p_capture, const std::string &p_function, const std::string &p_error, const std::string &p_message = "") {
	ASSERT_EQ(p_capture.errors.size(), 1u) << (p_capture.errors.empty() ? std::string() : p_capture.errors[0].error);
	const CapturedError &e = p_capture.errors[0];
	EXPECT_EQ(e.function, p_function);
	EXPECT_EQ(e.file.rfind("core/object/class_db", 0), 0u) << e.file;
	EXPECT_EQ(e.error, p_error);
	EXPECT_EQ(e.message, p_message);
}

class ClassDBTest : public ::testing::Test {
protected:
	void SetUp() override {
		register_classdb_test_classes();
	}
};

/*************************************************************************/
/*  Registry, inheritance, instantiation                                 */
/*************************************************************************/

TEST_F(ClassDBTest, InheritanceQueries) {
	ErrorCapture capture;
	EXPECT_TRUE(ClassDB::class_exists("CdbDerived"));
	EXPECT_TRUE(ClassDB::is_parent_class("CdbDerived", "CdbBase"));
	EXPECT_TRUE(ClassDB::is_parent_class("CdbDerived", "Object"));
	EXPECT_TRUE(ClassDB::is_parent_class("CdbDerived", "CdbDerived"));
	EXPECT_FALSE(ClassDB::is_parent_class("CdbBase", "CdbDerived"));
	EXPECT_FALSE(ClassDB::is_parent_class("CdbNope", "Object"));
	EXPECT_EQ(ClassDB::get_parent_class("CdbDerived"), StringName("CdbBase"));
	EXPECT_EQ(ClassDB::get_parent_class_or_empty("Object"), StringName());
	EXPECT_EQ(ClassDB::get_parent_class_or_empty("CdbNope"), StringName());

	Vector<StringName> chain;
	chain.push_back("kept");
	EXPECT_TRUE(ClassDB::get_class_and_ancestors("CdbDerived", chain));
	ASSERT_EQ(chain.size(), 4);
	EXPECT_EQ(chain[0], StringName("kept"));
	EXPECT_EQ(chain[1], StringName("CdbDerived"));
	EXPECT_EQ(chain[2], StringName("CdbBase"));
	EXPECT_EQ(chain[3], StringName("Object"));
	EXPECT_FALSE(ClassDB::get_class_and_ancestors("CdbNope", chain));
	EXPECT_EQ(chain.size(), 4);

	EXPECT_EQ(ClassDB::get_ovtype("CdbBase"), &CdbBase::get_ovtype_static());
	EXPECT_EQ(ClassDB::get_api_type("CdbBase"), ClassDB::API_CORE);
	EXPECT_TRUE(capture.errors.empty());

	// Descendants at any depth, in registration order, never the class itself.
	LocalVector<StringName> inheriters;
	ClassDB::get_inheriters_from_class("CdbBase", inheriters);
	std::vector<std::string> found;
	for (const StringName &name : inheriters) {
		found.push_back(to_std(name));
	}
	EXPECT_EQ(std::count(found.begin(), found.end(), "CdbBase"), 0);
	const std::vector<std::string> expected = { "CdbDerived", "CdbAbstract", "CdbVirtual", "CdbHidden" };
	std::vector<std::string> ours;
	std::copy_if(found.begin(), found.end(), std::back_inserter(ours), [&](const std::string &n) { return std::find(expected.begin(), expected.end(), n) != expected.end(); });
	EXPECT_EQ(ours, expected);

	struct Case {
		const char *function;
		std::function<void()> run;
		std::string error;
		std::string message;
	};
	const Case cases[] = {
		{ "_get_parent_class", [] { EXPECT_EQ(ClassDB::get_parent_class("CdbNope"), StringName()); }, "Parameter \"ti\" is null.", "Cannot get class 'CdbNope'." },
		{ "get_api_type", [] { EXPECT_EQ(ClassDB::get_api_type("CdbNope"), ClassDB::API_NONE); }, "Parameter \"ti\" is null.", "Cannot get class 'CdbNope'." },
		{ "get_ovtype", [] { EXPECT_EQ(ClassDB::get_ovtype("CdbNope"), nullptr); }, "Parameter \"type\" is null.", "" },
		{ "is_class_exposed", [] { EXPECT_FALSE(ClassDB::is_class_exposed("CdbNope")); }, "Parameter \"ti\" is null.", "Cannot get class 'CdbNope'." },
		{ "is_class_enabled", [] { EXPECT_FALSE(ClassDB::is_class_enabled("CdbNope")); }, "Parameter \"ti\" is null.", "Cannot get class 'CdbNope'." },
	};
	for (const Case &c : cases) {
		capture.clear();
		c.run();
		expect_report(capture, c.function, c.error, c.message);
	}
}

TEST_F(ClassDBTest, ClassListSortsOnlyWhatItAppends) {
	CdbHiddenA::initialize_class();
	LocalVector<StringName> list;
	list.push_back("zz_first");
	list.push_back("aa_second");
	ClassDB::get_class_list(list);
	ASSERT_GT(list.size(), 4u);
	EXPECT_EQ(list[0], StringName("zz_first"));
	EXPECT_EQ(list[1], StringName("aa_second"));
	for (uint32_t i = 3; i < list.size(); i++) {
		EXPECT_TRUE(String(list[i - 1]) < String(list[i])) << to_std(list[i - 1]) << " " << to_std(list[i]);
	}
	// A prefix sorts before its extensions, disabled and unexposed classes included.
	const auto pos = [&](const char *p_name) { return std::find(list.begin(), list.end(), StringName(p_name)) - list.begin(); };
	EXPECT_LT(pos("CdbBase"), pos("CdbCounted"));
	EXPECT_LT(pos("CdbHidden"), pos("CdbHiddenA"));
	EXPECT_LT(pos("CdbHiddenA"), (long)list.size());
	EXPECT_LT(pos("Object"), pos("RefCounted"));
}

TEST_F(ClassDBTest, AddClassRefusesASecondRecordAndKeepsAnOrphan) {
	ErrorCapture capture;
	ClassDB::_add_class(CdbBase::get_ovtype_static(), &Object::get_ovtype_static());
	expect_report(capture, "_add_class", "Condition \"classes.has(name)\" is true.", "Class 'CdbBase' already exists.");
	// The first record, its members and its flags are untouched.
	EXPECT_NE(ClassDB::get_method("CdbBase", "add"), nullptr);
	EXPECT_TRUE(ClassDB::can_instantiate("CdbBase"));

	// A parent that is not registered: the record stays, without a parent.
	capture.clear();
	OVType ghost_parent(nullptr, "CdbGhostParent");
	OVType ghost(&ghost_parent, "CdbGhost");
	ClassDB::_add_class(ghost, &ghost_parent);
	expect_report(capture, "_add_class", "Condition \"!classes.has(ti.inherits)\" is true.");
	EXPECT_TRUE(ClassDB::class_exists("CdbGhost"));
	EXPECT_EQ(ClassDB::get_parent_class("CdbGhost"), StringName("CdbGhostParent"));
	Vector<StringName> chain;
	ClassDB::get_class_and_ancestors("CdbGhost", chain);
	EXPECT_EQ(chain.size(), 1);
	ClassDB::unregister_extension_class("CdbGhost");
	EXPECT_FALSE(ClassDB::class_exists("CdbGhost"));
}

TEST_F(ClassDBTest, RegistrationApi) {
	for (int api = ClassDB::API_CORE; api <= ClassDB::API_NONE; api++) {
		EXPECT_EQ(ClassDB::get_api_hash((ClassDB::APIType)api), 0u);
	}
	ClassDB::set_registration_api(ClassDB::API_NONE);
	ClassDB::register_class<CdbLate>();
	ClassDB::set_registration_api(ClassDB::API_CORE);
	EXPECT_EQ(ClassDB::get_api_type("CdbLate"), ClassDB::API_NONE);
	EXPECT_EQ(ClassDB::get_api_type("CdbDerived"), ClassDB::API_CORE);
}

TEST_F(ClassDBTest, InstantiateByName) {
	Object *derived = ClassDB::instantiate("CdbDerived");
	ASSERT_NE(derived, nullptr);
	EXPECT_EQ(derived->get_class_name(), StringName("CdbDerived"));
	EXPECT_NE(Object::cast_to<CdbDerived>(derived), nullptr);
	memdelete(derived);

	Object *full = ClassDB::instantiate("CdbCounted");
	Object *bare = ClassDB::instantiate_no_postinit("CdbCounted");
	ASSERT_NE(full, nullptr);
	ASSERT_NE(bare, nullptr);
	EXPECT_TRUE(static_cast<CdbCounted *>(full)->got_postinitialize);
	EXPECT_FALSE(static_cast<CdbCounted *>(bare)->got_postinitialize);
	EXPECT_EQ(bare->get_class_name(), StringName("CdbCounted")); // Initialised all the same.
	memdelete(full);
	memdelete(bare);

	// A virtual class is created by name; an abstract one is not.
	EXPECT_TRUE(ClassDB::is_virtual("CdbVirtual"));
	EXPECT_TRUE(ClassDB::can_instantiate("CdbVirtual"));
	EXPECT_FALSE(ClassDB::is_virtual("CdbBase"));
	EXPECT_TRUE(ClassDB::is_abstract("CdbAbstract"));
	EXPECT_FALSE(ClassDB::is_abstract("CdbBase"));
	EXPECT_TRUE(ClassDB::is_class_exposed("CdbAbstract"));
	EXPECT_FALSE(ClassDB::is_class_exposed("CdbHidden"));
	EXPECT_FALSE(ClassDB::can_instantiate("CdbHidden"));
	EXPECT_FALSE(ClassDB::can_instantiate("CdbAbstract"));

	// An old name creates the class that replaced it, without existing itself.
	ClassDB::add_class_alias("CdbOldName", "CdbBase");
	ClassDB::add_class_alias("CdbOldName", "CdbDerived"); // Replaces the first mapping.
	Object *aliased = ClassDB::instantiate("CdbOldName");
	ASSERT_NE(aliased, nullptr);
	EXPECT_EQ(aliased->get_class_name(), StringName("CdbDerived"));
	memdelete(aliased);
	EXPECT_FALSE(ClassDB::class_exists("CdbOldName"));
	EXPECT_EQ(ClassDB::resolve_class_alias("CdbOldName"), StringName("CdbDerived"));
	EXPECT_EQ(ClassDB::resolve_class_alias("CdbBase"), StringName("CdbBase"));
	EXPECT_EQ(ClassDB::resolve_class_alias("CdbNope"), StringName("CdbNope"));
	EXPECT_TRUE(ClassDB::is_class_enabled("CdbOldName"));
}

TEST_F(ClassDBTest, InstantiationFailuresAreReported) {
	ClassDB::add_class_alias("CdbOldMissing", "CdbNowhere");
	struct Case {
		const char *name;
		std::string error;
		std::string message;
	};
	const Case cases[] = {
		{ "CdbNope", "Parameter \"ti\" is null.", "Cannot get class 'CdbNope'." },
		{ "CdbOldMissing", "Parameter \"ti\" is null.", "Cannot get class 'CdbOldMissing'." },
		{ "CdbHidden", "Condition \"!ti->exposed\" is true. Returning: nullptr", "Class 'CdbHidden' isn't exposed." },
		{ "CdbAbstract", "Parameter \"ti->creation_func\" is null.", "Class 'CdbAbstract' or its base class cannot be instantiated." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::instantiate(c.name), nullptr);
		expect_report(capture, "_instantiate_internal", c.error, c.message);
	}

	ClassDB::classes["CdbDerived"].disabled = true;
	{
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::instantiate("CdbDerived"), nullptr);
		expect_report(capture, "_instantiate_internal", "Condition \"ti->disabled\" is true. Returning: nullptr", "Class 'CdbDerived' is disabled.");
		EXPECT_FALSE(ClassDB::is_class_enabled("CdbDerived"));
	}
	ClassDB::classes["CdbDerived"].disabled = false;

	// The instantiability queries on a name that is neither a class nor a global script class.
	const char *queries[] = { "can_instantiate", "is_abstract", "is_virtual" };
	for (const char *query : queries) {
		ErrorCapture capture;
		bool answer = true;
		if (std::string(query) == "can_instantiate") {
			answer = ClassDB::can_instantiate("CdbNope");
		} else if (std::string(query) == "is_abstract") {
			answer = ClassDB::is_abstract("CdbNope");
		} else {
			answer = ClassDB::is_virtual("CdbNope");
		}
		EXPECT_FALSE(answer);
		expect_report(capture, query, "Method/function failed. Returning: false", "Cannot get class 'CdbNope'.");
	}

	// Binding an extension instance to an object of an engine class.
	CdbBase *object = memnew(CdbBase);
	{
		ErrorCapture capture;
		ClassDB::set_object_extension_instance(object, "CdbBase", (void *)0x1234);
		expect_report(capture, "set_object_extension_instance", "Parameter \"ti->ovextension\" is null.", "Class 'CdbBase' has no native extension.");
		EXPECT_EQ(object->_get_extension(), nullptr);
		EXPECT_EQ(object->_get_extension_instance(), nullptr);
		capture.clear();
		ClassDB::set_object_extension_instance(nullptr, "CdbBase", nullptr);
		expect_report(capture, "set_object_extension_instance", "Parameter \"p_object\" is null.");
	}
	memdelete(object);
}

TEST_F(ClassDBTest, CustomInstanceClassUsesItsHook) {
	ClassDB::register_custom_instance_class<CdbCustom>();
	EXPECT_TRUE(ClassDB::is_class_exposed("CdbCustom"));
	EXPECT_TRUE(ClassDB::is_resource_extension("customcdb"));
	{
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::instantiate("CdbCustom"), nullptr); // No hook installed yet.
		EXPECT_TRUE(capture.errors.empty());
	}
	CdbCustom::_create_func = &create_custom;
	Object *object = ClassDB::instantiate("CdbCustom");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class_name(), StringName("CdbCustom"));
	memdelete(object);
	CdbCustom::_create_func = nullptr;
}

TEST_F(ClassDBTest, EmptyArrayDefaultIsOneInstance) {
	EXPECT_TRUE(ClassDB::is_empty_array_default(ClassDB::empty_array_default));
	const Array shared = ClassDB::empty_array_default;
	EXPECT_TRUE(ClassDB::is_empty_array_default(shared));
	EXPECT_FALSE(ClassDB::is_empty_array_default(Array()));
	EXPECT_TRUE(ClassDB::empty_array_default.is_read_only());
}

/*************************************************************************/
/*  The lock                                                             */
/*************************************************************************/

TEST_F(ClassDBTest, LockReentersAndNeverStopsOnAnUpgrade) {
	typedef ClassDB::Locker L;
	EXPECT_EQ(L::get_thread_state(), L::STATE_UNLOCKED);
	{
		L::Lock write(L::STATE_WRITE);
		EXPECT_EQ(L::get_thread_state(), L::STATE_WRITE);
		{
			L::Lock read(L::STATE_READ); // A read inside a write takes nothing.
			EXPECT_TRUE(ClassDB::class_exists("CdbBase"));
			ClassDB::add_class_alias("CdbReentrant", "CdbBase"); // A write inside a write.
		}
		EXPECT_EQ(L::get_thread_state(), L::STATE_WRITE);
	}
	EXPECT_EQ(L::get_thread_state(), L::STATE_UNLOCKED);

	// A creation under the caller's read hold leaves the hold in place.
	{
		L::Lock read(L::STATE_READ);
		Object *object = ClassDB::instantiate("CdbBase");
		ASSERT_NE(object, nullptr);
		EXPECT_EQ(L::get_thread_state(), L::STATE_READ);
		memdelete(object);
	}

	// A write asked under a read hold is reported and granted; the read hold comes back.
	{
		ErrorCapture capture;
		L::Lock read(L::STATE_READ);
		{
			L::Lock write(L::STATE_WRITE);
			EXPECT_EQ(L::get_thread_state(), L::STATE_WRITE);
			ClassDB::add_class_alias("CdbUpgraded", "CdbBase");
		}
		EXPECT_EQ(L::get_thread_state(), L::STATE_READ);
		expect_report(capture, "Lock", "Method/function failed.", "Lock can't be upgraded from read to write.");
	}
	EXPECT_EQ(L::get_thread_state(), L::STATE_UNLOCKED);
	EXPECT_EQ(ClassDB::resolve_class_alias("CdbUpgraded"), StringName("CdbBase"));

	// Nothing is left held: another thread may write.
	std::thread writer([] { ClassDB::add_class_alias("CdbFromThread", "CdbBase"); });
	writer.join();
	EXPECT_EQ(ClassDB::resolve_class_alias("CdbFromThread"), StringName("CdbBase"));
}

TEST_F(ClassDBTest, ValidatorMayRegisterClassesWhileListing) {
	CdbValidator *validator = memnew(CdbValidator);
	EXPECT_FALSE(ClassDB::class_exists("CdbLazy"));
	List<PropertyInfo> list;
	ClassDB::get_property_list("CdbBase", &list, true, validator);
	EXPECT_TRUE(ClassDB::class_exists("CdbLazy"));
	ASSERT_FALSE(list.is_empty());
	for (const PropertyInfo &pi : list) {
		EXPECT_TRUE(pi.hint_string.ends_with("!")) << to_std(pi.name);
	}
	PropertyInfo info;
	EXPECT_TRUE(ClassDB::get_property_info("CdbDerived", "value", &info, false, validator));
	EXPECT_EQ(info.hint_string, "!");
	EXPECT_FALSE(ClassDB::get_property_info("CdbDerived", "value", &info, true));
	EXPECT_TRUE(ClassDB::get_property_info("CdbDerived", "value", nullptr));
	memdelete(validator);
}

OVExtensionClass *new_extension_record(const char *p_name, const char *p_parent) {
	OVExtensionClass *record = memnew(OVExtensionClass);
	record->class_name = p_name;
	record->parent_class_name = p_parent;
	record->ovtype = memnew(OVType(ClassDB::get_ovtype(p_parent), p_name));
	return record;
}

TEST_F(ClassDBTest, ExtensionRegistrationIsSafeAgainstConcurrentReaders) {
	std::atomic<bool> done = false;
	std::atomic<int> reads = 0;
	std::vector<std::thread> readers;
	for (int t = 0; t < 3; t++) {
		readers.emplace_back([&] {
			while (!done.load()) {
				LocalVector<StringName> inheriters;
				ClassDB::get_inheriters_from_class("CdbBase", inheriters);
				EXPECT_NE(ClassDB::get_method("CdbDerived", "get_value"), nullptr);
				ClassDB::class_exists("CdbExtStress");
				reads++;
			}
		});
	}
	OVExtensionClass *record = new_extension_record("CdbExtStress", "CdbBase");
	// Until the readers have overlapped with a good number of changes.
	for (int i = 0; i < 300 || (reads.load() < 50 && i < 1000000); i++) {
		ClassDB::register_extension_class(record);
		ClassDB::bind_method_custom("CdbExtStress", memnew(CountingBind("CdbExtStress", "stress")));
		ClassDB::unregister_extension_class("CdbExtStress");
	}
	done = true;
	for (std::thread &t : readers) {
		t.join();
	}
	EXPECT_FALSE(ClassDB::class_exists("CdbExtStress"));
	EXPECT_GT(reads.load(), 0);
	memdelete(record);
}

/*************************************************************************/
/*  Methods                                                              */
/*************************************************************************/

TEST_F(ClassDBTest, MethodLookupThroughAncestors) {
	CdbDerived *derived = memnew(CdbDerived);
	CdbBase *base = memnew(CdbBase);

	MethodBind *get_value = ClassDB::get_method("CdbDerived", "get_value");
	ASSERT_NE(get_value, nullptr);
	EXPECT_EQ(get_value, ClassDB::get_method("CdbBase", "get_value"));
	EXPECT_EQ(get_value->get_instance_class(), StringName("CdbBase"));

	// The derived binding hides the parent's for every lookup that starts below it.
	MethodBind *who_derived = ClassDB::get_method("CdbDerived", "who");
	MethodBind *who_base = ClassDB::get_method("CdbBase", "who");
	ASSERT_NE(who_derived, nullptr);
	ASSERT_NE(who_base, nullptr);
	EXPECT_NE(who_derived, who_base);
	Callable::CallError ce;
	EXPECT_EQ(who_derived->call(derived, nullptr, 0, ce), Variant("derived"));
	EXPECT_EQ(who_base->call(base, nullptr, 0, ce), Variant("base"));

	EXPECT_TRUE(ClassDB::has_method("CdbDerived", "add"));
	EXPECT_FALSE(ClassDB::has_method("CdbDerived", "add", true));
	EXPECT_FALSE(ClassDB::has_method("CdbNope", "add"));
	EXPECT_EQ(ClassDB::get_method("CdbNope", "add"), nullptr);

	bool valid = false;
	EXPECT_EQ(ClassDB::get_method_argument_count("CdbDerived", "add", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_method_argument_count("CdbDerived", "add", &valid, true), 0);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(ClassDB::get_method_argument_count("CdbNope", "add", &valid), 0);
	EXPECT_FALSE(valid);

	// Calls by name reach the binding found along the ancestors, with defaults.
	EXPECT_EQ(derived->call("add", 1, 2), Variant(3));
	EXPECT_EQ(derived->call("add", 1), Variant(101));
	EXPECT_EQ(derived->call("who"), Variant("derived"));
	EXPECT_EQ(derived->call("sum", 1, 2, 3), Variant(6));
	EXPECT_EQ(derived->call("twice", 21), Variant(42));

	memdelete(derived);
	memdelete(base);
}

TEST_F(ClassDBTest, MethodListAndInfo) {
	List<MethodInfo> own;
	ClassDB::get_method_list("CdbDerived", &own, true);
	EXPECT_EQ(to_strings(own), (std::vector<std::string>{ "who", "set_count", "get_count" }));

	List<MethodInfo> all;
	ClassDB::get_method_list("CdbDerived", &all);
	std::vector<std::string> names;
	for (const MethodInfo &mi : all) {
		names.push_back(to_std(mi.name));
	}
	ASSERT_GE(names.size(), 14u);
	EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), (std::vector<std::string>{ "who", "set_count", "get_count", "set_value", "get_value" }));

	// A disabled record is skipped, its ancestors are not.
	ClassDB::classes["CdbBase"].disabled = true;
	List<MethodInfo> skipping;
	ClassDB::get_method_list("CdbDerived", &skipping);
	MethodInfo info;
	const bool found_in_disabled = ClassDB::get_method_info("CdbDerived", "add", &info);
	ClassDB::classes["CdbBase"].disabled = false;
	EXPECT_EQ(skipping.size(), all.size() - ClassDB::classes["CdbBase"].method_map.size());
	for (const MethodInfo &mi : skipping) {
		EXPECT_NE(mi.name, "add");
	}
	EXPECT_FALSE(found_in_disabled);

	// The description of a binding: flags, result, arguments, defaults.
	struct Case {
		const char *method;
		uint32_t flags;
		Variant::Type result;
		int arguments;
		int defaults;
	};
	const Case cases[] = {
		{ "add", METHOD_FLAG_NORMAL | METHOD_FLAG_CONST, Variant::INT, 2, 1 },
		{ "set_value", METHOD_FLAG_NORMAL, Variant::NIL, 1, 0 },
		{ "twice", METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC, Variant::INT, 1, 0 },
		{ "sum", METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG, Variant::NIL, 0, 0 }, // A Variant result.
	};
	for (const Case &c : cases) {
		ASSERT_TRUE(ClassDB::get_method_info("CdbDerived", c.method, &info)) << c.method;
		EXPECT_EQ(info.name, c.method);
		EXPECT_EQ(info.flags, c.flags) << c.method;
		EXPECT_EQ(info.return_val.type, c.result) << c.method;
		EXPECT_EQ(info.arguments.size(), c.arguments) << c.method;
		EXPECT_EQ(info.default_arguments.size(), c.defaults) << c.method;
		EXPECT_EQ(info.id, ClassDB::get_method("CdbDerived", c.method)->get_method_id());
	}
	ClassDB::get_method_info("CdbBase", "add", &info);
	EXPECT_EQ(info.default_arguments[0], Variant(100));
	EXPECT_TRUE(ClassDB::get_method_info("CdbBase", "add", nullptr));
	EXPECT_FALSE(ClassDB::get_method_info("CdbBase", "missing", &info));
	// The vararg binding keeps its hint flags at 1.
	EXPECT_EQ(ClassDB::get_method("CdbBase", "sum")->get_hint_flags(), (uint32_t)(METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG));
	EXPECT_TRUE(ClassDB::get_method("CdbBase", "get_value")->get_default_arguments().is_empty());
}

TEST_F(ClassDBTest, BindingFailuresDestroyTheBinding) {
	const int destroyed = CountingBind::destroyed;
	MethodBind *first = ClassDB::get_method("CdbBase", "who");

	struct Case {
		const char *function;
		std::function<void()> run;
		std::string error;
		std::string message;
		int destroyed;
	};
	const Case cases[] = {
		{ "bind_methodfi", [] { EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, memnew(CountingBind("CdbBase")), false, "who", nullptr, 0), nullptr); },
				"Method/function failed. Returning: nullptr", "Method already bound 'CdbBase::who'.", 1 },
		{ "bind_methodfi", [] { EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, memnew(CountingBind("CdbNowhere")), false, "m", nullptr, 0), nullptr); },
				"Method/function failed. Returning: nullptr", "Couldn't bind method 'm' for instance 'CdbNowhere'.", 1 },
		{ "bind_methodfi", [] { EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, nullptr, false, "m", nullptr, 0), nullptr); },
				"Parameter \"p_bind\" is null.", "", 0 },
		{ "_bind_vararg_method", [] { EXPECT_EQ(ClassDB::bind_vararg_method("sum", &CdbBase::sum), nullptr); },
				"Method/function failed. Returning: nullptr", "Method already bound: 'CdbBase::sum'.", 0 },
		{ "_bind_vararg_method", [] { EXPECT_EQ(ClassDB::bind_vararg_method("nothing", &CdbUnregistered::nothing), nullptr); },
				"Parameter \"type\" is null.", "", 0 },
		{ "_bind_method_custom", [] { ClassDB::bind_method_custom("CdbNowhere", memnew(CountingBind("CdbNowhere", "m"))); },
				"Method/function failed.", "Couldn't bind custom method 'm' for instance 'CdbNowhere'.", 1 },
		{ "_bind_method_custom", [] { ClassDB::bind_method_custom("CdbBase", memnew(CountingBind("CdbBase", "who"))); },
				"Method/function failed.", "Method already bound 'CdbBase::who'.", 1 },
		{ "set_method_flags", [] { ClassDB::set_method_flags("CdbNowhere", "who", METHOD_FLAG_EDITOR); },
				"Parameter \"check\" is null.", "", 0 },
		{ "set_method_flags", [] { ClassDB::set_method_flags("CdbDerived", "add", METHOD_FLAG_EDITOR); },
				"Condition \"!check->method_map.has(p_method)\" is true.", "", 0 },
	};
	for (const Case &c : cases) {
		const int before = CountingBind::destroyed;
		ErrorCapture capture;
		c.run();
		expect_report(capture, c.function, c.error, c.message);
		EXPECT_EQ(CountingBind::destroyed - before, c.destroyed) << c.message;
	}
	EXPECT_EQ(ClassDB::get_method("CdbBase", "who"), first);
	EXPECT_EQ(CountingBind::destroyed - destroyed, 4);

	// Flags can be changed after binding; a custom binding keeps its own name.
	ClassDB::bind_method_custom("CdbBase", memnew(CountingBind("CdbBase", "cdb_custom")));
	ClassDB::set_method_flags("CdbBase", "cdb_custom", METHOD_FLAG_NORMAL | METHOD_FLAG_EDITOR);
	EXPECT_EQ(ClassDB::get_method("CdbBase", "cdb_custom")->get_hint_flags(), 3u);
}

TEST_F(ClassDBTest, CompatibilityBindingsAreFoundByHashOnly) {
	MethodBind *first = ClassDB::bind_compatibility_method(D_METHOD("cdb_compat"), &CdbBase::add, DEFVAL(1));
	MethodBind *second = ClassDB::bind_compatibility_method(D_METHOD("cdb_compat"), &CdbBase::add, DEFVAL(1));
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	const uint32_t hash = first->get_hash();
	EXPECT_EQ(second->get_hash(), hash);

	EXPECT_FALSE(ClassDB::has_method("CdbBase", "cdb_compat"));
	EXPECT_EQ(ClassDB::get_method("CdbBase", "cdb_compat"), nullptr);

	bool exists = false;
	bool deprecated = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("CdbDerived", "cdb_compat", hash, &exists, &deprecated), first);
	EXPECT_TRUE(exists);
	EXPECT_TRUE(deprecated);

	exists = deprecated = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("CdbBase", "cdb_compat", hash | (uint64_t(1) << 32), &exists, &deprecated), nullptr);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(deprecated);

	// A normal binding: found by its own hash, not deprecated; another hash finds nothing.
	MethodBind *add = ClassDB::get_method("CdbBase", "add");
	exists = deprecated = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("CdbDerived", "add", add->get_hash(), &exists, &deprecated), add);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(deprecated);
	exists = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("CdbDerived", "add", add->get_hash() + 1, &exists, nullptr), nullptr);
	EXPECT_TRUE(exists);
	exists = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("CdbDerived", "missing", 0, &exists), nullptr);
	EXPECT_FALSE(exists);
}

/*************************************************************************/
/*  Properties                                                           */
/*************************************************************************/

TEST_F(ClassDBTest, PropertyListsHoldMarkersInOrder) {
	struct Entry {
		const char *name;
		Variant::Type type;
		const char *hint_string;
		uint32_t usage;
		const char *class_name;
	};
	const auto check = [](const List<PropertyInfo> &p_list, const std::vector<Entry> &p_expected) {
		ASSERT_EQ((size_t)p_list.size(), p_expected.size());
		size_t i = 0;
		for (const PropertyInfo &pi : p_list) {
			const Entry &e = p_expected[i++];
			EXPECT_EQ(pi.name, e.name);
			EXPECT_EQ(pi.type, e.type) << e.name;
			EXPECT_EQ(pi.hint, PROPERTY_HINT_NONE) << e.name;
			EXPECT_EQ(pi.hint_string, e.hint_string) << e.name;
			EXPECT_EQ(pi.usage, e.usage) << e.name;
			EXPECT_EQ(pi.class_name, StringName(e.class_name)) << e.name;
		}
	};

	const std::vector<Entry> base = {
		{ "Numbers", Variant::NIL, "num_", PROPERTY_USAGE_GROUP, "" },
		{ "value", Variant::INT, "", PROPERTY_USAGE_DEFAULT, "" },
		{ "Slots", Variant::NIL, "slot_", PROPERTY_USAGE_SUBGROUP, "" },
		{ "slot_3", Variant::INT, "", PROPERTY_USAGE_DEFAULT, "" },
		{ "read_only", Variant::INT, "", PROPERTY_USAGE_DEFAULT, "" },
		{ "write_only", Variant::INT, "", PROPERTY_USAGE_DEFAULT, "" },
		{ "late", Variant::INT, "", PROPERTY_USAGE_DEFAULT, "" },
	};
	const std::vector<Entry> derived = {
		{ "Collision", Variant::NIL, "collision_,1", PROPERTY_USAGE_GROUP, "" },
		{ "layer_count", Variant::INT, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ARRAY, "Layers,layer_" },
		{ "layers", Variant::NIL, "", PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY, "layer_" },
	};
	List<PropertyInfo> list;
	ClassDB::get_property_list("CdbBase", &list, true);
	check(list, base);
	list.clear();
	ClassDB::get_property_list("CdbDerived", &list, true);
	check(list, derived);
	list.clear();
	ClassDB::get_property_list("CdbDerived", &list);
	std::vector<Entry> both = derived;
	both.insert(both.end(), base.begin(), base.end());
	check(list, both);

	// The array count is a real property; markers are not.
	EXPECT_TRUE(ClassDB::has_property("CdbDerived", "layer_count", true));
	EXPECT_FALSE(ClassDB::has_property("CdbDerived", "layers"));
	EXPECT_FALSE(ClassDB::has_property("CdbDerived", "Collision"));
	EXPECT_TRUE(ClassDB::has_property("CdbDerived", "value"));
	EXPECT_FALSE(ClassDB::has_property("CdbDerived", "value", true));
	EXPECT_EQ(ClassDB::get_property_setter("CdbDerived", "value"), StringName("set_value"));
	EXPECT_EQ(ClassDB::get_property_getter("CdbDerived", "layer_count"), StringName("get_count"));
	EXPECT_EQ(ClassDB::get_property_setter("CdbDerived", "nothing"), StringName());

	// Group hint strings by depth.
	CdbDefaults::initialize_class();
	const std::pair<int, const char *> depths[] = { { -1, "g_" }, { 0, "g_" }, { 2, "g_,2" } };
	for (const auto &d : depths) {
		List<PropertyInfo> before;
		ClassDB::get_property_list("CdbDefaults", &before, true);
		ClassDB::add_property_group("CdbDefaults", "G", "g_", d.first);
		ClassDB::add_property_subgroup("CdbDefaults", "S", "g_", d.first);
		List<PropertyInfo> after;
		ClassDB::get_property_list("CdbDefaults", &after, true);
		ASSERT_EQ(after.size(), before.size() + 2);
		EXPECT_EQ(after.get(before.size()).hint_string, d.second);
		EXPECT_EQ(after.get(before.size() + 1).hint_string, d.second);
	}

	const char *functions[] = { "add_property_group", "add_property_subgroup", "add_property_array", "add_property" };
	for (const char *function : functions) {
		ErrorCapture capture;
		const std::string f = function;
		if (f == "add_property_group") {
			ClassDB::add_property_group("CdbNowhere", "G", "g_");
		} else if (f == "add_property_subgroup") {
			ClassDB::add_property_subgroup("CdbNowhere", "G", "g_");
		} else if (f == "add_property_array") {
			ClassDB::add_property_array("CdbNowhere", "a", "a_");
		} else {
			ClassDB::add_property("CdbNowhere", PropertyInfo(Variant::INT, "x"), "", "");
		}
		expect_report(capture, function, "Parameter \"type\" is null.");
	}
}

TEST_F(ClassDBTest, PropertyAccessByName) {
	CdbBase *object = memnew(CdbBase);

	bool valid = false;
	EXPECT_TRUE(ClassDB::set_property(object, "value", 5, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->value, 5);

	// No setter: answered, but nothing is written.
	valid = true;
	EXPECT_TRUE(ClassDB::set_property(object, "read_only", 9, &valid));
	EXPECT_FALSE(valid);
	EXPECT_EQ(object->value, 5);

	// No getter: answered, and the caller's value stays.
	Variant ret = "untouched";
	EXPECT_TRUE(ClassDB::get_property(object, "write_only", ret));
	EXPECT_EQ(ret, Variant("untouched"));

	// An indexed property passes its index to both accessors.
	EXPECT_TRUE(ClassDB::set_property(object, "slot_3", 30, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->indexed_calls, std::vector<int>{ 3 });
	EXPECT_EQ(object->slots[3], 30);
	EXPECT_TRUE(ClassDB::get_property(object, "slot_3", ret));
	EXPECT_EQ(ret, Variant(30));

	// A setter bound after its property is called by name.
	EXPECT_EQ(ClassDB::classes["CdbBase"].property_accessors.getptr("late")->setter_bind, nullptr);
	EXPECT_NE(ClassDB::classes["CdbBase"].property_accessors.getptr("late")->getter_bind, nullptr);
	EXPECT_TRUE(ClassDB::set_property(object, "late", 8, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->late, 8);

	// Names of constants, methods, signals and "free".
	EXPECT_TRUE(ClassDB::get_property(object, "ANSWER", ret));
	EXPECT_EQ(ret, Variant(42));
	EXPECT_TRUE(ClassDB::get_property(object, "add", ret));
	EXPECT_EQ(ret, Variant(Callable(object, "add")));
	EXPECT_TRUE(ClassDB::get_property(object, "changed", ret));
	EXPECT_EQ(ret, Variant(Signal(object, "changed")));
	EXPECT_TRUE(ClassDB::get_property(object, "free", ret));
	EXPECT_EQ(ret, Variant(Callable(object, "free")));
	EXPECT_FALSE(ClassDB::get_property(object, "nothing_of_that_name", ret));
	EXPECT_FALSE(ClassDB::set_property(object, "nothing_of_that_name", 1, &valid));
	memdelete(object);

	// A derived class's constant hides the parent's property of the same name.
	CdbDerived *derived = memnew(CdbDerived);
	EXPECT_TRUE(ClassDB::get_property(derived, "value", ret));
	EXPECT_EQ(ret, Variant(99));
	memdelete(derived);

	ErrorCapture capture;
	EXPECT_FALSE(ClassDB::set_property(nullptr, "value", 1));
	expect_report(capture, "set_property", "Parameter \"p_object\" is null.");
	capture.clear();
	EXPECT_FALSE(ClassDB::get_property(nullptr, "value", ret));
	expect_report(capture, "get_property", "Parameter \"p_object\" is null.");
}

TEST_F(ClassDBTest, DefaultValues) {
	ClassDB::register_class<CdbDefaults>();
	// Explicit defaults win over the values read from an instance.
	ClassDB::set_property_default_value("CdbDefaults", "value", 123);
	bool valid = false;
	EXPECT_EQ(ClassDB::get_property_default_value("CdbDefaults", "value", &valid), Variant(123));
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_default_value("CdbDefaults", "slot_3", &valid), Variant(13));
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_default_value("CdbDefaults", "unknown", &valid), Variant());
	EXPECT_FALSE(valid);
	// Set after the fill: still replaces.
	ClassDB::set_property_default_value("CdbDefaults", "slot_3", 1);
	EXPECT_EQ(ClassDB::get_property_default_value("CdbDefaults", "slot_3"), Variant(1));

	// No instance of abstract or virtual classes: only explicit defaults.
	EXPECT_EQ(ClassDB::get_property_default_value("CdbAbstract", "value", &valid), Variant());
	EXPECT_FALSE(valid);
	ClassDB::set_property_default_value("CdbAbstract", "value", 4);
	EXPECT_EQ(ClassDB::get_property_default_value("CdbAbstract", "value", &valid), Variant(4));
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_default_value("CdbVirtual", "value", &valid), Variant());
	EXPECT_FALSE(valid);

	// A name that is no class: the instantiability query reports; explicit defaults still answer.
	{
		ErrorCapture capture;
		ClassDB::set_property_default_value("CdbNoClass", "x", 2);
		EXPECT_EQ(ClassDB::get_property_default_value("CdbNoClass", "x", &valid), Variant(2));
		EXPECT_TRUE(valid);
		expect_report(capture, "can_instantiate", "Method/function failed. Returning: false", "Cannot get class 'CdbNoClass'.");
		EXPECT_TRUE(ClassDB::default_values_filled.has("CdbNoClass"));
	}
}

/*************************************************************************/
/*  Constants, enumerations, signals                                     */
/*************************************************************************/

TEST_F(ClassDBTest, ConstantsAndEnumerations) {
	List<String> constants;
	ClassDB::get_integer_constant_list("CdbBase", &constants, true);
	EXPECT_EQ(to_strings(constants), (std::vector<std::string>{ "ANSWER", "MODE_A", "MODE_B", "FLAG_X", "FLAG_Y", "shadowed" }));
	constants.clear();
	ClassDB::get_integer_constant_list("CdbDerived", &constants);
	EXPECT_EQ(to_std(constants.front()->get()), "MODE_C");
	List<String> object_constants;
	ClassDB::get_integer_constant_list("Object", &object_constants);
	EXPECT_EQ(constants.size(), 2 + 6 + object_constants.size());

	bool success = false;
	EXPECT_EQ(ClassDB::get_integer_constant("CdbDerived", "MODE_B", &success), 1);
	EXPECT_TRUE(success);
	EXPECT_EQ(ClassDB::get_integer_constant("CdbDerived", "missing", &success), 0);
	EXPECT_FALSE(success);
	EXPECT_TRUE(ClassDB::has_integer_constant("CdbDerived", "ANSWER"));
	EXPECT_FALSE(ClassDB::has_integer_constant("CdbDerived", "ANSWER", true));

	EXPECT_EQ(ClassDB::get_integer_constant_enum("CdbDerived", "MODE_B"), StringName("Mode"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("CdbDerived", "MODE_B", true), StringName());
	EXPECT_EQ(ClassDB::get_integer_constant_enum("CdbBase", "ANSWER"), StringName());

	List<StringName> enums;
	ClassDB::get_enum_list("CdbBase", &enums, true);
	EXPECT_EQ(to_strings(enums), (std::vector<std::string>{ "Mode", "Flags" }));
	EXPECT_TRUE(ClassDB::has_enum("CdbDerived", "Flags"));
	EXPECT_FALSE(ClassDB::has_enum("CdbDerived", "Flags", true));
	EXPECT_FALSE(ClassDB::has_enum("CdbBase", "CdbBase.Mode"));

	// A redefined enumeration lists the class's own constants first.
	List<StringName> mode;
	ClassDB::get_enum_constants("CdbDerived", "Mode", &mode);
	EXPECT_EQ(to_strings(mode), (std::vector<std::string>{ "MODE_C", "MODE_A", "MODE_B" }));
	mode.clear();
	ClassDB::get_enum_constants("CdbDerived", "Mode", &mode, true);
	EXPECT_EQ(to_strings(mode), (std::vector<std::string>{ "MODE_C" }));

	// The last bound constant decides the bit-field flag; an ancestor's bit field still answers.
	EXPECT_TRUE(ClassDB::is_enum_bitfield("CdbBase", "Flags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("CdbBase", "Mode"));
	ClassDB::bind_integer_constant("CdbDerived", "Flags", "CDB_DERIVED_FLAG", 8, false);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("CdbDerived", "Flags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("CdbDerived", "Flags", true));
	ClassDB::bind_integer_constant("CdbDerived", "Mixed", "CDB_MIXED_A", 1, false);
	ClassDB::bind_integer_constant("CdbDerived", "Mixed", "CDB_MIXED_B", 2, true);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("CdbDerived", "Mixed", true));

	// Qualified enumeration names are filed by their middle part.
	ClassDB::bind_integer_constant("CdbDerived", "Object.ConnectFlags", "CDB_CONNECT", 1);
	ClassDB::bind_integer_constant("CdbDerived", "A.Middle.C", "CDB_MIDDLE", 1);
	EXPECT_TRUE(ClassDB::has_enum("CdbDerived", "ConnectFlags", true));
	EXPECT_FALSE(ClassDB::has_enum("CdbDerived", "Object.ConnectFlags"));
	EXPECT_TRUE(ClassDB::has_enum("CdbDerived", "Middle", true));

	// A second constant of the same name in the same class changes nothing.
	ErrorCapture capture;
	ClassDB::bind_integer_constant("CdbBase", "Mode", "MODE_A", 50);
	expect_report(capture, "bind_integer_constant", "Method/function failed.");
	EXPECT_EQ(ClassDB::get_integer_constant("CdbBase", "MODE_A"), 0);
	mode.clear();
	ClassDB::get_enum_constants("CdbBase", "Mode", &mode);
	EXPECT_EQ(mode.size(), 2);
	capture.clear();
	ClassDB::bind_integer_constant("CdbNowhere", StringName(), "X", 1);
	expect_report(capture, "bind_integer_constant", "Parameter \"type\" is null.");
}

TEST_F(ClassDBTest, Signals) {
	List<MethodInfo> own;
	ClassDB::get_signal_list("CdbDerived", &own, true);
	EXPECT_EQ(to_strings(own), (std::vector<std::string>{ "derived_signal" }));
	List<MethodInfo> all;
	ClassDB::get_signal_list("CdbDerived", &all);
	const std::vector<std::string> all_names = to_strings(all);
	ASSERT_GE(all_names.size(), 3u);
	EXPECT_EQ(std::vector<std::string>(all_names.begin(), all_names.begin() + 3), (std::vector<std::string>{ "derived_signal", "changed", "reset" }));

	MethodInfo changed;
	EXPECT_TRUE(ClassDB::get_signal("CdbDerived", "changed", &changed));
	ASSERT_EQ(changed.arguments.size(), 1);
	EXPECT_EQ(changed.arguments[0].name, "value");
	EXPECT_TRUE(ClassDB::has_signal("CdbDerived", "changed"));
	EXPECT_FALSE(ClassDB::has_signal("CdbDerived", "changed", true));

	// A second signal of the same name replaces the first in its place.
	ClassDB::add_signal("CdbBase", MethodInfo("changed", PropertyInfo(Variant::INT, "value"), PropertyInfo(Variant::INT, "old")));
	List<MethodInfo> base;
	ClassDB::get_signal_list("CdbBase", &base, true);
	EXPECT_EQ(to_strings(base), (std::vector<std::string>{ "changed", "reset" }));
	EXPECT_EQ(base.front()->get().arguments.size(), 2);

	ErrorCapture capture;
	MethodInfo untouched("kept");
	EXPECT_FALSE(ClassDB::has_signal("CdbNowhere", "changed"));
	EXPECT_FALSE(ClassDB::get_signal("CdbNowhere", "changed", &untouched));
	EXPECT_EQ(untouched.name, "kept");
	EXPECT_TRUE(capture.errors.empty());
	ClassDB::get_signal_list("CdbNowhere", &base);
	expect_report(capture, "get_signal_list", "Parameter \"type\" is null.");
	capture.clear();
	ClassDB::add_signal("CdbNowhere", MethodInfo("s"));
	expect_report(capture, "add_signal", "Parameter \"type\" is null.");
}

/*************************************************************************/
/*  Virtual methods, extension classes, resource extensions, structures  */
/*************************************************************************/

TEST_F(ClassDBTest, VirtualMethodHashes) {
	ClassDB::add_virtual_method("CdbBase", MethodInfo("_cdb_virtual"));
	const MethodInfo older(Variant::INT, "_cdb_virtual", PropertyInfo(Variant::INT, "a"));
	const MethodInfo oldest(Variant::NIL, "_cdb_virtual", PropertyInfo(Variant::STRING, "a"));
	ClassDB::add_virtual_compatibility_method("CdbBase", older);
	ClassDB::add_virtual_compatibility_method("CdbBase", oldest);
	const Vector<uint32_t> hashes = ClassDB::get_virtual_method_compatibility_hashes("CdbDerived", "_cdb_virtual");
	ASSERT_EQ(hashes.size(), 2);
	EXPECT_EQ(hashes[0], older.get_compatibility_hash());
	EXPECT_EQ(hashes[1], oldest.get_compatibility_hash());
	EXPECT_TRUE(ClassDB::get_virtual_method_compatibility_hashes("CdbDerived", "_other").is_empty());
	EXPECT_TRUE(ClassDB::get_virtual_method_compatibility_hashes("CdbNowhere", "_cdb_virtual").is_empty());

	const char *functions[] = { "add_virtual_method", "add_virtual_compatibility_method", "add_extension_class_virtual_method" };
	for (const char *function : functions) {
		ErrorCapture capture;
		const std::string f = function;
		if (f == "add_virtual_method") {
			ClassDB::add_virtual_method("CdbNowhere", MethodInfo("_v"));
		} else if (f == "add_virtual_compatibility_method") {
			ClassDB::add_virtual_compatibility_method("CdbNowhere", MethodInfo("_v"));
		} else {
			ClassDB::add_extension_class_virtual_method("CdbNowhere", nullptr);
		}
		expect_report(capture, function, "Condition \"!classes.has(p_class)\" is true.", "Request for nonexistent class 'CdbNowhere'.");
	}
}

struct ExtensionInstance {
	int marker = 0;
};

void free_extension_instance(void *p_class_userdata, OVExtensionClassInstancePtr p_instance) {}

OVExtensionObjectPtr create_extension_object(void *p_class_userdata, uint8_t p_notify_postinitialize) {
	OVExtensionClass *record = (OVExtensionClass *)p_class_userdata;
	// The library builds an object of the native class and ties its own instance to it.
	Object *object = ClassDB::instantiate_no_postinit("CdbBase");
	static ExtensionInstance instance;
	ClassDB::set_object_extension_instance(object, record->class_name, &instance);
	return object;
}

TEST_F(ClassDBTest, ExtensionClasses) {
	// An abstract extension class under an instantiable engine class...
	OVExtensionClass *abstract = new_extension_record("CdbExtAbstract", "CdbBase");
	abstract->is_abstract = true;
	ClassDB::register_extension_class(abstract);
	EXPECT_TRUE(ClassDB::is_abstract("CdbExtAbstract"));
	EXPECT_EQ(ClassDB::get_api_type("CdbExtAbstract"), ClassDB::API_EXTENSION);

	// ... gives a concrete extension class below it the engine class's creation function.
	OVExtensionClass *concrete = new_extension_record("CdbExtConcrete", "CdbExtAbstract");
	concrete->editor_class = true;
	concrete->class_userdata = concrete;
	concrete->create_instance2 = &create_extension_object;
	concrete->free_instance = &free_extension_instance;
	ClassDB::register_extension_class(concrete);
	EXPECT_EQ(ClassDB::classes["CdbExtConcrete"].creation_func, ClassDB::classes["CdbBase"].creation_func);
	EXPECT_EQ(ClassDB::classes["CdbExtConcrete"].class_ptr, CdbBase::get_class_ptr_static());
	EXPECT_EQ(ClassDB::get_api_type("CdbExtConcrete"), ClassDB::API_EDITOR_EXTENSION);
	EXPECT_EQ(ClassDB::get_ovtype("CdbExtConcrete"), concrete->ovtype);
	EXPECT_TRUE(ClassDB::is_parent_class("CdbExtConcrete", "CdbBase"));

	// Created through the extension's callback and tied to its instance data.
	Object *object = ClassDB::instantiate("CdbExtConcrete");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->_get_extension(), concrete);
	EXPECT_NE(object->_get_extension_instance(), nullptr);
	EXPECT_EQ(object->get_class_name(), StringName("CdbExtConcrete"));
	memdelete(object);

	// Refusals leave nothing registered.
	OVExtensionClass *under_abstract_engine = new_extension_record("CdbExtRefused", "CdbAbstract");
	OVExtensionClass *orphan = new_extension_record("CdbExtOrphan", "Object");
	orphan->parent_class_name = "CdbNowhere";
	struct Case {
		OVExtensionClass *record;
		std::string error;
		std::string message;
	};
	const Case cases[] = {
		{ concrete, "Condition \"classes.has(p_extension->class_name)\" is true.", "Class already registered: 'CdbExtConcrete'." },
		{ orphan, "Condition \"!classes.has(p_extension->parent_class_name)\" is true.", "Parent class name for extension class not found: 'CdbNowhere'." },
		{ under_abstract_engine, "Parameter \"concrete_ancestor->creation_func\" is null.", "Extension class 'CdbExtRefused' cannot extend native abstract class 'CdbAbstract'." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		ClassDB::register_extension_class(c.record);
		expect_report(capture, "register_extension_class", c.error, c.message);
	}
	EXPECT_FALSE(ClassDB::class_exists("CdbExtRefused"));
	EXPECT_FALSE(ClassDB::class_exists("CdbExtOrphan"));

	// Unregistering destroys the normal bindings only on request, and forgets the defaults.
	const int destroyed = CountingBind::destroyed;
	CountingBind *kept = memnew(CountingBind("CdbExtAbstract", "kept"));
	ClassDB::bind_method_custom("CdbExtAbstract", kept);
	ClassDB::bind_method_custom("CdbExtConcrete", memnew(CountingBind("CdbExtConcrete", "freed")));
	ClassDB::set_property_default_value("CdbExtConcrete", "value", 1);
	ClassDB::unregister_extension_class("CdbExtConcrete");
	EXPECT_EQ(CountingBind::destroyed - destroyed, 1);
	EXPECT_FALSE(ClassDB::default_values.has("CdbExtConcrete"));
	ClassDB::unregister_extension_class("CdbExtAbstract", false);
	EXPECT_EQ(CountingBind::destroyed - destroyed, 1);
	memdelete(kept);
	EXPECT_FALSE(ClassDB::class_exists("CdbExtAbstract"));

	ErrorCapture capture;
	ClassDB::unregister_extension_class("CdbExtAbstract");
	expect_report(capture, "unregister_extension_class", "Parameter \"c\" is null.", "Class 'CdbExtAbstract' does not exist.");

	for (OVExtensionClass *record : { abstract, concrete, under_abstract_engine, orphan }) {
		memdelete(record);
	}
}

TEST_F(ClassDBTest, ExposedExtensionClassExposesItsAncestors) {
	// Object > CdbHiddenA (not exposed) > CdbHiddenB (exposed, abstract) > CdbHiddenC (not exposed).
	CdbHiddenC::initialize_class();
	ClassDB::register_abstract_class<CdbHiddenB>();
	EXPECT_FALSE(ClassDB::is_class_exposed("CdbHiddenA"));
	EXPECT_FALSE(ClassDB::is_class_exposed("CdbHiddenC"));

	OVExtensionClass *record = new_extension_record("CdbExtExposed", "CdbHiddenC");
	record->is_abstract = true;
	ClassDB::register_extension_class(record);
	EXPECT_TRUE(ClassDB::is_class_exposed("CdbExtExposed"));
	EXPECT_TRUE(ClassDB::is_class_exposed("CdbHiddenC"));
	EXPECT_FALSE(ClassDB::is_class_exposed("CdbHiddenA")); // The climb stopped at CdbHiddenB.
	ClassDB::unregister_extension_class("CdbExtExposed");

	// A non-abstract class never climbs past an engine class without a creation function.
	OVExtensionClass *concrete = new_extension_record("CdbExtOverHidden", "CdbHiddenC");
	ErrorCapture capture;
	ClassDB::register_extension_class(concrete);
	expect_report(capture, "register_extension_class", "Parameter \"concrete_ancestor->creation_func\" is null.", "Extension class 'CdbExtOverHidden' cannot extend native abstract class 'CdbHiddenC'.");
	EXPECT_FALSE(ClassDB::class_exists("CdbExtOverHidden"));
	memdelete(record);
	memdelete(concrete);
}

TEST_F(ClassDBTest, ResourceExtensionsAndNativeStructures) {
	ClassDB::add_resource_base_extension("cdbbase", "CdbBase");
	ClassDB::add_resource_base_extension("cdbbase", "CdbDerived"); // The first mapping stays.
	ClassDB::add_resource_base_extension("cdbder", "CdbDerived");
	ClassDB::add_resource_base_extension("cdbref", "RefCounted");
	EXPECT_TRUE(ClassDB::is_resource_extension("cdbbase"));
	EXPECT_FALSE(ClassDB::is_resource_extension("cdbnone"));
	EXPECT_EQ(ClassDB::resource_base_extensions["cdbbase"], StringName("CdbBase"));

	const auto ours = [](const List<String> &p_list) {
		std::vector<std::string> out;
		for (const String &e : p_list) {
			if (e.begins_with("cdb")) {
				out.push_back(to_std(e));
			}
		}
		return out;
	};
	List<String> all;
	ClassDB::get_resource_base_extensions(&all);
	EXPECT_EQ(ours(all), (std::vector<std::string>{ "cdbbase", "cdbder", "cdbref" }));
	// The class's own, its bases' and its descendants', not unrelated ones.
	List<String> for_base;
	ClassDB::get_extensions_for_type("CdbBase", &for_base);
	EXPECT_EQ(ours(for_base), (std::vector<std::string>{ "cdbbase", "cdbder" }));
	List<String> for_derived;
	ClassDB::get_extensions_for_type("CdbDerived", &for_derived);
	EXPECT_EQ(ours(for_derived), (std::vector<std::string>{ "cdbbase", "cdbder" }));

	ClassDB::register_native_struct("CdbStruct", "uint64_t id = 0", 8);
	ClassDB::register_native_struct("CdbStruct", "float left;float right;float extra", 12);
	EXPECT_EQ(ClassDB::get_native_struct_size("CdbStruct"), 12u);
	EXPECT_EQ(ClassDB::native_structs["CdbStruct"].code, "float left;float right;float extra");
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::get_native_struct_size("CdbNoStruct"), 0u);
	expect_report(capture, "get_native_struct_size", "Condition \"!native_structs.has(p_name)\" is true. Returning: 0");
}

// Teardown in its own process: defaults, the leak report, then the registry.
TEST_F(ClassDBTest, TeardownDestroysBindingsAndReleasesTypeRecords) {
	EXPECT_EXIT(
			{
				ClassDB::bind_method_custom("CdbBase", memnew(CountingBind("CdbBase", "cdb_teardown")));
				ClassDB::bind_compatibility_method(D_METHOD("cdb_teardown_compat"), &CdbBase::get_value);
				static OVType *cell = nullptr;
				static OVType *released_early = nullptr;
				Object::init_ovtype_static(&cell, "CdbCell", nullptr);
				Object::init_ovtype_static(&released_early, "CdbEarly", nullptr);
				memdelete(released_early);
				released_early = nullptr;
				ClassDB::set_property_default_value("CdbBase", "value", 1);

				ErrorCapture capture;
				ClassDB::cleanup_defaults();
				const bool defaults_gone = ClassDB::default_values.is_empty() && ClassDB::default_values_filled.is_empty();
				ObjectDB::cleanup();
				const int destroyed = CountingBind::destroyed;
				ClassDB::cleanup();
				bool ok = defaults_gone;
				ok = ok && CountingBind::destroyed == destroyed + 1;
				ok = ok && ClassDB::classes.is_empty() && ClassDB::native_structs.is_empty() && ClassDB::class_aliases.is_empty();
				ok = ok && cell == nullptr;
				int warnings = 0;
				for (const CapturedError &e : capture.errors) {
					if (e.error == "OVType in autorelease pool was cleaned up before being auto-released. Ignoring.") {
						warnings += e.type == ERROR_TYPE_WARNING && e.function == "cleanup" ? 1 : 100;
					}
				}
				ok = ok && warnings == 1;
				std::_Exit(ok ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
}

// The verbose leak report calls Resource's bound get_path on leaked resources.
TEST(ClassDBDeathTest, LeakReportNamesResourcePaths) {
	EXPECT_EXIT(
			{
				Resource::initialize_class();
				if (!ClassDB::has_method("Resource", "get_path")) {
					ClassDB::bind_method(D_METHOD("get_path"), &Resource::get_path);
				}
				std::vector<std::string> lines;
				PrintHandlerList handler;
				handler.userdata = &lines;
				handler.callback = [](void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
					if (!p_error) {
						((std::vector<std::string> *)p_userdata)->push_back(to_std(p_string));
					}
				};
				ErrorCapture capture;
				add_print_handler(&handler);
				OS::get_singleton()->set_stdout_enabled(false);
				OS::get_singleton()->set_verbose_stdout(true);
				Resource *leaked = memnew(Resource);
				leaked->set_path("res://leaked.tres");
				const std::string expected = "Leaked instance: Resource:" + std::to_string((uint64_t)leaked->get_instance_id()) + " - Resource path: res://leaked.tres - Reference count: 1";
				ObjectDB::cleanup();
				std::_Exit(!lines.empty() && lines[0] == expected ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
}

} // namespace
