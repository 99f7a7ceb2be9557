// The interface functions for objects, references and the class database,
// called as a library calls them: looked up by name and cast to the types of
// the C header.

#include "core/config/engine.h"
#include "core/extension/ovextension.h"
#include "core/extension/ovextension_interface.h"
#include "core/extension/ovextension_special_compat_hashes.h"
#include "core/object/class_db_binding.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

template <typename T>
T objects_proc(const char *p_name) {
	return reinterpret_cast<T>(ovextension_get_proc_address(p_name));
}

// Counts post-initialisations and destructions; binds one method.
class OvxObjBase : public RefCounted {
	OVCLASS(OvxObjBase, RefCounted);

public:
	static inline int postinitialized = 0;
	static inline int destroyed = 0;
	static inline int calls = 0;

	int64_t twice(int64_t p_value) {
		calls++;
		return p_value * 2;
	}
	~OvxObjBase() override { destroyed++; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("twice", "value"), &OvxObjBase::twice);
	}
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			postinitialized++;
		}
	}
};

// Known to the registry but not exposed to scripts or libraries.
class OvxObjHidden : public OvxObjBase {
	OVCLASS(OvxObjHidden, OvxObjBase);
};

class OvxObjOther : public Object {
	OVCLASS(OvxObjOther, Object);
};

class OVExtensionObjects : public ::testing::Test {
protected:
	Engine *owned_engine = nullptr;

	void SetUp() override {
		ClassDB::register_class<OvxObjBase>();
		ClassDB::register_class<OvxObjOther>();
		OvxObjHidden::initialize_class();
		if (Engine::get_singleton() == nullptr) {
			owned_engine = memnew(Engine);
		}
		OVExtension::initialize_interface();
	}
	void TearDown() override {
		OVExtension::finalize_interface();
		if (owned_engine) {
			memdelete(owned_engine);
		}
	}
};

} // namespace

TEST_F(OVExtensionObjects, MethodBindLookupComparesTheZeroExtendedHash) {
	auto get_method_bind = objects_proc<OVExtensionInterfaceClassdbGetMethodBind>("classdb_get_method_bind");
	const StringName base("OvxObjBase");
	const StringName twice("twice");
	const StringName hidden("OvxObjHidden");
	const StringName missing("no_such_method");
	const MethodBind *bind = ClassDB::get_method(base, twice);
	ASSERT_NE(bind, nullptr);
	const uint32_t hash = bind->get_hash();
	const std::string changed = "Method 'OvxObjBase.twice' has changed and no compatibility fallback has been provided. Please open an issue.";

	struct Case {
		const char *label;
		const StringName *klass;
		const StringName *method;
		int64_t hash;
		bool found;
		std::string report;
	};
	const Case cases[] = {
		{ "current hash", &base, &twice, hash, true, "" },
		{ "ancestor's method", &hidden, &twice, hash, true, "" },
		// Unlike the built-in method look-up, upper bits never match.
		{ "upper bits set", &base, &twice, (int64_t)((1ull << 32) | hash), false, changed },
		{ "other hash", &base, &twice, hash ^ 1u, false, changed },
		{ "no such method", &base, &missing, hash, false, "Parameter \"mb\" is null." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		OVExtensionMethodBindPtr result = get_method_bind(c.klass, c.method, c.hash);
		EXPECT_EQ(result != nullptr, c.found) << c.label;
		if (c.report.empty()) {
			EXPECT_TRUE(capture.errors.empty()) << c.label;
		} else {
			ASSERT_EQ(capture.errors.size(), 1u) << c.label;
			EXPECT_EQ(capture.errors[0].error, c.report) << c.label;
			EXPECT_EQ(capture.errors[0].function, "ovextension_classdb_get_method_bind") << c.label;
		}
	}
	EXPECT_EQ(get_method_bind(&base, &twice, hash), bind);
}

// A former hash of a changed signature is served through the legacy table,
// which compares the low 32 bits and answers only for the class it lists.
TEST_F(OVExtensionObjects, MethodBindLookupFallsBackOnLegacyHashes) {
	auto get_method_bind = objects_proc<OVExtensionInterfaceClassdbGetMethodBind>("classdb_get_method_bind");
	const StringName object("Object");
	const StringName base("OvxObjBase");
	const StringName connect("connect");
	const MethodBind *current = ClassDB::get_method(object, connect);
	ASSERT_NE(current, nullptr);
	// The table maps Object.connect's former hash to this one.
	ASSERT_EQ(current->get_hash(), 0x5A894707u);
	const int64_t legacy = 0x5795F8D5;

	OVExtensionSpecialCompatHashes::initialize();
	EXPECT_EQ(get_method_bind(&object, &connect, legacy), current);
	EXPECT_EQ(get_method_bind(&object, &connect, (int64_t)((1ull << 32) | (uint64_t)legacy)), current);
	{
		ErrorCapture capture;
		EXPECT_EQ(get_method_bind(&base, &connect, legacy), nullptr);
		EXPECT_EQ(count_text(capture, "Method 'OvxObjBase.connect' has changed and no compatibility fallback has been provided. Please open an issue."), 1);
	}
	OVExtensionSpecialCompatHashes::finalize();

	ErrorCapture capture;
	EXPECT_EQ(get_method_bind(&object, &connect, legacy), nullptr);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(OVExtensionObjects, BoundMethodsAreCalledWithCheckedCounts) {
	auto get_method_bind = objects_proc<OVExtensionInterfaceClassdbGetMethodBind>("classdb_get_method_bind");
	auto bind_call = objects_proc<OVExtensionInterfaceObjectMethodBindCall>("object_method_bind_call");
	auto bind_ptrcall = objects_proc<OVExtensionInterfaceObjectMethodBindPtrcall>("object_method_bind_ptrcall");
	auto call_script_method = objects_proc<OVExtensionInterfaceObjectCallScriptMethod>("object_call_script_method");
	auto has_script_method = objects_proc<OVExtensionInterfaceObjectHasScriptMethod>("object_has_script_method");

	const StringName base("OvxObjBase");
	const StringName twice("twice");
	OVExtensionMethodBindPtr bind = get_method_bind(&base, &twice, ClassDB::get_method(base, twice)->get_hash());
	ASSERT_NE(bind, nullptr);
	Ref<OvxObjBase> object;
	object.instantiate();

	const Variant argument(21);
	const OVExtensionConstVariantPtr args[] = { &argument };
	alignas(8) uint8_t result[24];
	memset(result, 0xAB, sizeof(result));
	OVExtensionCallError error = { 0xFFFF, -9, -9 };
	bind_call(bind, object.ptr(), args, 1, result, &error);
	EXPECT_EQ(error.error, (uint32_t)OVEXTENSION_CALL_OK);
	EXPECT_EQ(int64_t(*reinterpret_cast<Variant *>(result)), 42);

	int64_t raw_argument = 5;
	int64_t raw_result = 0;
	const void *raw_args[] = { &raw_argument };
	bind_ptrcall(bind, object.ptr(), raw_args, &raw_result);
	EXPECT_EQ(raw_result, 10);

	// Counts that the engine's int cannot hold call nothing.
	OvxObjBase::calls = 0;
	for (int64_t count : { int64_t(-1), (int64_t(1) << 32) + 1 }) {
		ErrorCapture capture;
		error = {};
		bind_call(bind, object.ptr(), args, count, result, &error);
		EXPECT_EQ(error.error, count < 0 ? (uint32_t)OVEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS : (uint32_t)OVEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS);
		EXPECT_EQ(reinterpret_cast<Variant *>(result)->get_type(), Variant::NIL);
		error = {};
		call_script_method(object.ptr(), &twice, args, count, result, &error);
		EXPECT_NE(error.error, (uint32_t)OVEXTENSION_CALL_OK);
		EXPECT_EQ(capture.errors.size(), 2u);
	}
	EXPECT_EQ(OvxObjBase::calls, 0);

	// Without a script instance there is no script method, but the full dynamic call reaches the class's.
	EXPECT_FALSE(has_script_method(object.ptr(), &twice));
	error = { 0xFFFF, -9, -9 };
	call_script_method(object.ptr(), &twice, args, 1, result, &error);
	EXPECT_EQ(error.error, (uint32_t)OVEXTENSION_CALL_OK);
	EXPECT_EQ(int64_t(*reinterpret_cast<Variant *>(result)), 42);
}

TEST_F(OVExtensionObjects, RefSetObjectMovesReferences) {
	auto ref_set_object = objects_proc<OVExtensionInterfaceRefSetObject>("ref_set_object");
	auto ref_get_object = objects_proc<OVExtensionInterfaceRefGetObject>("ref_get_object");

	OvxObjBase::destroyed = 0;
	Ref<RefCounted> handle;
	OvxObjBase *first = memnew(OvxObjBase);
	// The first reference of a new object takes its initial count over.
	ref_set_object(&handle, first);
	EXPECT_EQ(ref_get_object(&handle), first);
	EXPECT_EQ(first->get_reference_count(), 1);
	// The object already held: no count changes.
	ref_set_object(&handle, first);
	EXPECT_EQ(first->get_reference_count(), 1);

	Ref<RefCounted> keeper = handle;
	OvxObjBase *second = memnew(OvxObjBase);
	ref_set_object(&handle, second);
	EXPECT_EQ(ref_get_object(&handle), second);
	EXPECT_EQ(first->get_reference_count(), 1);
	EXPECT_EQ(OvxObjBase::destroyed, 0);

	// An object that is not counted leaves the handle empty and drops the old object, here its last reference.
	OvxObjOther *plain = memnew(OvxObjOther);
	ref_set_object(&handle, plain);
	EXPECT_EQ(ref_get_object(&handle), nullptr);
	EXPECT_EQ(OvxObjBase::destroyed, 1);
	memdelete(plain);

	EXPECT_EQ(ref_get_object(nullptr), nullptr);
	ErrorCapture capture;
	ref_set_object(nullptr, first);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"ref\" is null.");
	EXPECT_EQ(capture.errors[0].function, "ovextension_ref_set_object");
	EXPECT_EQ(first->get_reference_count(), 1);
}

TEST_F(OVExtensionObjects, CastsFollowTheClassTags) {
	auto get_class_tag = objects_proc<OVExtensionInterfaceClassdbGetClassTag>("classdb_get_class_tag");
	auto cast_to = objects_proc<OVExtensionInterfaceObjectCastTo>("object_cast_to");

	const StringName base("OvxObjBase");
	const StringName ref_counted("RefCounted");
	const StringName other("OvxObjOther");
	const StringName missing("NoSuchClass");
	void *base_tag = get_class_tag(&base);
	ASSERT_NE(base_tag, nullptr);
	EXPECT_EQ(get_class_tag(&missing), nullptr);

	Ref<OvxObjBase> object;
	object.instantiate();
	EXPECT_EQ(cast_to(object.ptr(), base_tag), object.ptr());
	EXPECT_EQ(cast_to(object.ptr(), get_class_tag(&ref_counted)), object.ptr());
	EXPECT_EQ(cast_to(object.ptr(), get_class_tag(&other)), nullptr);
	EXPECT_EQ(cast_to(nullptr, base_tag), nullptr);
}

TEST_F(OVExtensionObjects, ClassNameIsTheNearestExposedClass) {
	auto get_class_name = objects_proc<OVExtensionInterfaceObjectGetClassName>("object_get_class_name");

	Ref<OvxObjHidden> hidden;
	hidden.instantiate();
	Ref<OvxObjBase> base;
	base.instantiate();
	struct Case {
		Object *object;
		const char *expected;
	};
	const Case cases[] = { { hidden.ptr(), "OvxObjBase" }, { base.ptr(), "OvxObjBase" } };
	for (const Case &c : cases) {
		alignas(8) uint8_t name[8];
		memset(name, 0xAB, sizeof(name));
		EXPECT_TRUE(get_class_name(c.object, nullptr, name));
		StringName *result = reinterpret_cast<StringName *>(name);
		EXPECT_EQ(*result, StringName(c.expected));
		result->~StringName();
	}
	// A null object: false, and the storage is not touched.
	alignas(8) uint8_t name[8];
	memset(name, 0xAB, sizeof(name));
	EXPECT_FALSE(get_class_name(nullptr, nullptr, name));
	EXPECT_EQ(name[0], 0xAB);
}

namespace {

struct OvxBindingLog {
	static inline std::vector<std::string> events;
	static void *create(void *p_token, void *p_instance) {
		events.push_back("create");
		return p_token;
	}
	static void free(void *p_token, void *p_instance, void *p_binding) { events.push_back("free"); }
};

} // namespace

TEST_F(OVExtensionObjects, InstanceBindingsAreMadeOnlyWhenAsked) {
	auto get_binding = objects_proc<OVExtensionInterfaceObjectGetInstanceBinding>("object_get_instance_binding");
	auto set_binding = objects_proc<OVExtensionInterfaceObjectSetInstanceBinding>("object_set_instance_binding");
	auto free_binding = objects_proc<OVExtensionInterfaceObjectFreeInstanceBinding>("object_free_instance_binding");

	const OVExtensionInstanceBindingCallbacks callbacks = { OvxBindingLog::create, OvxBindingLog::free, nullptr };
	int token_a = 0;
	int token_b = 0;
	OvxBindingLog::events.clear();
	OvxObjOther *object = memnew(OvxObjOther);
	EXPECT_EQ(get_binding(object, &token_a, nullptr), nullptr);
	EXPECT_TRUE(OvxBindingLog::events.empty());
	EXPECT_EQ(get_binding(object, &token_a, &callbacks), &token_a);
	EXPECT_EQ(get_binding(object, &token_a, nullptr), &token_a);
	free_binding(object, &token_b); // No entry: nothing happens.
	free_binding(object, &token_a);
	EXPECT_EQ(get_binding(object, &token_a, nullptr), nullptr);
	EXPECT_EQ(OvxBindingLog::events, (std::vector<std::string>{ "create", "free" }));
	memdelete(object);

	object = memnew(OvxObjOther);
	set_binding(object, &token_a, &token_a, &callbacks);
	{
		ErrorCapture capture;
		set_binding(object, &token_b, &token_b, &callbacks);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true.");
	}
	EXPECT_EQ(get_binding(object, &token_a, nullptr), &token_a);
	EXPECT_EQ(get_binding(object, &token_b, nullptr), nullptr);
	OvxBindingLog::events.clear();
	memdelete(object);
	// The object's own release frees its bindings.
	EXPECT_EQ(OvxBindingLog::events, (std::vector<std::string>{ "free" }));
}

TEST_F(OVExtensionObjects, ObjectsAreMadeFoundAndDestroyed) {
	auto construct = objects_proc<OVExtensionInterfaceClassdbConstructObject>("classdb_construct_object");
	auto construct2 = objects_proc<OVExtensionInterfaceClassdbConstructObject2>("classdb_construct_object2");
	auto from_id = objects_proc<OVExtensionInterfaceObjectGetInstanceFromId>("object_get_instance_from_id");
	auto instance_id = objects_proc<OVExtensionInterfaceObjectGetInstanceId>("object_get_instance_id");
	auto destroy = objects_proc<OVExtensionInterfaceObjectDestroy>("object_destroy");
	auto get_singleton = objects_proc<OVExtensionInterfaceGlobalGetSingleton>("global_get_singleton");

	const StringName other("OvxObjOther");
	const StringName base("OvxObjBase");
	OvxObjBase::postinitialized = 0;
	Ref<RefCounted> with_notification(reinterpret_cast<RefCounted *>(construct(&base)));
	EXPECT_EQ(OvxObjBase::postinitialized, 1);
	// The library sends the notification itself after attaching its instance.
	Ref<RefCounted> without_notification(reinterpret_cast<RefCounted *>(construct2(&base)));
	EXPECT_EQ(OvxObjBase::postinitialized, 1);

	Object *object = reinterpret_cast<Object *>(construct(&other));
	ASSERT_NE(object, nullptr);
	const OVExtensionObjectID id = instance_id(object);
	EXPECT_EQ(id, (uint64_t)object->get_instance_id());
	EXPECT_EQ(from_id(id), object);
	destroy(object);
	EXPECT_EQ(from_id(id), nullptr);

	ErrorCapture capture;
	EXPECT_EQ(from_id(0xFFFFFFull), nullptr);
	EXPECT_EQ(count_text(capture, "Condition \"slot >= slot_max\" is true. Returning: nullptr"), 1);
	const StringName missing_class("NoSuchClass");
	EXPECT_EQ(construct(&missing_class), nullptr);
	const StringName missing_singleton("NoSuchSingleton");
	capture.clear();
	EXPECT_EQ(get_singleton(&missing_singleton), nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Failed to retrieve non-existent singleton 'NoSuchSingleton'.");
}
