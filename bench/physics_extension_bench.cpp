// One wrapped call of the 2D physics extension server, body_get_collision_layer
// (an RID in, a 32-bit mask out), through each road of the overridable-virtual
// dispatcher: answered by the attached script (arguments and result as
// Variants) and by a native extension class (by hash, plain and with call
// data), beside the same operation overridden in C++ and called as a direct
// virtual call. Every road runs the same body, kept out of line.

#include "bench/bench_main.h"
#include "servers/physics_2d/physics_server_2d_extension.h"

#include "core/config/project_settings.h"
#include "core/extension/ov_extension_class.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/os/os.h"

#include <benchmark/benchmark.h>

#include <thread>

// ratio: BM_ScriptRoad BM_DirectVirtualCall
// ratio: BM_NativeRoad BM_DirectVirtualCall
// ratio: BM_NativeRoadWithCallData BM_DirectVirtualCall

namespace {

[[gnu::noinline]] uint32_t layer_of(uint64_t p_id) {
	return uint32_t(p_id * 2654435761u);
}

// The operation overridden in C++.
class DirectServer : public PhysicsServer2DExtension {
public:
	uint32_t body_get_collision_layer(RID p_body) const override { return layer_of(p_body.get_id()); }
};

// A script instance with one method.
class LayerScriptInstance : public ScriptInstance {
	StringName method = StringName("_body_get_collision_layer");

public:
	Object *owner = nullptr;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	Variant::Type get_property_type(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	Object *get_owner() override { return owner; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &p_method) const override { return p_method == method; }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (p_method != method || p_argcount != 1) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		return int64_t(layer_of(RID(*p_args[0]).get_id()));
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
	ScriptLanguage *get_language() override { return nullptr; }
};

// The native extension's implementation, in its calling form.
void native_layer(void *, const void **p_args, void *r_ret) {
	*static_cast<int64_t *>(r_ret) = layer_of(*static_cast<const uint64_t *>(p_args[0]));
}

OVExtensionClassCallVirtual lookup_by_hash(void *, OVExtensionConstStringNamePtr p_name, uint32_t) {
	return *static_cast<const StringName *>(p_name) == StringName("_body_get_collision_layer") ? (OVExtensionClassCallVirtual)&native_layer : nullptr;
}
void *lookup_data_by_hash(void *p_userdata, OVExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	return (void *)lookup_by_hash(p_userdata, p_name, p_hash);
}
void call_with_data(OVExtensionClassInstancePtr p_instance, OVExtensionConstStringNamePtr, void *p_data, const OVExtensionConstTypePtr *p_args, OVExtensionTypePtr r_ret) {
	reinterpret_cast<OVExtensionClassCallVirtualFunction>(p_data)(p_instance, const_cast<const void **>(p_args), r_ret);
}

OVExtensionClass *native_plain = nullptr;
OVExtensionClass *native_data = nullptr;
int extension_instance = 0;

OVExtensionObjectPtr create_native(void *p_userdata, uint8_t) {
	Object *object = ClassDB::instantiate_no_postinit("PhysicsServer2DExtension");
	ClassDB::set_object_extension_instance(object, static_cast<OVExtensionClass *>(p_userdata)->class_name, &extension_instance);
	return object;
}
void free_native(void *, OVExtensionClassInstancePtr) {}

OVExtensionClass *register_native(const char *p_name, bool p_call_data) {
	OVExtensionClass *record = memnew(OVExtensionClass);
	record->class_name = p_name;
	record->parent_class_name = "PhysicsServer2DExtension";
	record->ovtype = memnew(OVType(ClassDB::get_ovtype("PhysicsServer2DExtension"), p_name));
	record->class_userdata = record;
	record->create_instance2 = &create_native;
	record->free_instance = &free_native;
	if (p_call_data) {
		record->get_virtual_call_data_by_hash = &lookup_data_by_hash;
		record->call_virtual_with_data = &call_with_data;
	} else {
		record->get_virtual_by_hash = &lookup_by_hash;
	}
	ClassDB::register_extension_class(record);
	return record;
}

void run_calls(benchmark::State &p_state, PhysicsServer2D *p_server) {
	uint64_t id = 1;
	for (auto _ : p_state) {
		uint32_t layer = p_server->body_get_collision_layer(RID::from_uint64(id++));
		benchmark::DoNotOptimize(layer);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}

void BM_DirectVirtualCall(benchmark::State &p_state) {
	PhysicsServer2D *server = memnew(DirectServer);
	run_calls(p_state, server);
	memdelete(server);
}
BENCHMARK(BM_DirectVirtualCall);

void BM_ScriptRoad(benchmark::State &p_state) {
	PhysicsServer2DExtension *server = memnew(PhysicsServer2DExtension);
	LayerScriptInstance *script = memnew(LayerScriptInstance);
	script->owner = server;
	server->set_script_instance(script);
	run_calls(p_state, server);
	memdelete(server);
}
BENCHMARK(BM_ScriptRoad);

void BM_NativeRoad(benchmark::State &p_state) {
	Object *server = ClassDB::instantiate(native_plain->class_name);
	run_calls(p_state, Object::cast_to<PhysicsServer2D>(server));
	memdelete(server);
}
BENCHMARK(BM_NativeRoad);

void BM_NativeRoadWithCallData(benchmark::State &p_state) {
	Object *server = ClassDB::instantiate(native_data->class_name);
	run_calls(p_state, Object::cast_to<PhysicsServer2D>(server));
	memdelete(server);
}
BENCHMARK(BM_NativeRoadWithCallData);

} // namespace

int main(int argc, char **argv) {
	std::thread([] {}).join();
	bench_main::CoreScope core;
	int result = 0;
	{
		OS *os = memnew(OS);
		ProjectSettings *settings = memnew(ProjectSettings);
		ClassDB::register_abstract_class<PhysicsServer2D>();
		ClassDB::register_class<PhysicsServer2DExtension>(true);
		native_plain = register_native("BenchNativePhysics2D", false);
		native_data = register_native("BenchNativeDataPhysics2D", true);

		result = bench_main::run_benchmarks(argc, argv);

		memdelete(settings);
		memdelete(os);
	}
	return result;
}
