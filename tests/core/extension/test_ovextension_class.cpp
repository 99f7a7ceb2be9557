#include "core/extension/ovextension.h"

#include "core/extension/ovextension_method_bind.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "ovextension_test_support.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovx_class_tests {

using ovx_test::expect_single_report;
using ovx_test::FakeLoader;

/*************************************************************************/
/*  A stand-in library, written as a C library would be                  */
/*************************************************************************/

// The library's own state. Its classes are registered at the scene level
// through the interface functions it looked up, and unregistered again on
// the way down.
struct Library {
	OVExtensionInterfaceGetProcAddress get_proc_address = nullptr;
	OVExtensionClassLibraryPtr handle = nullptr;
	int live_instances = 0;
	int freed_instances = 0;
	void *last_instance = reinterpret_cast<void *>(1);
	bool register_on_init = true;
};

Library *lib = nullptr;

template <typename F>
F lookup(const char *p_name) {
	return reinterpret_cast<F>(lib->get_proc_address(p_name));
}

// One object of the class "OvxCounter".
struct Counter {
	Object *owner = nullptr;
	int64_t value = 0;
};

OVExtensionObjectPtr counter_create(void *p_class_userdata, OVExtensionBool p_notify_postinitialize) {
	Object *object = ClassDB::instantiate_no_postinit("RefCounted");
	Counter *counter = new Counter;
	counter->owner = object;
	ClassDB::set_object_extension_instance(object, *static_cast<const StringName *>(p_class_userdata), counter);
	lib->live_instances++;
	return object;
}

void counter_free(void *, OVExtensionClassInstancePtr p_instance) {
	delete static_cast<Counter *>(p_instance);
	lib->live_instances--;
	lib->freed_instances++;
}

enum MethodId {
	METHOD_ADD, // add(amount: int = 1) -> int
	METHOD_GET_VALUE, // get_value() -> int, const
	METHOD_SET_VALUE, // set_value(value: int)
	METHOD_TWICE, // static twice(x: int) -> int
	METHOD_SUM, // vararg sum(...) -> int
	METHOD_TOUCH, // touch(x: int): returns nothing
};

int64_t run_method(MethodId p_method, Counter *p_counter, const int64_t *p_args, int p_count) {
	switch (p_method) {
		case METHOD_ADD:
			p_counter->value += p_count > 0 ? p_args[0] : 1;
			return p_counter->value;
		case METHOD_GET_VALUE:
			return p_counter->value;
		case METHOD_SET_VALUE:
			p_counter->value = p_args[0];
			return 0;
		case METHOD_TWICE:
			return p_args[0] * 2;
		case METHOD_SUM: {
			int64_t sum = 0;
			for (int i = 0; i < p_count; i++) {
				sum += p_args[i];
			}
			return sum;
		}
		case METHOD_TOUCH:
			return 0;
	}
	return 0;
}

void method_call(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstVariantPtr *p_args, OVExtensionInt p_argument_count, OVExtensionVariantPtr r_return, OVExtensionCallError *r_error) {
	lib->last_instance = p_instance;
	int64_t args[8] = {};
	for (OVExtensionInt i = 0; i < p_argument_count && i < 8; i++) {
		const Variant &arg = *static_cast<const Variant *>(p_args[i]);
		if (arg.get_type() != Variant::INT) {
			r_error->error = OVEXTENSION_CALL_ERROR_INVALID_ARGUMENT;
			r_error->argument = int32_t(i);
			r_error->expected = Variant::INT;
			return;
		}
		args[i] = arg;
	}
	const MethodId method = MethodId(reinterpret_cast<intptr_t>(p_method_userdata));
	const int64_t result = run_method(method, static_cast<Counter *>(p_instance), args, int(p_argument_count));
	if (method != METHOD_SET_VALUE && method != METHOD_TOUCH) {
		*static_cast<Variant *>(r_return) = result;
	}
}

int arity(MethodId p_method) {
	return p_method == METHOD_ADD || p_method == METHOD_SET_VALUE || p_method == METHOD_TWICE || p_method == METHOD_TOUCH ? 1 : 0;
}

void method_ptrcall(void *p_method_userdata, OVExtensionClassInstancePtr p_instance, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	lib->last_instance = p_instance;
	const MethodId method = MethodId(reinterpret_cast<intptr_t>(p_method_userdata));
	int64_t args[1] = {};
	for (int i = 0; i < arity(method); i++) {
		args[i] = *static_cast<const int64_t *>(p_args[i]);
	}
	const int64_t result = run_method(method, static_cast<Counter *>(p_instance), args, arity(method));
	if (method == METHOD_TOUCH) {
		// Declared without a result: the return is the Variant itself, when given.
		if (r_ret) {
			*static_cast<Variant *>(r_ret) = "touched";
		}
	} else if (r_ret) {
		*static_cast<int64_t *>(r_ret) = result;
	}
}

// Property records point to values that outlive the registration call.
struct PropertyRecord {
	StringName name;
	StringName class_name;
	String hint_string;
	OVExtensionPropertyInfo info;

	PropertyRecord(Variant::Type p_type, const char *p_name, uint32_t p_hint = PROPERTY_HINT_NONE, const char *p_hint_string = "", uint32_t p_usage = PROPERTY_USAGE_DEFAULT) :
			name(p_name), hint_string(p_hint_string) {
		info = { OVExtensionVariantType(p_type), &name, &class_name, p_hint, &hint_string, p_usage };
	}
};

void register_method(const StringName &p_class, const char *p_name, MethodId p_id, uint32_t p_flags, std::vector<PropertyRecord *> p_args, PropertyRecord *p_return, std::vector<Variant> p_defaults) {
	StringName name = p_name;
	std::vector<OVExtensionPropertyInfo> args;
	std::vector<int32_t> metadata;
	for (PropertyRecord *arg : p_args) {
		args.push_back(arg->info);
		metadata.push_back(int32_t(args.size()) + 10);
	}
	std::vector<OVExtensionVariantPtr> defaults;
	for (Variant &value : p_defaults) {
		defaults.push_back(&value);
	}
	OVExtensionBoundMethodInfo info = {};
	info.name = &name;
	info.method_userdata = reinterpret_cast<void *>(intptr_t(p_id));
	info.call_func = &method_call;
	info.ptrcall_func = &method_ptrcall;
	info.method_flags = p_flags;
	info.has_return_value = p_return != nullptr;
	info.return_value_info = p_return ? &p_return->info : nullptr;
	info.return_value_metadata = 3;
	info.argument_count = uint32_t(args.size());
	info.arguments_info = args.data();
	info.arguments_metadata = metadata.data();
	info.default_argument_count = uint32_t(defaults.size());
	info.default_arguments = defaults.data();
	lookup<OVExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method")(lib->handle, &p_class, &info);
}

// "OvxCounter", set while a test runs (names exist only once the name table does).
StringName counter_class;

// A record whose objects are counters; p_class names the class and must
// outlive it.
OVExtensionClassCreationInfo5 counter_record(const StringName &p_class = counter_class) {
	OVExtensionClassCreationInfo5 info = {};
	info.is_exposed = true;
	info.create_instance_func = &counter_create;
	info.free_instance_func = &counter_free;
	info.class_userdata = const_cast<StringName *>(&p_class);
	return info;
}

// Registers "OvxCounter" under RefCounted with every kind of member.
void register_counter() {
	const StringName parent = "RefCounted";
	const OVExtensionClassCreationInfo5 info = counter_record();
	lookup<OVExtensionInterfaceClassdbRegisterExtensionClass5>("classdb_register_extension_class5")(lib->handle, &counter_class, &parent, &info);

	PropertyRecord amount(Variant::INT, "amount");
	PropertyRecord value(Variant::INT, "value");
	PropertyRecord result(Variant::INT, "");
	PropertyRecord x(Variant::INT, "x");
	register_method(counter_class, "add", METHOD_ADD, OVEXTENSION_METHOD_FLAG_NORMAL, { &amount }, &result, { Variant(1) });
	register_method(counter_class, "get_value", METHOD_GET_VALUE, OVEXTENSION_METHOD_FLAG_NORMAL | OVEXTENSION_METHOD_FLAG_CONST, {}, &result, {});
	register_method(counter_class, "set_value", METHOD_SET_VALUE, OVEXTENSION_METHOD_FLAG_NORMAL, { &value }, nullptr, {});
	register_method(counter_class, "twice", METHOD_TWICE, OVEXTENSION_METHOD_FLAG_NORMAL | OVEXTENSION_METHOD_FLAG_STATIC, { &x }, &result, {});
	register_method(counter_class, "sum", METHOD_SUM, OVEXTENSION_METHOD_FLAG_NORMAL | OVEXTENSION_METHOD_FLAG_VARARG, {}, &result, {});
	register_method(counter_class, "touch", METHOD_TOUCH, OVEXTENSION_METHOD_FLAG_NORMAL, { &x }, nullptr, {});

	const String group = "Counting";
	const String prefix = "";
	lookup<OVExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup>("classdb_register_extension_class_property_group")(lib->handle, &counter_class, &group, &prefix);
	PropertyRecord property(Variant::INT, "value", PROPERTY_HINT_RANGE, "0,100");
	const StringName setter = "set_value";
	const StringName getter = "get_value";
	lookup<OVExtensionInterfaceClassdbRegisterExtensionClassProperty>("classdb_register_extension_class_property")(lib->handle, &counter_class, &property.info, &setter, &getter);

	const StringName mode_enum = "Mode";
	const StringName flags_enum = "Flags";
	const StringName mode_fast = "MODE_FAST";
	const StringName flag_loud = "FLAG_LOUD";
	auto constant = lookup<OVExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant>("classdb_register_extension_class_integer_constant");
	constant(lib->handle, &counter_class, &mode_enum, &mode_fast, 7, 0);
	constant(lib->handle, &counter_class, &flags_enum, &flag_loud, 4, 1);

	const StringName signal = "changed";
	PropertyRecord signal_arg(Variant::INT, "new_value");
	const StringName bare_signal = "reset";
	auto add_signal = lookup<OVExtensionInterfaceClassdbRegisterExtensionClassSignal>("classdb_register_extension_class_signal");
	add_signal(lib->handle, &counter_class, &signal, &signal_arg.info, 1);
	// No arguments: the array is not read.
	add_signal(lib->handle, &counter_class, &bare_signal, nullptr, 0);
}

void library_initialize(void *, OVExtensionInitializationLevel p_level) {
	if (p_level == OVExtension::INITIALIZATION_LEVEL_SCENE && lib->register_on_init) {
		register_counter();
	}
}

void library_deinitialize(void *, OVExtensionInitializationLevel p_level) {
	if (p_level == OVExtension::INITIALIZATION_LEVEL_SCENE && lib->register_on_init) {
		lookup<OVExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class")(lib->handle, &counter_class);
	}
}

OVExtensionBool library_entry(OVExtensionInterfaceGetProcAddress p_get_proc_address, OVExtensionClassLibraryPtr p_library, OVExtensionInitialization *r_initialization) {
	lib->get_proc_address = p_get_proc_address;
	lib->handle = p_library;
	r_initialization->minimum_initialization_level = 0;
	r_initialization->userdata = lib;
	r_initialization->initialize = &library_initialize;
	r_initialization->deinitialize = &library_deinitialize;
	return 1;
}

/*************************************************************************/
/*  Tests                                                                */
/*************************************************************************/

class OVExtensionClassTest : public ::testing::Test {
protected:
	Library library;
	Ref<OVExtension> extension;

	void SetUp() override {
		ovx_test::register_extension_test_classes();
		lib = &library;
		counter_class = "OvxCounter";
		OVExtension::initialize_interface();
		extension = open_library();
	}
	void TearDown() override {
		if (extension.is_valid() && extension->is_library_open() && extension->get_level_initialized() >= 0) {
			extension->deinitialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
		}
		extension.unref();
		OVExtension::finalize_interface();
		counter_class = StringName();
		lib = nullptr;
	}

	Ref<OVExtension> open_library() {
		Ref<FakeLoader> loader;
		loader.instantiate();
		loader->entry = &library_entry;
		Ref<OVExtension> opened;
		opened.instantiate();
		EXPECT_EQ(opened->open_library("res://counter.ovextension", loader), OK);
		return opened;
	}

	void initialize_to_scene() {
		extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
		extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_SERVERS);
		extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_SCENE);
	}

	template <typename Record>
	void register_class(const char *p_version, const StringName &p_class, const StringName &p_parent, const Record &p_record) {
		lookup<void (*)(OVExtensionClassLibraryPtr, OVExtensionConstStringNamePtr, OVExtensionConstStringNamePtr, const Record *)>(p_version)(lib->handle, &p_class, &p_parent, &p_record);
	}
	void unregister_class(const StringName &p_class) {
		lookup<OVExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class")(lib->handle, &p_class);
	}
};

TEST_F(OVExtensionClassTest, RegisteredClassIsCreatedAndCalledThroughTheEngine) {
	initialize_to_scene();
	ASSERT_TRUE(ClassDB::class_exists(counter_class));
	EXPECT_EQ(ClassDB::get_parent_class(counter_class), StringName("RefCounted"));
	EXPECT_EQ(ClassDB::get_api_type(counter_class), ClassDB::API_EXTENSION);
	EXPECT_TRUE(extension->has_extension_class(counter_class));

	{
		Object *object = ClassDB::instantiate(counter_class);
		ASSERT_NE(object, nullptr);
		Ref<RefCounted> counter(Object::cast_to<RefCounted>(object));
		EXPECT_EQ(object->get_class_name(), counter_class);
		EXPECT_EQ(object->_get_extension(), extension->get_extension_class(counter_class));
		EXPECT_EQ(lib->live_instances, 1);

		// Methods by name, with the library's own default and its call errors.
		struct Call {
			const char *method;
			std::vector<Variant> args;
			Variant result;
			Callable::CallError::Error error;
		};
		const Call calls[] = {
			{ "add", { 5 }, 5, Callable::CallError::CALL_OK },
			{ "add", {}, 6, Callable::CallError::CALL_OK },
			{ "get_value", {}, 6, Callable::CallError::CALL_OK },
			{ "twice", { 21 }, 42, Callable::CallError::CALL_OK },
			{ "sum", { 1, 2, 3, 4 }, 10, Callable::CallError::CALL_OK },
			{ "add", { "five" }, Variant(), Callable::CallError::CALL_ERROR_INVALID_ARGUMENT },
		};
		for (const Call &c : calls) {
			SCOPED_TRACE(c.method);
			std::vector<const Variant *> args;
			for (const Variant &arg : c.args) {
				args.push_back(&arg);
			}
			Callable::CallError ce;
			const Variant result = object->callp(c.method, args.data(), int(args.size()), ce);
			EXPECT_EQ(ce.error, c.error);
			EXPECT_EQ(result, c.result);
		}

		// The property goes through the library's setter and getter.
		object->set("value", 40);
		EXPECT_EQ(object->get("value"), Variant(40));
		Callable::CallError ce;
		EXPECT_EQ(object->callp("get_value", nullptr, 0, ce), Variant(40));
	}
	// The last reference went: the library freed its instance.
	EXPECT_EQ(lib->live_instances, 0);
	EXPECT_EQ(lib->freed_instances, 1);
}

TEST_F(OVExtensionClassTest, MembersReachTheClassDatabase) {
	initialize_to_scene();

	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant(counter_class, "MODE_FAST", &found), 7);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant_enum(counter_class, "MODE_FAST", true), StringName("Mode"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield(counter_class, "Mode", true));
	EXPECT_EQ(ClassDB::get_integer_constant(counter_class, "FLAG_LOUD"), 4);
	EXPECT_TRUE(ClassDB::is_enum_bitfield(counter_class, "Flags", true));

	EXPECT_TRUE(ClassDB::has_signal(counter_class, "changed", true));
	MethodInfo changed;
	ASSERT_TRUE(ClassDB::get_signal(counter_class, "changed", &changed));
	ASSERT_EQ(changed.arguments.size(), 1);
	EXPECT_EQ(changed.arguments[0].name, "new_value");
	EXPECT_EQ(changed.arguments[0].type, Variant::INT);
	MethodInfo reset;
	ASSERT_TRUE(ClassDB::get_signal(counter_class, "reset", &reset));
	EXPECT_TRUE(reset.arguments.is_empty());

	List<PropertyInfo> properties;
	ClassDB::get_property_list(counter_class, &properties, true);
	std::vector<std::string> listed;
	for (const PropertyInfo &info : properties) {
		listed.push_back(to_std(info.name));
		if (info.name == "value") {
			EXPECT_EQ(info.type, Variant::INT);
			EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
			EXPECT_EQ(info.hint_string, "0,100");
		}
	}
	EXPECT_EQ(listed, std::vector<std::string>({ "Counting", "value" }));
	EXPECT_EQ(ClassDB::get_property_setter(counter_class, "value"), StringName("set_value"));
}

TEST_F(OVExtensionClassTest, MethodBindDescribesAndCallsInThreeForms) {
	initialize_to_scene();
	Object *object = ClassDB::instantiate(counter_class);
	Ref<RefCounted> hold(Object::cast_to<RefCounted>(object));
	void *instance = object->_get_extension_instance();

	MethodBind *add = ClassDB::get_method(counter_class, "add");
	MethodBind *twice = ClassDB::get_method(counter_class, "twice");
	MethodBind *touch = ClassDB::get_method(counter_class, "touch");
	MethodBind *sum = ClassDB::get_method(counter_class, "sum");
	ASSERT_TRUE(add && twice && touch && sum);

	// Descriptions.
	EXPECT_EQ(add->get_argument_count(), 1);
	EXPECT_EQ(add->get_argument_type(-1), Variant::INT);
	EXPECT_EQ(add->get_argument_type(0), Variant::INT);
	EXPECT_EQ(add->get_argument_info(0).name, "amount");
	EXPECT_EQ(add->get_default_argument_count(), 1);
	EXPECT_EQ(add->get_default_argument(0), Variant(1));
	EXPECT_TRUE(add->has_return());
	EXPECT_FALSE(add->is_const());
	EXPECT_TRUE(ClassDB::get_method(counter_class, "get_value")->is_const());
	EXPECT_TRUE(twice->is_static());
	EXPECT_TRUE(sum->is_vararg());
	EXPECT_NE(sum->get_hint_flags() & METHOD_FLAG_VARARG, 0u);
	const OVExtensionMethodBind *add_bind = static_cast<const OVExtensionMethodBind *>(add);
	EXPECT_EQ(add_bind->get_argument_metadata(0), 11);
	EXPECT_EQ(add_bind->get_argument_metadata(-1), 3);
	// No declared result: NIL with the default usage.
	EXPECT_FALSE(touch->has_return());
	EXPECT_EQ(touch->get_return_info().type, Variant::NIL);
	EXPECT_EQ(touch->get_return_info().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	// Past the arguments there is no type.
	EXPECT_EQ(touch->get_argument_type(5), Variant::NIL);

	// The general call.
	const Variant three = 3;
	const Variant *args[1] = { &three };
	Callable::CallError ce;
	EXPECT_EQ(add->call(object, args, 1, ce), Variant(3));
	EXPECT_EQ(lib->last_instance, instance);
	EXPECT_EQ(twice->call(object, args, 1, ce), Variant(6));
	EXPECT_EQ(lib->last_instance, nullptr); // Static methods get no instance.

	// The validated call passes payload pointers and fills a typed result.
	Variant result = "old";
	add->validated_call(object, args, &result);
	EXPECT_EQ(result, Variant(6));
	EXPECT_EQ(lib->last_instance, instance);
	twice->validated_call(object, args, &result);
	EXPECT_EQ(result, Variant(6));
	EXPECT_EQ(lib->last_instance, nullptr);
	// No result wanted: the library gets a null result pointer.
	add->validated_call(object, args, nullptr);
	EXPECT_EQ(ClassDB::get_method(counter_class, "get_value")->call(object, nullptr, 0, ce), Variant(9));
	// A result of type NIL: the library gets the Variant itself.
	result = 5;
	touch->validated_call(object, args, &result);
	EXPECT_EQ(result, Variant("touched"));

	// The raw-pointer call.
	const int64_t ten = 10;
	const void *ptr_args[1] = { &ten };
	int64_t ptr_result = 0;
	add->ptrcall(object, ptr_args, &ptr_result);
	EXPECT_EQ(ptr_result, 19);
	twice->ptrcall(object, ptr_args, &ptr_result);
	EXPECT_EQ(ptr_result, 20);
	EXPECT_EQ(lib->last_instance, nullptr);

	// A vararg method has only the general call.
	struct Refusal {
		const char *function;
		const char *message;
	};
	const Refusal refusals[] = {
		{ "validated_call", "Vararg methods don't have validated call support. This is most likely an engine bug." },
		{ "ptrcall", "Vararg methods don't have ptrcall support. This is most likely an engine bug." },
	};
	for (const Refusal &r : refusals) {
		ErrorCapture capture;
		Variant untouched = "kept";
		int64_t untouched_ptr = 77;
		if (std::string(r.function) == "validated_call") {
			sum->validated_call(object, args, &untouched);
		} else {
			sum->ptrcall(object, ptr_args, &untouched_ptr);
		}
		expect_single_report(capture, r.function, "Condition \"vararg\" is true.", r.message);
		EXPECT_EQ(untouched, Variant("kept"));
		EXPECT_EQ(untouched_ptr, 77);
	}
}

TEST_F(OVExtensionClassTest, ValidatedCallWithManyArguments) {
	// More arguments than the stack array holds go through the heap.
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	const StringName parent = "RefCounted";
	const StringName wide = "OvxWide";
	const OVExtensionClassCreationInfo5 info = counter_record(wide);
	register_class("classdb_register_extension_class5", wide, parent, info);

	std::vector<PropertyRecord *> records;
	std::vector<PropertyRecord> storage;
	storage.reserve(40);
	for (int i = 0; i < 40; i++) {
		storage.emplace_back(Variant::INT, "a");
		records.push_back(&storage.back());
	}
	PropertyRecord result(Variant::INT, "");
	register_method(wide, "first", METHOD_GET_VALUE, OVEXTENSION_METHOD_FLAG_NORMAL, records, &result, {});
	MethodBind *bind = ClassDB::get_method(wide, "first");
	ASSERT_NE(bind, nullptr);
	EXPECT_EQ(bind->get_argument_count(), 40);
	std::vector<Variant> values(40, Variant(1));
	std::vector<const Variant *> args;
	for (const Variant &v : values) {
		args.push_back(&v);
	}
	Object *object = ClassDB::instantiate(wide);
	Ref<RefCounted> hold(Object::cast_to<RefCounted>(object));
	Variant out;
	bind->validated_call(object, args.data(), &out);
	EXPECT_EQ(out, Variant(0));
	hold.unref();
	unregister_class(wide);
}

// echo(object: Object) -> Object, in the raw-pointer form: objects travel as
// the address of an object pointer.
void echo_ptrcall(void *, OVExtensionClassInstancePtr, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	*static_cast<Object **>(r_ret) = *static_cast<Object *const *>(p_args[0]);
}

TEST_F(OVExtensionClassTest, ValidatedCallPassesObjectsAndKeepsDefaults) {
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	const StringName cls = "OvxEcho";
	register_class("classdb_register_extension_class5", cls, "RefCounted", counter_record(cls));

	PropertyRecord object_arg(Variant::OBJECT, "object");
	PropertyRecord object_result(Variant::OBJECT, "");
	const StringName echo = "echo";
	OVExtensionBoundMethodInfo info = {};
	info.name = const_cast<StringName *>(&echo);
	info.ptrcall_func = &echo_ptrcall;
	info.method_flags = OVEXTENSION_METHOD_FLAG_NORMAL;
	info.has_return_value = 1;
	info.return_value_info = &object_result.info;
	info.argument_count = 1;
	info.arguments_info = &object_arg.info;
	lookup<OVExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method")(lib->handle, &cls, &info);
	MethodBind *bind = ClassDB::get_method(cls, echo);
	ASSERT_NE(bind, nullptr);

	Ref<RefCounted> holder(Object::cast_to<RefCounted>(ClassDB::instantiate(cls)));
	Object *plain = memnew(Object);
	const Variant arg = plain;
	const Variant *args[1] = { &arg };
	Variant result;
	bind->validated_call(holder.ptr(), args, &result);
	// The result names the object by pointer and by id.
	EXPECT_EQ(result.get_type(), Variant::OBJECT);
	EXPECT_EQ(result.get_validated_object(), plain);
	EXPECT_EQ(ObjectID(result), plain->get_instance_id());
	result = Variant();
	memdelete(plain);

	// Defaults belong to the last arguments, in order; more defaults than
	// arguments is a broken record and is refused.
	PropertyRecord a(Variant::INT, "a");
	PropertyRecord b(Variant::INT, "b");
	PropertyRecord c(Variant::INT, "c");
	PropertyRecord int_result(Variant::INT, "");
	register_method(cls, "three", METHOD_GET_VALUE, OVEXTENSION_METHOD_FLAG_NORMAL, { &a, &b, &c }, &int_result, { Variant(8), Variant(9) });
	MethodBind *three = ClassDB::get_method(cls, "three");
	ASSERT_NE(three, nullptr);
	EXPECT_EQ(three->get_default_argument_count(), 2);
	EXPECT_FALSE(three->has_default_argument(0));
	EXPECT_EQ(three->get_default_argument(1), Variant(8));
	EXPECT_EQ(three->get_default_argument(2), Variant(9));
	{
		ErrorCapture capture;
		register_method(cls, "broken", METHOD_GET_VALUE, OVEXTENSION_METHOD_FLAG_NORMAL, { &a }, &int_result, { Variant(1), Variant(2) });
		expect_single_report(capture, "_register_extension_class_method", "Condition \"p_method_info->default_argument_count > p_method_info->argument_count\" is true.", "Extension method 'broken' of class 'OvxEcho' has 2 default arguments for 1 arguments.");
		EXPECT_FALSE(ClassDB::has_method(cls, "broken", true));
	}
	{
		// A name bound twice: the class database keeps the first.
		ErrorCapture capture;
		register_method(cls, "three", METHOD_GET_VALUE, OVEXTENSION_METHOD_FLAG_NORMAL, {}, &int_result, {});
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Method already bound 'OvxEcho::three'.");
		EXPECT_EQ(ClassDB::get_method(cls, "three"), three);
	}
	holder.unref();
	unregister_class(cls);
}

TEST_F(OVExtensionClassTest, ReleasedWithRegisteredClassesKeepsThem) {
	// The last reference to the extension goes while its class is registered
	// and an object of it lives: record, code and library stay.
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	const StringName cls = "OvxOrphaned";
	register_class("classdb_register_extension_class5", cls, "RefCounted", counter_record(cls));
	Ref<FakeLoader> loader = extension->get_loader();
	OVExtensionClass *record = ClassDB::classes[cls].ovextension;
	Ref<RefCounted> object(Object::cast_to<RefCounted>(ClassDB::instantiate(cls)));
	{
		ErrorCapture capture;
		extension.unref();
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "OVExtension released while 1 of its classes are registered; their records and the library are kept.");
	}
	EXPECT_TRUE(ClassDB::class_exists(cls));
	EXPECT_EQ(loader->close_count, 0);
	EXPECT_TRUE(loader->is_library_open());
	EXPECT_EQ(record->library, nullptr);
	EXPECT_EQ(object->_get_extension(), record);
	object.unref();
	EXPECT_EQ(lib->live_instances, 0);

	// What the engine kept on purpose is released by hand here.
	ClassDB::unregister_extension_class(cls);
	memdelete(reinterpret_cast<OVExtension::Extension *>(record));
	loader->unreference();
}

TEST_F(OVExtensionClassTest, RegistrationRefusals) {
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	const OVExtensionClassCreationInfo5 info = counter_record();
	struct Case {
		const char *name;
		const char *parent;
		std::string error;
		std::string message;
	};
	const Case cases[] = {
		{ "1Counter", "RefCounted", "Condition \"!String(class_name).is_valid_unicode_identifier()\" is true.", "Attempt to register extension class '1Counter', which is not a valid class identifier." },
		{ "Ovx Counter", "RefCounted", "Condition \"!String(class_name).is_valid_unicode_identifier()\" is true.", "Attempt to register extension class 'Ovx Counter', which is not a valid class identifier." },
		{ "RefCounted", "Object", "Condition \"ClassDB::class_exists(class_name)\" is true.", "Attempt to register extension class 'RefCounted', which appears to be already registered." },
		{ "OvxOrphan", "OvxNowhere", "Method/function failed.", "Attempt to register an extension class 'OvxOrphan' using non-existing parent class 'OvxNowhere'." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		register_class("classdb_register_extension_class5", c.name, c.parent, info);
		expect_single_report(capture, "_register_extension_class_internal", c.error, c.message);
		EXPECT_FALSE(extension->has_extension_class(c.name));
	}
	EXPECT_EQ(extension->get_extension_class_count(), 0);
	EXPECT_FALSE(ClassDB::class_exists("OvxOrphan"));
}

TEST_F(OVExtensionClassTest, ParentsAndChildrenOfOneLibrary) {
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	OVExtensionClassCreationInfo5 info = counter_record();
	register_class("classdb_register_extension_class5", "OvxBase", "RefCounted", info);
	register_class("classdb_register_extension_class5", "OvxDerived", "OvxBase", info);
	const OVExtensionClass *base = extension->get_extension_class("OvxBase");
	const OVExtensionClass *derived = extension->get_extension_class("OvxDerived");
	ASSERT_TRUE(base && derived);
	EXPECT_EQ(derived->parent, base);
	ASSERT_EQ(base->children.size(), 1);
	EXPECT_EQ(base->children.front()->get(), derived);
	EXPECT_TRUE(ClassDB::is_parent_class("OvxDerived", "RefCounted"));

	{
		ErrorCapture capture;
		unregister_class("OvxBase");
		expect_single_report(capture, "_unregister_extension_class", "Condition \"ext->ovextension.children.size()\" is true.", "Attempt to unregister class 'OvxBase' while other extension classes inherit from it.");
		EXPECT_TRUE(ClassDB::class_exists("OvxBase"));
	}
	unregister_class("OvxDerived");
	EXPECT_TRUE(base->children.is_empty());
	unregister_class("OvxBase");
	EXPECT_FALSE(ClassDB::class_exists("OvxBase"));
	EXPECT_EQ(extension->get_extension_class_count(), 0);
	{
		ErrorCapture capture;
		unregister_class("OvxBase");
		expect_single_report(capture, "_unregister_extension_class", "Condition \"!self->extension_classes.has(class_name)\" is true.", "Attempt to unregister unexisting extension class 'OvxBase'.");
	}
}

TEST_F(OVExtensionClassTest, RefusedByTheClassDatabaseLeavesNoRecord) {
	// A concrete class under an abstract engine class is refused by the class
	// database; the record must not stay listed under its parent.
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	OVExtensionClassCreationInfo5 abstract_info = counter_record();
	abstract_info.is_abstract = true;
	register_class("classdb_register_extension_class5", "OvxAbstractBase", "Resource", abstract_info);
	ClassDB::register_abstract_class<Script>();
	OVExtensionClassCreationInfo5 info = counter_record();
	{
		ErrorCapture capture;
		register_class("classdb_register_extension_class5", "OvxScriptLike", "Script", info);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Extension class 'OvxScriptLike' cannot extend native abstract class 'Script'.");
	}
	EXPECT_FALSE(ClassDB::class_exists("OvxScriptLike"));
	EXPECT_FALSE(extension->has_extension_class("OvxScriptLike"));

	// Under a parent of the same library, the parent lists no child and can go.
	register_class("classdb_register_extension_class5", "OvxAbstractMid", "Script", abstract_info);
	ASSERT_TRUE(extension->has_extension_class("OvxAbstractMid"));
	{
		ErrorCapture capture;
		register_class("classdb_register_extension_class5", "OvxRefused", "OvxAbstractMid", info);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "register_extension_class");
	}
	EXPECT_FALSE(extension->has_extension_class("OvxRefused"));
	EXPECT_TRUE(extension->get_extension_class("OvxAbstractMid")->children.is_empty());
	// A second attempt under the same name does not meet a stale record.
	{
		ErrorCapture capture;
		register_class("classdb_register_extension_class5", "OvxRefused", "OvxAbstractMid", info);
		EXPECT_EQ(capture.errors.size(), 1u);
	}
	EXPECT_TRUE(extension->get_extension_class("OvxAbstractMid")->children.is_empty());
	unregister_class("OvxAbstractMid");
	unregister_class("OvxAbstractBase");
	EXPECT_EQ(extension->get_extension_class_count(), 0);
}

// Version 1 callbacks, distinguishable by address.
void v1_notification(OVExtensionClassInstancePtr, int32_t) {}
void v1_free_property_list(OVExtensionClassInstancePtr, const OVExtensionPropertyInfo *) {}
uint64_t v1_get_rid(OVExtensionClassInstancePtr) { return 0; }
OVExtensionObjectPtr v1_create(void *p_class_userdata) { return counter_create(p_class_userdata, 1); }
OVExtensionClassCallVirtual v1_get_virtual(void *, OVExtensionConstStringNamePtr) { return nullptr; }
void *v2_call_data(void *, OVExtensionConstStringNamePtr) { return nullptr; }
OVExtensionClassInstancePtr recreate(void *, OVExtensionObjectPtr) { return nullptr; }

TEST_F(OVExtensionClassTest, RecordVersions) {
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	const StringName v1_name = "OvxVersion1";
	OVExtensionClassCreationInfo v1 = {};
	v1.notification_func = &v1_notification;
	v1.free_property_list_func = &v1_free_property_list;
	v1.create_instance_func = &v1_create;
	v1.free_instance_func = &counter_free;
	v1.get_virtual_func = &v1_get_virtual;
	v1.get_rid_func = &v1_get_rid;
	v1.class_userdata = const_cast<StringName *>(&v1_name);
	register_class("classdb_register_extension_class", v1_name, "RefCounted", v1);
	const OVExtensionClass *r1 = extension->get_extension_class(v1_name);
	ASSERT_NE(r1, nullptr);
	EXPECT_TRUE(r1->is_exposed);
	EXPECT_FALSE(r1->instantiable_unexposed);
	EXPECT_EQ(r1->notification, &v1_notification);
	EXPECT_EQ(r1->notification2, nullptr);
	EXPECT_EQ(r1->free_property_list, &v1_free_property_list);
	EXPECT_EQ(r1->create_instance, &v1_create);
	EXPECT_EQ(r1->create_instance2, nullptr);
	EXPECT_EQ(r1->get_virtual, &v1_get_virtual);
	EXPECT_EQ(r1->get_rid, &v1_get_rid);
	EXPECT_EQ(r1->class_userdata, &v1_name);
	{
		// Created through the older creation callback.
		Object *object = ClassDB::instantiate(v1_name);
		ASSERT_NE(object, nullptr);
		Ref<RefCounted> hold(Object::cast_to<RefCounted>(object));
	}

	const StringName v2_name = "OvxVersion2";
	OVExtensionClassCreationInfo2 v2 = {};
	v2.get_virtual_call_data_func = &v2_call_data;
	v2.recreate_instance_func = &recreate;
	register_class("classdb_register_extension_class2", v2_name, "RefCounted", v2);
	const OVExtensionClass *r2 = extension->get_extension_class(v2_name);
	ASSERT_NE(r2, nullptr);
	EXPECT_FALSE(r2->is_exposed);
	EXPECT_TRUE(r2->instantiable_unexposed);
	EXPECT_EQ(r2->get_virtual_call_data, &v2_call_data);
	EXPECT_EQ(r2->recreate_instance, &recreate);

	// Unexposed through version 4 stays instantiable by name; through 5 not.
	struct Case {
		const char *function;
		const char *name;
		bool instantiable;
	};
	const Case cases[] = {
		{ "classdb_register_extension_class4", "OvxHidden4", true },
		{ "classdb_register_extension_class5", "OvxHidden5", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		OVExtensionClassCreationInfo4 info = counter_record();
		info.is_exposed = false;
		register_class(c.function, c.name, "RefCounted", info);
		ASSERT_TRUE(ClassDB::class_exists(c.name));
		EXPECT_EQ(extension->get_extension_class(c.name)->instantiable_unexposed, c.instantiable);
		EXPECT_EQ(ClassDB::can_instantiate(c.name), c.instantiable);
		unregister_class(c.name);
	}
	unregister_class(v1_name);
	unregister_class(v2_name);
}

TEST_F(OVExtensionClassTest, ReloadableAndIconPaths) {
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	extension->set_reloadable(true);

	// Neither creation nor recreation: still reloadable.
	OVExtensionClassCreationInfo5 bare = {};
	bare.is_abstract = true;
	const String empty_icon = "";
	bare.icon_path = &empty_icon;
	register_class("classdb_register_extension_class5", "OvxBare", "RefCounted", bare);
	EXPECT_TRUE(extension->is_reloadable());
	EXPECT_TRUE(extension->get_class_icon_paths().is_empty());

	// Creation with recreation: still reloadable; the icon is kept.
	OVExtensionClassCreationInfo5 full = counter_record();
	full.recreate_instance_func = &recreate;
	const String icon = "res://icons/full.svg";
	full.icon_path = &icon;
	register_class("classdb_register_extension_class5", "OvxFull", "RefCounted", full);
	EXPECT_TRUE(extension->is_reloadable());
	ASSERT_TRUE(extension->get_class_icon_paths().has("OvxFull"));
	EXPECT_EQ(extension->get_class_icon_paths()["OvxFull"], icon);

	// Creation without recreation: reloading is switched off.
	ErrorCapture capture;
	register_class("classdb_register_extension_class5", "OvxOnce", "RefCounted", counter_record());
	expect_single_report(capture, "_register_extension_class_internal", "Extension marked as reloadable, but attempted to register class 'OvxOnce' which doesn't support reloading. Perhaps your language binding don't support it? Reloading disabled for this extension.");
	EXPECT_FALSE(extension->is_reloadable());
	EXPECT_TRUE(extension->get_extension_class("OvxFull")->reloadable);
	EXPECT_FALSE(extension->get_extension_class("OvxOnce")->reloadable);

	unregister_class("OvxBare");
	unregister_class("OvxFull");
	unregister_class("OvxOnce");
}

TEST_F(OVExtensionClassTest, OnlyTheRegisteringLibraryAddsMembers) {
	// A class of another library (and its parent relation with this one).
	Ref<OVExtension> other = open_library();
	other->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	OVExtensionClassLibraryPtr other_handle = lib->handle;
	register_class("classdb_register_extension_class5", "OvxForeign", "RefCounted", counter_record());
	ASSERT_TRUE(other->has_extension_class("OvxForeign"));

	// Back to the first library.
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	lib->handle = extension.ptr();
	{
		ErrorCapture capture;
		register_class("classdb_register_extension_class5", "OvxAdopted", "OvxForeign", counter_record());
		expect_single_report(capture, "_register_extension_class_internal", "Unimplemented yet");
		EXPECT_TRUE(ClassDB::class_exists("OvxAdopted"));
		EXPECT_EQ(extension->get_extension_class("OvxAdopted")->parent, nullptr);
		EXPECT_TRUE(other->get_extension_class("OvxForeign")->children.is_empty());
	}

	const StringName foreign = "OvxForeign";
	const StringName member = "member";
	PropertyRecord property(Variant::INT, "member");
	const String group = "group";
	OVExtensionBoundMethodInfo method = {};
	method.name = const_cast<StringName *>(&member);
	struct Case {
		const char *function;
		const char *message;
	};
	const Case cases[] = {
		{ "_register_extension_class_method", "Attempt to register extension method 'member' for unexisting class 'OvxForeign'." },
		{ "_register_extension_class_integer_constant", "Attempt to register extension constant 'member' for unexisting class 'OvxForeign'." },
		{ "_register_extension_class_property_indexed", "Attempt to register extension class property 'member' for unexisting class 'OvxForeign'." },
		{ "_register_extension_class_property_group", "Attempt to register extension class property group 'group' for unexisting class 'OvxForeign'." },
		{ "_register_extension_class_property_subgroup", "Attempt to register extension class property subgroup 'group' for unexisting class 'OvxForeign'." },
		{ "_register_extension_class_signal", "Attempt to register extension class signal 'member' for unexisting class 'OvxForeign'." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		ErrorCapture capture;
		const std::string f = c.function;
		if (f == "_register_extension_class_method") {
			lookup<OVExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method")(lib->handle, &foreign, &method);
		} else if (f == "_register_extension_class_integer_constant") {
			lookup<OVExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant>("classdb_register_extension_class_integer_constant")(lib->handle, &foreign, &member, &member, 1, 0);
		} else if (f == "_register_extension_class_property_indexed") {
			lookup<OVExtensionInterfaceClassdbRegisterExtensionClassPropertyIndexed>("classdb_register_extension_class_property_indexed")(lib->handle, &foreign, &property.info, &member, &member, 0);
		} else if (f == "_register_extension_class_property_group") {
			lookup<OVExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup>("classdb_register_extension_class_property_group")(lib->handle, &foreign, &group, &group);
		} else if (f == "_register_extension_class_property_subgroup") {
			lookup<OVExtensionInterfaceClassdbRegisterExtensionClassPropertySubgroup>("classdb_register_extension_class_property_subgroup")(lib->handle, &foreign, &group, &group);
		} else {
			lookup<OVExtensionInterfaceClassdbRegisterExtensionClassSignal>("classdb_register_extension_class_signal")(lib->handle, &foreign, &member, nullptr, 0);
		}
		expect_single_report(capture, c.function, "Condition \"!self->extension_classes.has(class_name)\" is true.", c.message);
	}
	EXPECT_FALSE(ClassDB::has_method("OvxForeign", "member", true));
	EXPECT_FALSE(ClassDB::has_signal("OvxForeign", "member", true));

	// Virtual method descriptions are accepted for any class the database knows.
	auto add_virtual = lookup<OVExtensionInterfaceClassdbRegisterExtensionClassVirtualMethod>("classdb_register_extension_class_virtual_method");
	OVExtensionClassVirtualMethodInfo virtual_info = {};
	{
		ErrorCapture capture;
		const StringName engine_class = "RefCounted";
		add_virtual(lib->handle, &engine_class, &virtual_info);
		add_virtual(lib->handle, &foreign, &virtual_info);
		EXPECT_TRUE(capture.errors.empty());
	}
	{
		ErrorCapture capture;
		const StringName nowhere = "OvxNowhere";
		add_virtual(lib->handle, &nowhere, &virtual_info);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Request for nonexistent class 'OvxNowhere'.");
	}

	// The other library cannot take the parent away while the class lives on it.
	lib->handle = other_handle;
	{
		ErrorCapture capture;
		unregister_class("OvxForeign");
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Attempt to unregister class 'OvxForeign' while other extension classes inherit from it.");
		EXPECT_TRUE(ClassDB::class_exists("OvxForeign"));
	}
	lib->handle = extension.ptr();
	unregister_class("OvxAdopted");
	lib->handle = other_handle;
	unregister_class("OvxForeign");
	EXPECT_FALSE(ClassDB::class_exists("OvxForeign"));
	other->deinitialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
}

TEST_F(OVExtensionClassTest, PlainAndIndexedPropertyWithMinusOneAgree) {
	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	const StringName cls = "OvxProps";
	register_class("classdb_register_extension_class5", cls, "RefCounted", counter_record(cls));
	PropertyRecord value(Variant::INT, "value");
	PropertyRecord result(Variant::INT, "");
	register_method("OvxProps", "set_value", METHOD_SET_VALUE, OVEXTENSION_METHOD_FLAG_NORMAL, { &value }, nullptr, {});
	register_method("OvxProps", "get_value", METHOD_GET_VALUE, OVEXTENSION_METHOD_FLAG_NORMAL, {}, &result, {});
	const StringName setter = "set_value";
	const StringName getter = "get_value";
	PropertyRecord plain(Variant::INT, "plain");
	PropertyRecord indexed(Variant::INT, "indexed");
	lookup<OVExtensionInterfaceClassdbRegisterExtensionClassProperty>("classdb_register_extension_class_property")(lib->handle, &cls, &plain.info, &setter, &getter);
	lookup<OVExtensionInterfaceClassdbRegisterExtensionClassPropertyIndexed>("classdb_register_extension_class_property_indexed")(lib->handle, &cls, &indexed.info, &setter, &getter, -1);
	for (const char *name : { "plain", "indexed" }) {
		const ClassDB::PropertyAccessor &accessor = ClassDB::classes[cls].property_accessors[name];
		EXPECT_EQ(accessor.index, -1);
		EXPECT_EQ(accessor.setter, setter);
		EXPECT_EQ(accessor.getter, getter);
		EXPECT_NE(accessor.setter_bind, nullptr);
	}

	Object *object = ClassDB::instantiate(cls);
	Ref<RefCounted> hold(Object::cast_to<RefCounted>(object));
	object->set("indexed", 12);
	EXPECT_EQ(object->get("plain"), Variant(12));
	hold.unref();
	unregister_class(cls);
}

// A class whose objects answer every callback the object model calls.
struct HookLog {
	std::vector<int> notifications;
	int references = 0;
	int unreferences = 0;
	int freed_lists = 0;
	int64_t secret = 0;
	PropertyRecord *listed = nullptr;
};

HookLog *hooks = nullptr;

OVExtensionBool hook_set(OVExtensionClassInstancePtr, OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value) {
	if (*static_cast<const StringName *>(p_name) != StringName("secret")) {
		return 0;
	}
	hooks->secret = *static_cast<const Variant *>(p_value);
	return 1;
}
OVExtensionBool hook_get(OVExtensionClassInstancePtr, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret) {
	if (*static_cast<const StringName *>(p_name) != StringName("secret")) {
		return 0;
	}
	*static_cast<Variant *>(r_ret) = hooks->secret;
	return 1;
}
const OVExtensionPropertyInfo *hook_property_list(OVExtensionClassInstancePtr, uint32_t *r_count) {
	*r_count = 1;
	return &hooks->listed->info;
}
void hook_free_property_list(OVExtensionClassInstancePtr, const OVExtensionPropertyInfo *p_list, uint32_t p_count) {
	EXPECT_EQ(p_list, &hooks->listed->info);
	EXPECT_EQ(p_count, 1u);
	hooks->freed_lists++;
}
OVExtensionBool hook_validate(OVExtensionClassInstancePtr, OVExtensionPropertyInfo *p_property) {
	if (*static_cast<const StringName *>(p_property->name) != StringName("secret")) {
		return 0;
	}
	p_property->hint = PROPERTY_HINT_RANGE;
	*static_cast<String *>(p_property->hint_string) = "0,9";
	return 1;
}
OVExtensionBool hook_can_revert(OVExtensionClassInstancePtr, OVExtensionConstStringNamePtr p_name) {
	return *static_cast<const StringName *>(p_name) == StringName("secret");
}
OVExtensionBool hook_get_revert(OVExtensionClassInstancePtr, OVExtensionConstStringNamePtr p_name, OVExtensionVariantPtr r_ret) {
	*static_cast<Variant *>(r_ret) = -1;
	return *static_cast<const StringName *>(p_name) == StringName("secret");
}
void hook_notification(OVExtensionClassInstancePtr, int32_t p_what, OVExtensionBool p_reversed) {
	hooks->notifications.push_back(p_reversed ? -p_what - 1000 : p_what);
}
void hook_to_string(OVExtensionClassInstancePtr, OVExtensionBool *r_is_valid, OVExtensionStringPtr r_out) {
	*r_is_valid = 1;
	*static_cast<String *>(r_out) = "<hooked>";
}
void hook_reference(OVExtensionClassInstancePtr) {
	hooks->references++;
}
void hook_unreference(OVExtensionClassInstancePtr) {
	hooks->unreferences++;
}

TEST_F(OVExtensionClassTest, ObjectModelCallsTheClassCallbacks) {
	HookLog log;
	hooks = &log;
	PropertyRecord listed(Variant::INT, "secret");
	log.listed = &listed;

	extension->initialize_library(OVExtension::INITIALIZATION_LEVEL_CORE);
	const StringName cls = "OvxHooks";
	OVExtensionClassCreationInfo5 info = counter_record(cls);
	info.set_func = &hook_set;
	info.get_func = &hook_get;
	info.get_property_list_func = &hook_property_list;
	info.free_property_list_func = &hook_free_property_list;
	info.validate_property_func = &hook_validate;
	info.property_can_revert_func = &hook_can_revert;
	info.property_get_revert_func = &hook_get_revert;
	info.notification_func = &hook_notification;
	info.to_string_func = &hook_to_string;
	info.reference_func = &hook_reference;
	info.unreference_func = &hook_unreference;
	register_class("classdb_register_extension_class5", cls, "RefCounted", info);

	{
		Ref<RefCounted> object(Object::cast_to<RefCounted>(ClassDB::instantiate(cls)));
		ASSERT_TRUE(object.is_valid());
		EXPECT_EQ(object->to_string(), "<hooked>");

		object->set("secret", 5);
		EXPECT_EQ(log.secret, 5);
		EXPECT_EQ(object->get("secret"), Variant(5));
		EXPECT_TRUE(object->property_can_revert("secret"));
		EXPECT_EQ(object->property_get_revert("secret"), Variant(-1));
		EXPECT_FALSE(object->property_can_revert("other"));

		List<PropertyInfo> list;
		object->get_property_list(&list);
		bool found = false;
		for (const PropertyInfo &property : list) {
			if (property.name == "secret") {
				found = true;
				EXPECT_EQ(property.type, Variant::INT);
			}
		}
		EXPECT_TRUE(found);
		EXPECT_EQ(log.freed_lists, 1);
		PropertyInfo secret(Variant::INT, "secret");
		object->validate_property(secret);
		EXPECT_EQ(secret.hint, PROPERTY_HINT_RANGE);
		EXPECT_EQ(secret.hint_string, "0,9");

		// Counted references: the library hears of the second and of the last.
		const int references = log.references;
		const int unreferences = log.unreferences;
		Ref<RefCounted> second = object;
		EXPECT_EQ(log.references, references + 1);
		Ref<RefCounted> third = object; // Past two: not told.
		EXPECT_EQ(log.references, references + 1);
		third.unref();
		EXPECT_EQ(log.unreferences, unreferences);
		second.unref();
		EXPECT_EQ(log.unreferences, unreferences + 1);

		object->notification(42);
		EXPECT_EQ(log.notifications.back(), 42);
		log.notifications.clear();
	}
	// Deletion: the deletion notifications reach the library, reversed.
	EXPECT_FALSE(log.notifications.empty());
	EXPECT_EQ(log.notifications.front(), -int(Object::NOTIFICATION_PREDELETE) - 1000);
	EXPECT_EQ(lib->live_instances, 0);
	unregister_class(cls);
	hooks = nullptr;
}

TEST_F(OVExtensionClassTest, LibraryKeptWhileItsClassesAreRegistered) {
	lib->register_on_init = true;
	initialize_to_scene();
	ASSERT_TRUE(ClassDB::class_exists(counter_class));
	Ref<FakeLoader> loader = extension->get_loader();
	{
		// A living object keeps its class registered.
		Ref<RefCounted> object(Object::cast_to<RefCounted>(ClassDB::instantiate(counter_class)));
		ErrorCapture capture;
		unregister_class(counter_class);
		expect_single_report(capture, "_unregister_extension_class", "Condition \"ext->ovextension.live_objects.load() != 0\" is true.", "Attempt to unregister class 'OvxCounter' while 1 of its objects are alive.");
		EXPECT_TRUE(ClassDB::class_exists(counter_class));
	}
	{
		// Closing would leave the class database pointing into the library.
		ErrorCapture capture;
		extension->close_library();
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Can't close an OVExtension library while 1 of its classes are registered.");
		EXPECT_TRUE(extension->is_library_open());
	}
	// Down to the core level: the library unregisters its class, then closes.
	extension->deinitialize_library(OVExtension::INITIALIZATION_LEVEL_SERVERS);
	EXPECT_FALSE(ClassDB::class_exists(counter_class));
	extension->close_library();
	EXPECT_FALSE(extension->is_library_open());
	EXPECT_EQ(loader->close_count, 1);
}

} // namespace ovx_class_tests
